#pragma once

#include "core/settings/ConnectionString.h"
#include "terminals/realtime/LivePunch.h"
#include "terminals/server/ClientModeTerminals.h"
#include "terminals/server/ConnList.h"

#include <QHostAddress>
#include <QObject>
#include <QThread>
#include <memory>
#include <optional>

class QTcpServer;

namespace terminals {

class PushStore;
class TrafficLog;
struct PushedRecord;

// The part of the server that lives on the server thread: QTcpServer, the sockets and the dispatch
// of every frame. It answers greetings and keep-alives itself and never waits for the database or
// the user-interface thread: pushed records go to the store thread, list marks leave as signals.
class ServerCore : public QObject {
    Q_OBJECT
public:
    ServerCore(std::shared_ptr<ConnList> connections, std::shared_ptr<ClientModeDirectory> terminals);

    bool listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 port() const;
    bool isListening() const;
    // Disconnects every connection and stops listening.
    void stop();
    void setTrafficLog(TrafficLog *log) { m_log = log; }

signals:
    void terminalOnline(int clientNumber, qint64 machineNo);
    void terminalOffline(int clientNumber, qint64 machineNo, const QString &disconnectTime);
    void terminalAlarm(int clientNumber, qint64 machineNo);
    void recordPushed(const terminals::PushedRecord &record);
    void frameDropped(const QString &reason);

private:
    void onNewConnection();
    void onReadyRead(const std::shared_ptr<TPeerRecord> &record);
    void onDisconnected(const std::shared_ptr<TPeerRecord> &record);
    void handleFrame(const std::shared_ptr<TPeerRecord> &record, const Frame &frame);
    void bindTo(const std::shared_ptr<TPeerRecord> &record, quint32 id, bool announce);
    std::optional<ClientModeTerminal> boundTerminal(const std::shared_ptr<TPeerRecord> &record, const Frame &frame,
                                                    const char *what);
    void drop(const std::shared_ptr<TPeerRecord> &record, const QString &reason);

    std::shared_ptr<ConnList> m_connections;
    std::shared_ptr<ClientModeDirectory> m_terminals;
    QTcpServer *m_server;
    TrafficLog *m_log = nullptr;
};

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
    // The registered client-mode terminals (FingerClient rows with link mode 4).
    void setClientModeTerminals(QHash<quint32, ClientModeTerminal> terminals);
    bool reloadClientModeTerminals(const QSqlDatabase &db);
    // The model an operation read from a terminal, for the long-user-id rule of its pushes.
    void noteModel(qint64 machineNo, const QString &model);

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

private:
    void ensureThreads();

    std::shared_ptr<ConnList> m_connections = std::make_shared<ConnList>();
    std::shared_ptr<ClientModeDirectory> m_terminals = std::make_shared<ClientModeDirectory>();
    std::optional<core::DbConnectionInfo> m_database;
    TrafficLog *m_log = nullptr;
    QThread m_serverThread;
    QThread m_storeThread;
    ServerCore *m_core = nullptr;
    PushStore *m_store = nullptr;
    QString m_lastError;
};

} // namespace terminals
