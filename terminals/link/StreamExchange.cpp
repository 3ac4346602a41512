#include "terminals/link/StreamExchange.h"

#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/FrameReader.h"

#include <QElapsedTimer>

namespace terminals {

namespace {
constexpr int kSliceMs = 100;
// Reply byte 5 (the command) has come: the attempt got a reply of some kind.
constexpr qsizetype kCommandSeen = 6;
// A line that keeps delivering is not drained for ever before a request.
constexpr int kDrainPolls = 16;
} // namespace

AttemptResult ExchangeOverStream(QIODevice &device, const QByteArray &request, int responseTimeoutMs,
                                 int writeBoundMs, const LinkEnv &env, const std::function<bool()> &isUp)
{
    using Outcome = AttemptResult::Outcome;
    const quint8 requestCommand = request.size() > 5 ? quint8(request[5]) : 0;

    // Whatever is still buffered belongs to an earlier request that gave up: it must not be taken
    // for this one's reply. Bytes the system holds but the device has not read yet count too.
    device.readAll();
    for (int polls = 0; polls < kDrainPolls && device.waitForReadyRead(0); ++polls)
        device.readAll();

    if (device.write(request) != request.size())
        return AttemptResult::of(Outcome::LinkLost);
    QElapsedTimer clock;
    clock.start();
    while (device.bytesToWrite() > 0) {
        if (env.isCancelled())
            return AttemptResult::of(Outcome::Cancelled);
        if (!isUp())
            return AttemptResult::of(Outcome::LinkLost);
        if (clock.elapsed() > writeBoundMs)
            return AttemptResult::of(Outcome::NoReply);
        device.waitForBytesWritten(kSliceMs);
    }

    FrameReader reader(FrameSource::Terminal);
    clock.restart();
    for (;;) {
        while (std::optional<FrameReader::Item> item = reader.next()) {
            switch (item->verdict) {
            case FrameReader::Verdict::Frame:
                if (IsUnsolicitedDuring(item->frame.command, requestCommand)
                    || item->frame.command == cmd::KeepAlive)
                    continue;
                return AttemptResult::of(Outcome::Reply, true, item->frame.raw);
            case FrameReader::Verdict::BadChecksum:
                return AttemptResult::of(Outcome::BadReply, true, item->bytes);
            case FrameReader::Verdict::Garbage:
            case FrameReader::Verdict::BadLength:
            case FrameReader::Verdict::Abandoned:
                continue;
            }
        }
        if (env.isCancelled())
            return AttemptResult::of(Outcome::Cancelled, reader.pending() >= kCommandSeen);
        const qint64 left = responseTimeoutMs - clock.elapsed();
        if (left <= 0)
            return AttemptResult::of(Outcome::NoReply, reader.pending() >= kCommandSeen);
        if (device.bytesAvailable() == 0 && !device.waitForReadyRead(int(qMin<qint64>(left, kSliceMs)))) {
            if (!isUp())
                return AttemptResult::of(Outcome::LinkLost, reader.pending() >= kCommandSeen);
            continue;
        }
        const QByteArray bytes = device.readAll();
        if (!bytes.isEmpty()) {
            reader.append(bytes);
            clock.restart();
        }
    }
}

} // namespace terminals
