/*
 * Builds and reads the UDP datagrams used to find terminals and set their network address. It
 * provides a fixed search request, classifies and decodes replies by fixed byte offsets, and
 * assembles the network-setting datagram from text fields once every field passes its check. Every
 * outgoing frame starts with the start byte, carries its command at offset 5 and ends with a CRC16
 * appended low byte first. Incoming datagrams pass through ClassifyDatagram before any offset is
 * read, so decoding never reads past a reply shorter than kMinSearchReply. ParseIpv4 and ParseMac
 * serve both the setting builder and the address edit mask.
 */
#include "terminals/discovery/DiscoveryFrames.h"

#include "terminals/protocol/Crc16.h"
#include "terminals/registry/MachineNumbers.h"

#include <QStringList>

namespace terminals::discovery {

namespace {

constexpr quint8 kStart = 0xA5;
constexpr int kCredentialWidth = 12;
constexpr int kUrlWidth = 100;

// Converts to unsigned so bytes above 0x7F read as 128-255 rather than negative; the index must be
// in range, which the length checks in ClassifyDatagram provide for replies.
quint8 byteAt(const QByteArray &d, int i)
{
    return quint8(d.at(i));
}

// A zero-terminated text of at most width bytes.
QString textAt(const QByteArray &d, int offset, int width)
{
    // mid stops at the end of the data, so a field cut short yields fewer bytes rather than
    // failing; a field holding 'A','B',0,0 gives "AB". Latin-1 maps each byte to one character, so
    // no byte is refused.
    QByteArray bytes = d.mid(offset, width);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(bytes);
}

QString addressAt(const QByteArray &d, int offset)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(byteAt(d, offset))
        .arg(byteAt(d, offset + 1))
        .arg(byteAt(d, offset + 2))
        .arg(byteAt(d, offset + 3));
}

void appendCrc(QByteArray &frame)
{
    // The CRC covers everything built so far, header included, and is appended low byte first:
    // 0x1234 adds 0x34 and then 0x12.
    const quint16 crc = CalcCRC16(frame);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
}

void put(QByteArray &frame, int offset, const QByteArray &bytes)
{
    // Overwrites in place inside a frame pre-filled with zeros, so a shorter field keeps its
    // trailing zeros; the callers keep every field inside the frame.
    frame.replace(offset, bytes.size(), bytes);
}

QByteArray bytesOf(const std::array<quint8, 4> &a)
{
    return QByteArray(reinterpret_cast<const char *>(a.data()), 4);
}

} // namespace

ReplyMode ReplyModeFromByte(quint8 mode)
{
    // Byte 1 and every unknown value both give Client, so a reply never fails on its mode byte.
    switch (mode) {
    case 0: return ReplyMode::Server;
    case 2: return ReplyMode::ClientDdns;
    case 3: return ReplyMode::ClientWifi;
    default: return ReplyMode::Client;
    }
}

QByteArray SearchRequest()
{
    // Eight header bytes, zero except the start byte and the command at offset 5; with the CRC the
    // request is 10 bytes, exactly kMinDatagram.
    QByteArray frame(8, '\0');
    frame[0] = char(kStart);
    frame[5] = char(kSearchCommand);
    appendCrc(frame);
    return frame;
}

DatagramKind ClassifyDatagram(const QByteArray &d)
{
    // Length is checked first so the reads of offsets 5 and 6 below are always in range.
    if (d.size() < kMinDatagram || d.size() > kMaxDatagram || byteAt(d, 0) != kStart)
        return DatagramKind::Ignored;
    if (byteAt(d, 5) == kSearchReply)
        return d.size() >= kMinSearchReply ? DatagramKind::SearchReply : DatagramKind::Ignored;
    // A set reply counts as an acknowledgement only when byte 6 is zero; any other value is
    // ignored like an unknown command.
    if (byteAt(d, 5) == kSetReply && byteAt(d, 6) == 0)
        return DatagramKind::SetAcknowledgement;
    return DatagramKind::Ignored;
}

