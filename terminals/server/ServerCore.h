#pragma once

#include "terminals/server/ClientModeTerminals.h"
#include "terminals/server/ConnList.h"
#include "terminals/server/PushQueue.h"
#include "terminals/server/RefusedIds.h"
#include "terminals/server/ServerLimits.h"

#include <QHostAddress>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTimer;

namespace terminals {

class TrafficLog;

// The part of the terminal server that lives on the server thread: QTcpServer, the sockets and the
// dispatch of every frame. It answers greetings and keep-alives itself and never waits for the
// database or the user-interface thread: pushed records go to the store thread through a bounded
// queue, list marks leave as signals. It keeps every connection within the limits: a connection
// that does not identify itself in time, falls silent, sends bad frames only or holds a frame open
// is closed, and the number of connections is capped.
//
// When the push queue is full, a connection that pushes is paused: nothing more is read from it
// (its socket buffer is bounded, so TCP holds the terminal back) until the store makes room. Its
// keep-alives wait behind its pushes meanwhile, and a paused connection never counts as silent.
class ServerCore : public QObject {
    Q_OBJECT
public:
    ServerCore(std::shared_ptr<ConnList> connections, std::shared_ptr<ClientModeDirectory> terminals,
               std::shared_ptr<PushQueue> pushes);

    bool listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 port() const;
    bool isListening() const;
    // Disconnects every connection and stops listening.
    void stop();
    void setTrafficLog(TrafficLog *log) { m_log = log; }
    void setLimits(const ServerLimits &limits);
    // The store made room in the push queue: paused connections are read again.
    void resumeReading();
    // Applies the time limits now (the sweep timer calls it).
    void sweep();

signals:
    void terminalOnline(int clientNumber, qint64 machineNo);
    void terminalOffline(int clientNumber, qint64 machineNo, const QString &disconnectTime);
    void terminalAlarm(int clientNumber, qint64 machineNo);
    void pushesWaiting(); // the push queue was empty and holds pushes now
    void frameDropped(const QString &reason);
    void connectionClosed(const QString &peerIp, const QString &reason);
    void readingPaused(int connections); // how many connections wait for the store
    // Connections bound to ids that are not registered were closed to make room: `count` ids, the
    // last `lastId`, since the report before; at most once per ServerLimits::refusedReportIntervalMs.
    void unregisteredRefused(int count, quint32 lastId);

private:
    using Record = std::shared_ptr<TPeerRecord>;
    // When bytes were read. Reading the local clock and turning a local time into a count each cost
    // a time-zone lookup, far more than a frame: one reading serves every frame read at once.
    struct ReadTime {
        explicit ReadTime(QDateTime now) : at(std::move(now)), msecs(at.toMSecsSinceEpoch()) {}
        QDateTime at;
        qint64 msecs; // of `at`, since the epoch
    };

    void onNewConnection();
    bool makeRoomForConnection();
    bool boundToUnregisteredId(const TPeerRecord &record) const;
    void onReadyRead(const Record &record);
    void readFrames(const Record &record, const ReadTime &now);
    void onDisconnected(const Record &record);
    void handleFrame(const Record &record, const Frame &frame, const ReadTime &now);
    void handlePush(const Record &record, const Frame &frame);
    void noteBadFrame(const Record &record, qsizetype span, const QByteArray &head);
    void flushBadFrameSummary(const Record &record);
    void reportRefused(const QDateTime &now, bool force);
    void bindTo(const Record &record, quint32 id, bool announce);
    std::optional<ClientModeTerminal> boundTerminal(const Record &record, const Frame &frame, const char *what);
    void drop(const Record &record, const QString &reason);
    void closeConnection(const Record &record, const QString &reason);
    qint64 silenceLimitMs(const TPeerRecord &record) const;

    std::shared_ptr<ConnList> m_connections;
    std::shared_ptr<ClientModeDirectory> m_terminals;
    std::shared_ptr<PushQueue> m_pushes;
    RefusedIds m_refused{ServerLimits{}.refusedIdsRemembered, ServerLimits{}.refusedReportIntervalMs};
    std::vector<Record> m_paused; // connections waiting for room in the push queue
    ServerLimits m_limits;
    QTcpServer *m_server;
    QTimer *m_sweep;
    TrafficLog *m_log = nullptr;
};

} // namespace terminals
