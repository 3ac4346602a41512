#pragma once

#include "terminals/link/ServerPeerLink.h"
#include "terminals/protocol/FrameReader.h"
#include "terminals/server/PushQueue.h"

#include <QDateTime>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

class QTcpSocket;

namespace terminals {

// One accepted connection of the terminal server. The socket and the frame reader belong to the
// server thread; the binding fields are guarded by the connection list's lock; send() and
// disconnect() may be called from any thread (the exchange on the worker thread) and hand the work
// to the server thread. The record outlives its connection as long as an exchange holds it: once
// the connection ended, sends fail and its mailbox reports the closure.
class TPeerRecord : public IPeerConnection, public std::enable_shared_from_this<TPeerRecord> {
public:
    TPeerRecord(QString peerIp, QDateTime connectTime, QObject *serverThreadContext);

    // IPeerConnection
    bool send(const QByteArray &frame) override;
    void disconnect() override;
    PeerMailbox &mailbox() override { return m_mailbox; }

    // Server thread: hands a frame to the exchange waiting for exactly this reply command. False
    // when no request waits for it (a late reply, a status report, a stray frame).
    bool deliverReply(const Frame &frame);
    // Server thread: the connection ended or the server stops; later sends fail at once.
    void detach();
    bool closed() const { return m_mailbox.isClosed(); }

    const QString PeerIP;
    const QDateTime ConnectTime;

    // Server thread only.
    QDateTime LastFrameTime; // the last good frame
    QPointer<QTcpSocket> socket;
    FrameReader reader{FrameSource::Terminal};
    int framesIn = 0;
    int keepAlives = 0;
    // Server thread only: what the server's limits look at.
    bool identified = false;      // a greeting reply or a keep-alive gave its id
    std::optional<qint64> lastKeepAliveMs; // program clock, since the epoch
    qint64 keepAlivePeriodMs = 0; // the longest gap between its keep-alives so far
    int badInRow = 0;             // bad frames since the last good one
    int badLogged = 0;            // of those, written to the traffic log one by one
    qint64 badSuppressed = 0;     // ... and those summed up
    qint64 badSuppressedBytes = 0;
    int dropsReported = 0;
    qint64 stallPosition = -1;    // the reader's position while it waits for a frame to complete
    QDateTime stallSince;
    bool paused = false;          // waits for room in the push queue
    std::optional<PushedRecord> heldPush; // the push that found the queue full

    // Guarded by the connection list's lock. MachineIdText is empty until a greeting reply or a
    // keep-alive binds the connection.
    QString ClientNumberText;
    QString MachineIdText;
    quint32 boundId = 0;

private:
    void writeOnServerThread(const QByteArray &frame);

    mutable QMutex m_mutex;
    QObject *m_server; // cleared by detach(); posting to it is safe while it is set
    int m_expectedReply = -1;
    PeerMailbox m_mailbox;
};

} // namespace terminals