std::optional<DiscoveredTerminal> ParseSearchReply(const QByteArray &d)
{
    // Classifying first guarantees at least 68 bytes, which covers every fixed read below up to
    // the firmware text at 60-67.
    if (ClassifyDatagram(d) != DatagramKind::SearchReply)
        return std::nullopt;
    DiscoveredTerminal t;
    // Big-endian in bytes 1-4: bytes 00 00 01 02 give 258.
    t.machineNo = quint32(byteAt(d, 1)) << 24 | quint32(byteAt(d, 2)) << 16 | quint32(byteAt(d, 3)) << 8 | byteAt(d, 4);
    t.deviceType = textAt(d, 9, 10);
    t.serialNumber = textAt(d, 19, 16);
    t.ip = addressAt(d, 35);
    t.mask = addressAt(d, 39);
    t.gateway = addressAt(d, 43);
    // Bytes 47-52 become upper-case two-digit hex joined by '-', so 0x1a becomes "1A";
    // UdpDiscovery uses this exact text to list a terminal only once.
    QStringList mac;
    for (int i = 47; i < 53; ++i)
        mac << QStringLiteral("%1").arg(byteAt(d, i), 2, 16, QLatin1Char('0')).toUpper();
    t.mac = mac.join(QLatin1Char('-'));
    t.serverIp = addressAt(d, 53);
    // Big-endian, unlike the CRC: bytes 0x13 0xBA give 5050.
    t.serverPort = quint16(byteAt(d, 57) << 8 | byteAt(d, 58));
    t.mode = ReplyModeFromByte(byteAt(d, 59));
    t.firmware = textAt(d, 60, 8);
    // Only a datagram of exactly 178 bytes carries DNS and URL; other lengths from 68 to 257 are
    // parsed without them.
    if (d.size() == kLongSearchReply) {
        t.hasDns = true;
        t.dns = addressAt(d, 72);
        t.serverUrl = textAt(d, 76, kUrlWidth);
    }
    return t;
}

QString AcknowledgementKey(const QByteArray &datagram)
{
    // Two acknowledgements that differ only after byte 10 share a key; a datagram shorter than 11
    // bytes uses all its bytes.
    return QString::fromLatin1(datagram.left(11).toHex()).toUpper();
}

std::optional<std::array<quint8, 4>> ParseIpv4(const QString &text)
{
    // Empty parts are kept, so "1..2.3" fails the emptiness check and "1.2.3.4." fails the count.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    std::array<quint8, 4> out{};
    for (int i = 0; i < 4; ++i) {
        const QString &p = parts[i];
        // At most three digits keeps the value below 1000; leading zeros pass, so "010" reads as
        // 10.
        if (p.isEmpty() || p.size() > 3)
            return std::nullopt;
        int value = 0;
        for (const QChar c : p) {
            // Only ASCII digits pass, so signs and spaces are refused.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            value = value * 10 + (c.unicode() - '0');
        }
        if (value > 255)
            return std::nullopt;
        out[size_t(i)] = quint8(value);
    }
    return out;
}

std::optional<std::array<quint8, 6>> ParseMac(const QString &text)
{
    // '-' is tried first and ':' second, so a text mixing the two separators fails.
    QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 6)
        parts = text.split(QLatin1Char(':'));
    if (parts.size() != 6)
        return std::nullopt;
    std::array<quint8, 6> out{};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const uint value = parts[i].toUInt(&ok, 16);
        // The two-character rule refuses "A" and "0AB"; two hex digits cannot exceed 0xFF, so the
        // range test only backs it up.
        if (!ok || parts[i].size() != 2 || value > 0xFF)
            return std::nullopt;
        out[size_t(i)] = quint8(value);
    }
    return out;
}

