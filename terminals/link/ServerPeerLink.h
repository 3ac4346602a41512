#pragma once

#include "terminals/link/Link.h"

#include <QByteArray>
#include <QMutex>
#include <QWaitCondition>
#include <deque>
#include <memory>

namespace terminals {

// Where the terminal server puts the frames that arrive on a connection and are neither
// keep-alives, pushes nor greetings: the replies to the requests of the exchange that waits on it.
// The server thread posts; the worker waits. Closing the connection wakes the waiter.
class PeerMailbox {
public:
    enum class Wait { Reply, TimedOut, Closed, Cancelled };

    void post(const QByteArray &frame);
    void close();
    bool isClosed() const;
    // Drops what an earlier exchange left behind.
    void clear();
    // The next frame, in waits of at most 100 ms that look at the cancel flag.
    Wait wait(QByteArray &frame, int timeoutMs, const LinkEnv &env);

private:
    mutable QMutex m_mutex;
    QWaitCondition m_posted;
    std::deque<QByteArray> m_frames;
    bool m_closed = false;
};

// A connection of the terminal server bound to a terminal. The server owns the socket on its own
// thread: send() hands the frame over to that thread and returns at once.
class IPeerConnection {
public:
    virtual ~IPeerConnection() = default;
    virtual bool send(const QByteArray &frame) = 0; // false when the connection is gone
    virtual void disconnect() = 0;                  // the server closes it
    virtual PeerMailbox &mailbox() = 0;
};

// The terminal server as the links see it.
class IPeerRegistry {
public:
    virtual ~IPeerRegistry() = default;
    // The connection bound to the terminal with this machine number; none when it is not connected.
    virtual std::shared_ptr<IPeerConnection> findBound(qint64 machineNo) = 0;
};

// The program's terminal server as the standard session options see it; none until the server
// exists. Set on the user-interface thread at start-up.
void SetProgramPeerRegistry(std::shared_ptr<IPeerRegistry> registry);
std::shared_ptr<IPeerRegistry> ProgramPeerRegistry();

// Link 4: the terminal connected to the program's server. Opening looks up its connection (which
// outlives the link); closing lets go of it. Only a frame with the request's reply command is taken
// as the reply: anything else in the mailbox is stale or belongs to no request.
class ServerPeerLink : public ILink {
public:
    ServerPeerLink(std::shared_ptr<IPeerRegistry> peers, qint64 machineNo, LinkEnv env);

    bool open() override;
    void close() override { m_peer.reset(); }
    bool isOpen() const override { return m_peer != nullptr; }
    AttemptResult transact(const QByteArray &request, int responseTimeoutMs) override;
    bool logsRepliesItself() const override { return true; }

private:
    std::shared_ptr<IPeerRegistry> m_peers;
    qint64 m_machineNo;
    LinkEnv m_env;
    std::shared_ptr<IPeerConnection> m_peer;
};

} // namespace terminals
