/*
 * Hands reply frames from the terminal server's thread to a worker, and implements the link that
 * uses them. The server posts frames into a PeerMailbox under its mutex and wakes the waiters.
 * ServerPeerLink::transact clears the mailbox, sends the request, and waits for a frame carrying
 * the request's reply command. A program-wide registry pointer, guarded by its own mutex, lets
 * session options reach the server's connections.
 */
#include "terminals/link/ServerPeerLink.h"

#include "terminals/protocol/CommandCodes.h"

#include <QDeadlineTimer>

namespace terminals {

void PeerMailbox::post(const QByteArray &frame)
{
    QMutexLocker lock(&m_mutex);
    m_frames.push_back(frame);
    m_posted.wakeAll();
}

void PeerMailbox::close()
{
    QMutexLocker lock(&m_mutex);
    // Closing leaves queued frames in place. wait() still hands them out before it reports Closed.
    m_closed = true;
    m_posted.wakeAll();
}

bool PeerMailbox::isClosed() const
{
    QMutexLocker lock(&m_mutex);
    return m_closed;
}

void PeerMailbox::clear()
{
    QMutexLocker lock(&m_mutex);
    m_frames.clear();
}

PeerMailbox::Wait PeerMailbox::wait(QByteArray &frame, int timeoutMs, const LinkEnv &env)
{
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    QMutexLocker lock(&m_mutex);
    for (;;) {
        // Frames are checked before the closed flag, so a reply posted just before a close is not
        // lost.
        if (!m_frames.empty()) {
            frame = m_frames.front();
            m_frames.pop_front();
            return Wait::Reply;
        }
        if (m_closed)
            return Wait::Closed;
        if (env.isCancelled())
            return Wait::Cancelled;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return Wait::TimedOut;
        // The wait releases the mutex while asleep and lasts at most 100 ms, so cancellation and
        // the deadline are checked again soon.
        m_posted.wait(&m_mutex, QDeadlineTimer(qMin<qint64>(left, 100)));
    }
}

namespace {
QMutex programPeersMutex;
std::shared_ptr<IPeerRegistry> programPeers;
} // namespace

void SetProgramPeerRegistry(std::shared_ptr<IPeerRegistry> registry)
{
    QMutexLocker lock(&programPeersMutex);
    programPeers = std::move(registry);
}

std::shared_ptr<IPeerRegistry> ProgramPeerRegistry()
{
    QMutexLocker lock(&programPeersMutex);
    // Returns a copy of the shared pointer, which is null until SetProgramPeerRegistry has run.
    return programPeers;
}

ServerPeerLink::ServerPeerLink(std::shared_ptr<IPeerRegistry> peers, qint64 machineNo, LinkEnv env)
    : m_peers(std::move(peers)), m_machineNo(machineNo), m_env(std::move(env))
{
}

bool ServerPeerLink::open()
{
    // A missing registry or an unbound terminal leaves the link closed.
    m_peer = m_peers ? m_peers->findBound(m_machineNo) : nullptr;
    return m_peer != nullptr;
}

AttemptResult ServerPeerLink::transact(const QByteArray &request, int responseTimeoutMs)
{
    using Outcome = AttemptResult::Outcome;
    if (!m_peer)
        return AttemptResult::of(Outcome::LinkLost);
    const quint8 expected = quint8(quint8(request[5]) + cmd::kReplyFlag);
    PeerMailbox &mailbox = m_peer->mailbox();
    // The mailbox is emptied before sending, so frames left from earlier requests cannot pass for
    // this reply.
    mailbox.clear();
    if (!m_peer->send(request)) {
        // A failed send asks the server to close the connection.
        m_peer->disconnect();
        return AttemptResult::of(Outcome::LinkLost);
    }
    QDeadlineTimer deadline(responseTimeoutMs);
    for (;;) {
        QByteArray frame;
        // The remaining time is clamped at 0. A zero wait still takes a queued frame before it
        // reports TimedOut.
        switch (mailbox.wait(frame, int(qMax<qint64>(0, deadline.remainingTime())), m_env)) {
        case PeerMailbox::Wait::Reply:
            // Frames of five bytes or fewer cannot hold a command byte, so they are skipped like
            // stale replies.
            if (frame.size() > 5 && quint8(frame[5]) == expected)
                return AttemptResult::of(Outcome::Reply, true, frame);
            continue; // a late reply to an earlier request
        case PeerMailbox::Wait::TimedOut:
            // A time-out drops the connection, so the next open must find a fresh one. NoReply is
            // reported without replyArrived, even if other frames came in.
            m_peer->disconnect();
            return AttemptResult::of(Outcome::NoReply);
        case PeerMailbox::Wait::Closed:
            return AttemptResult::of(Outcome::LinkLost);
        case PeerMailbox::Wait::Cancelled:
            return AttemptResult::of(Outcome::Cancelled);
        }
    }
}

} // namespace terminals
