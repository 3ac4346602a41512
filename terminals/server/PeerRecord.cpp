/*
 * Carries one terminal connection between the exchange and the server thread. send and disconnect
 * queue work onto the server thread's context, which alone touches the socket. deliverReply hands
 * a matching reply to the waiting mailbox. The expected reply and the server context are guarded
 * by the mutex, and detach cuts the record off so that later sends fail.
 */
#include "terminals/server/PeerRecord.h"

#include "terminals/protocol/CommandCodes.h"

#include <QTcpSocket>

namespace terminals {

TPeerRecord::TPeerRecord(QString peerIp, QDateTime connectTime, QObject *serverThreadContext)
    : PeerIP(std::move(peerIp)), ConnectTime(connectTime), LastFrameTime(connectTime), m_server(serverThreadContext)
{
}

bool TPeerRecord::send(const QByteArray &frame)
{
    // A frame shorter than a header and checksum is refused before its command byte at index 5 is
    // read.
    if (frame.size() < kRequestHeaderSize + kChecksumSize)
        return false;
    QMutexLocker lock(&m_mutex);
    if (!m_server || m_mailbox.isClosed())
        return false;
    // Set before the frame leaves, so that its reply can never arrive unexpected.
    m_expectedReply = quint8(quint8(frame[5]) + cmd::kReplyFlag);
    // The queued call holds only a weak pointer, so a record freed before the server thread runs
    // it is skipped.
    std::weak_ptr<TPeerRecord> self = weak_from_this();
    QMetaObject::invokeMethod(
        m_server,
        [self, frame] {
            if (auto record = self.lock())
                record->writeOnServerThread(frame);
        },
        Qt::QueuedConnection);
    return true;
}

void TPeerRecord::writeOnServerThread(const QByteArray &frame)
{
    // Runs on the server thread. A socket that is gone or not connected closes the mailbox, so a
    // waiting exchange stops instead of waiting for a reply.
    if (socket && socket->state() == QAbstractSocket::ConnectedState)
        socket->write(frame);
    else
        m_mailbox.close();
}

void TPeerRecord::disconnect()
{
    // The exchange gives up on this connection now; the socket goes on the server thread.
    m_mailbox.close();
    QMutexLocker lock(&m_mutex);
    if (!m_server)
        return;
    std::weak_ptr<TPeerRecord> self = weak_from_this();
    QMetaObject::invokeMethod(
        m_server,
        [self] {
            if (auto record = self.lock(); record && record->socket)
                record->socket->abort();
        },
        Qt::QueuedConnection);
}

bool TPeerRecord::deliverReply(const Frame &frame)
{
    QMutexLocker lock(&m_mutex);
    // Only the one reply announced by the last send is accepted. Clearing it afterwards drops a
    // repeat of the same reply.
    if (m_expectedReply < 0 || frame.command != m_expectedReply)
        return false;
    m_expectedReply = -1;
    m_mailbox.post(frame.raw);
    return true;
}

void TPeerRecord::detach()
{
    QMutexLocker lock(&m_mutex);
    m_server = nullptr;
    m_expectedReply = -1;
    m_mailbox.close();
}

} // namespace terminals
