/*
 * Drives the USB-drive link. open() walks the drives the source lists and keeps the first one that
 * answers the probe. transact() writes the request with the vendor write command, then polls
 * vendor reads in two phases. First, any read must succeed before the first-read deadline. Then
 * the buffer must show the reply command before the reply-wait deadline. Each pause between reads
 * is a cancellable poll wait. The responseTimeoutMs argument is ignored, because every wait comes
 * from the link's timings.
 */
#include "terminals/link/ScsiLink.h"

#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/Frame.h"

#include <QDeadlineTimer>
#include <QtEndian>

namespace terminals {

ScsiLink::ScsiLink(std::shared_ptr<IScsiDriveSource> drives, LinkEnv env)
    : m_drives(std::move(drives)), m_env(std::move(env))
{
}

bool ScsiLink::open()
{
    // Any earlier device is dropped first, so a failed open leaves the link closed.
    close();
    if (!m_drives)
        return false;
    for (const QString &drive : m_drives->drives()) {
        // A device that opens but fails the probe is destroyed at the end of this iteration, and
        // the next drive is tried.
        std::unique_ptr<IScsiTransport> device = m_drives->open(drive);
        if (device && XDiskProbe(*device, m_env.timings.scsiCommandTimeoutMs)) {
            m_device = std::move(device);
            return true;
        }
    }
    return false;
}

void ScsiLink::close()
{
    m_device.reset();
}

AttemptResult ScsiLink::transact(const QByteArray &request, int)
{
    using Outcome = AttemptResult::Outcome;
    if (!m_device)
        return AttemptResult::of(Outcome::LinkLost);
    const ExchangeTimings &t = m_env.timings;
    const quint8 command = quint8(request[5]);
    if (!XDiskWrite(*m_device, request, t.scsiCommandTimeoutMs))
        return AttemptResult::of(Outcome::LinkLost);
    // Enrolment takes the terminal a while before it has anything to say.
    if (command == cmd::Enrol && !WaitSliced(t.xdiskEnrolPreWaitMs, m_env))
        return AttemptResult::of(Outcome::Cancelled);

    QByteArray buffer;
    QDeadlineTimer firstRead(t.xdiskFirstReadMs);
    while (!XDiskRead(*m_device, buffer, t.scsiCommandTimeoutMs)) {
        if (firstRead.hasExpired())
            return AttemptResult::of(Outcome::NoReply);
        if (!WaitSliced(t.xdiskPollMs, m_env))
            return AttemptResult::of(Outcome::Cancelled);
    }
    QDeadlineTimer replyWait(t.xdiskReplyWaitMs);
    for (;;) {
        // The reply command is the request's command plus the reply flag. Any other byte here
        // means the terminal has not answered this request yet, so polling goes on.
        if (quint8(buffer[5]) == quint8(command + cmd::kReplyFlag)) {
            // The payload length is read big-endian from the last two header bytes. A length of 10
            // gives kReplyHeaderSize + 10 + kChecksumSize bytes.
            const int length = qFromBigEndian<quint16>(buffer.constData() + kReplyHeaderSize - 2);
            const int total = kReplyHeaderSize + length + kChecksumSize;
            // A frame claiming more than the read buffer holds is reported as BadReply with no
            // bytes.
            if (total > buffer.size())
                return AttemptResult::of(Outcome::BadReply, true);
            const QByteArray frame = buffer.left(total);
            if (!ParseFrame(frame, FrameLayout::Reply))
                return AttemptResult::of(Outcome::BadReply, true, frame);
            return AttemptResult::of(Outcome::Reply, true, frame);
        }
        if (replyWait.hasExpired())
            return AttemptResult::of(Outcome::NoReply, buffer[5] != 0);
        if (!WaitSliced(t.xdiskPollMs, m_env))
            return AttemptResult::of(Outcome::Cancelled);
        if (!XDiskRead(*m_device, buffer, t.scsiCommandTimeoutMs))
            return AttemptResult::of(Outcome::NoReply, buffer[5] != 0);
    }
}

} // namespace terminals