std::optional<QByteArray> BuildNetworkSetting(const NetworkSetting &s, SettingFault *fault)
{
    auto refuse = [fault](SettingFault f) -> std::optional<QByteArray> {
        if (fault)
            *fault = f;
        return std::nullopt;
    };
    // Reset first so a caller reusing its fault variable never keeps an old value after success.
    if (fault)
        *fault = SettingFault::None;
    // Checks run in field order and stop at the first failure. Credentials are measured in UTF-8
    // bytes, so twelve ASCII letters fit but only four three-byte characters.
    const QByteArray user = s.userName.toUtf8();
    const QByteArray password = s.password.toUtf8();
    if (user.size() > kCredentialWidth)
        return refuse(SettingFault::UserName);
    if (password.size() > kCredentialWidth)
        return refuse(SettingFault::Password);
    const auto mac = ParseMac(s.mac);
    if (!mac)
        return refuse(SettingFault::Mac);
    const auto machineNo = ParseMachineNumber(s.machineNo);
    if (!machineNo)
        return refuse(SettingFault::MachineNo);
    const auto ip = ParseIpv4(s.ip);
    if (!ip)
        return refuse(SettingFault::Ip);
    const auto mask = ParseIpv4(s.mask);
    if (!mask)
        return refuse(SettingFault::Mask);
    const auto gateway = ParseIpv4(s.gateway);
    if (!gateway)
        return refuse(SettingFault::Gateway);
    const auto serverIp = ParseIpv4(s.serverIp);
    if (!serverIp)
        return refuse(SettingFault::ServerIp);
    // The port is parsed like a machine number and must then also fit 16 bits, so "70000" fails as
    // Port.
    const auto port = ParseMachineNumber(s.port);
    if (!port || *port > 0xFFFF)
        return refuse(SettingFault::Port);
    // An empty DNS text selects the short frame; the URL is then neither checked nor sent.
    const bool withDns = !s.dns.isEmpty();
    std::optional<std::array<quint8, 4>> dns;
    const QByteArray url = s.serverUrl.toUtf8();
    if (withDns) {
        dns = ParseIpv4(s.dns);
        if (!dns)
            return refuse(SettingFault::Dns);
        if (url.size() > kUrlWidth)
            return refuse(SettingFault::ServerUrl);
    }

    // 57 data bytes cover offsets 8-64, and 161 add DNS at 65 and the 100 URL bytes at 69-168;
    // with header and CRC the frame is 67 or 171 bytes.
    const int dataLength = withDns ? 161 : 57;
    QByteArray frame(8 + dataLength, '\0');
    frame[0] = char(kStart);
    frame[5] = char(kSetCommand);
    // Data length is big-endian: 161 gives 0x00 0xA1.
    frame[6] = char(dataLength >> 8);
    frame[7] = char(dataLength & 0xFF);
    put(frame, 8, bytesOf(*ip));
    put(frame, 12, bytesOf(*mask));
    put(frame, 16, bytesOf(*gateway));
    put(frame, 20, QByteArray(reinterpret_cast<const char *>(mac->data()), 6));
    put(frame, 26, bytesOf(*serverIp));
    frame[30] = char(*port >> 8);
    frame[31] = char(*port & 0xFF);
    frame[32] = char(s.mode);
    // Big-endian at 33-36; bytes 37-40 stay zero.
    frame[33] = char(*machineNo >> 24);
    frame[34] = char(*machineNo >> 16);
    frame[35] = char(*machineNo >> 8);
    frame[36] = char(*machineNo);
    // Both credentials fill 12-byte zero-padded fields ending at 53 and 65; the length checks
    // above keep each inside its field.
    put(frame, 41, user);
    put(frame, 53, password);
    if (withDns) {
        put(frame, 65, bytesOf(*dns));
        put(frame, 69, url); // the rest of the field stays zero
    }
    appendCrc(frame);
    return frame;
}

} // namespace terminals::discovery
