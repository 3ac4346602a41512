#pragma once

#include "core/settings/ConnectionString.h"
#include "terminals/realtime/LivePunch.h"
#include "terminals/server/ClientModeTerminals.h"
#include "terminals/server/ConnList.h"
#include "terminals/server/PushQueue.h"
#include "terminals/server/ServerLimits.h"

#include <QHostAddress>
#include <QObject>
#include <QThread>
#include <memory>
#include <optional>

namespace terminals {

class PushStore;
class ServerCore;
class TrafficLog;

// The terminal server for terminals of link mode 4 (`Server`). The object belongs to the
// user-interface thread; the listening socket and the connections run on the thread
// "terminal-server", pushed records are stored on "terminal-server-store". Its signals reach
// receivers on the object's thread as queued calls. The exchange of link 4 finds a terminal's
// connection through peers().
class TerminalServer : public QObject {
    Q_OBJECT
public:
    explicit TerminalServer(QObject *parent = nullptr);
    ~TerminalServer() override; // stops, stores what is queued, ends both threads

    // Where pushed records are stored; set before the first start.
    void setDatabase(const core::DbConnectionInfo &info);
    void setTrafficLog(TrafficLog *log);
    // What a connection is allowed (time limits, the connection cap, the push queue's size). The
    // queue's size counts from the first start.
    void setLimits(const ServerLimits &limits);
    // Applies the time limits now rather than at the next sweep (tests drive the clock).
    void checkLimits();
    // The registered client-mode terminals (FingerClient rows with link mode 4).
    void setClientModeTerminals(QHash<quint32, ClientModeTerminal> terminals);
    bool reloadClientModeTerminals(const QSqlDatabase &db);
    // The model an operation read from a terminal, for the long-user-id rule of its pushes.
    void noteModel(qint64 machineNo, const QString &model);
    // A client-mode terminal's machine number change: expected before the new number is sent (its
    // frames under either number are then trusted), then done or given up. When done, its
    // registration and its open connection follow the new number; true when a connection is bound
    // to it.
    void expectMachineNumber(quint32 oldId, quint32 newId);
    bool machineNumberChanged(quint32 oldId, quint32 newId);
    void machineNumberKept(quint32 oldId, quint32 newId);

    // Starts listening on the port (0: any free port); a running server is restarted. Activation
    // errors are reported here and otherwise ignored.
    bool start(quint16 port, const QHostAddress &address = QHostAddress::Any);
    // Disconnects every terminal, empties the connection list and stops listening; the store
    // writes what was pushed and closes its database connection.
    void stop();
    bool isActive() const;
    quint16 port() const;
    QString lastError() const { return m_lastError; }

    std::shared_ptr<IPeerRegistry> peers() const { return m_connections; }
    std::vector<PeerInfo> connections() const { return m_connections->snapshot(); }
    int connectionCount() const { return m_connections->size(); }

signals:
    void terminalOnline(int clientNumber, qint64 machineNo);
    void terminalOffline(int clientNumber, qint64 machineNo, const QString &disconnectTime);
    void terminalAlarm(int clientNumber, qint64 machineNo);
    void punchStored(const terminals::LivePunch &punch);
    void storeFailed(const QString &error);
    void frameDropped(const QString &reason);
    void connectionClosed(const QString &peerIp, const QString &reason);
    void readingPaused(int connections); // connections waiting for the store; 0 when all read again
    // Connections bound to ids that are not registered were closed to make room: `count` ids since
    // the report before, at most once per ServerLimits::refusedReportIntervalMs. The store thread
    // has written it to err.log already (section "TerminalServer unregistered").
    void unregisteredRefused(int count, quint32 lastId);

private:
    void ensureThreads();

    std::shared_ptr<ConnList> m_connections = std::make_shared<ConnList>();
    std::shared_ptr<ClientModeDirectory> m_terminals = std::make_shared<ClientModeDirectory>();
    std::shared_ptr<PushQueue> m_pushes;
    std::optional<core::DbConnectionInfo> m_database;
    TrafficLog *m_log = nullptr;
    ServerLimits m_limits;
    QThread m_serverThread;
    QThread m_storeThread;
    ServerCore *m_core = nullptr;
    PushStore *m_store = nullptr;
    QString m_lastError;
};

} // namespace terminals
