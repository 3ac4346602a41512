/*
 * Reads a card serial through a terminal attached by USB. It builds the fixed request frame, sends
 * it to the terminal over the drive transport, and parses the replies until one carries a card.
 */
#include "personnel/enrol/UsbCardRead.h"

#include "platform/Clock.h"
#include "terminals/protocol/Crc16.h"

namespace personnel {

namespace {
constexpr quint8 kReadCardCommand = 0x79;
constexpr quint8 kReadCardReply = 0xF9;
constexpr int kTimeoutMs = 10000;
constexpr int kLinkTimeoutMs = 1000;
constexpr int kReplyBytes = 64;

// Four bytes, most significant first: 00 12 D6 87 gives 0x0012D687 = 1234567; the caller makes
// sure offset + 3 is in range.
quint32 bigEndian(const QByteArray &b, int offset)
{
    return quint32(quint8(b[offset])) << 24 | quint32(quint8(b[offset + 1])) << 16 | quint32(quint8(b[offset + 2])) << 8
         | quint8(b[offset + 3]);
}
} // namespace

QByteArray UsbCardRequest()
{
    // Eight bytes come before the checksum: five header bytes, the command and two zero bytes; the
    // CRC over those eight is appended low byte first, ten bytes in all.
    QByteArray frame = QByteArray::fromHex("a500000000") + QByteArray(1, char(kReadCardCommand)) + QByteArray(2, '\0');
    const quint16 crc = terminals::CalcCRC16(frame);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

std::optional<quint32> CardFromUsbReply(const QByteArray &reply)
{
    // 28 bytes is the least that holds bytes 24-27, the furthest read; byte 5 must be the reply
    // code.
    if (reply.size() < 28 || quint8(reply[5]) != kReadCardReply)
        return std::nullopt;
    if (reply[9] == 2)
        return bigEndian(reply, 10);
    if (reply[9] == 0 && reply[19] == 8)
        return bigEndian(reply, 24);
    return std::nullopt;
}

UsbCardOutcome ReadCardThroughUsbTerminal(terminals::IScsiDriveSource &drives, quint32 &card,
                                          const std::function<void()> &pause)
{
    std::unique_ptr<terminals::IScsiTransport> device;
    for (const QString &drive : drives.drives()) {
        device = drives.open(drive);
        // Drives are tried in the order given; one that fails to open or to answer the probe is
        // dropped, and the next is tried.
        if (device && terminals::XDiskProbe(*device, kLinkTimeoutMs))
            break;
        device.reset();
    }
    if (!device)
        return UsbCardOutcome::NoTerminal;
    const QDateTime start = platform::Clock::now();
    const QByteArray request = UsbCardRequest();
    for (;;) {
        if (pause)
            pause();
        QByteArray reply;
        if (!terminals::XDiskWrite(*device, request, kLinkTimeoutMs) || !terminals::XDiskRead(*device, reply, kLinkTimeoutMs))
            return UsbCardOutcome::LinkFailed;
        if (const auto read = CardFromUsbReply(reply.left(kReplyBytes))) {
            card = *read;
            return UsbCardOutcome::Read;
        }
        // Checked after each turn, so at least one request is always sent, and the last turn can
        // run past 10 s by up to its two 1 s link timeouts.
        if (start.msecsTo(platform::Clock::now()) > kTimeoutMs)
            return UsbCardOutcome::TimedOut;
    }
}

} // namespace personnel
