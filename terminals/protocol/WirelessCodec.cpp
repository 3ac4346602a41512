/*
 * Converts Wi-Fi and mobile-network settings between the terminal's wire data and the program's
 * forms. Wi-Fi data is two zero-filled 64-byte UTF-8 fields. Mobile settings travel in one of two
 * wire layouts of zero-terminated Latin-1 texts, and are held as a fixed 128-byte record with
 * length-prefixed texts. MobileRecordFromWire and MobileRecordToWire convert between wire and
 * record. MobileSettingsFromRecord and MobileRecordFromSettings turn the record into fields and
 * back.
 */
#include "terminals/protocol/WirelessCodec.h"

namespace terminals {

namespace {

QString zeroTerminatedLatin1(QByteArrayView bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.first(end));
}

QByteArray zeroFilled(const QByteArray &bytes, int size)
{
    return bytes.left(size).leftJustified(size, '\0');
}

// Record texts: a length byte, then up to `room` characters.
QByteArray counted(const QString &text, int room)
{
    const QByteArray bytes = text.toLatin1().left(room);
    // The result is room + 1 bytes, matching the 33- and 41-byte record slots that callers
    // replace.
    return QByteArray(1, char(bytes.size())) + zeroFilled(bytes, room);
}

QString fromCounted(QByteArrayView field)
{
    // A length byte larger than the field is clamped, so reading never runs past it.
    const int length = std::min<int>(quint8(field[0]), int(field.size()) - 1);
    return QString::fromLatin1(field.sliced(1, length));
}

constexpr int kApnAt = 0, kServerIpAt = 33, kPortAt = 37, kIpAt = 39, kUserAt = 43, kPasswordAt = 84;
constexpr int kKeptAt = 125, kEnabledAt = 126, kLayoutAt = 127;

} // namespace

QByteArray WifiReadRequest()
{
    return QByteArray(1, '\x01');
}

WifiSettings DecodeWifi(QByteArrayView reply)
{
    // A short reply is padded to 128 bytes so both fields can be sliced.
    const QByteArray bytes = reply.toByteArray().leftJustified(qsizetype{2} * kWifiFieldSize, '\0');
    const auto field = [&](int at) {
        const QByteArray f = bytes.mid(at, kWifiFieldSize);
        const qsizetype end = f.indexOf('\0');
        return QString::fromUtf8(end < 0 ? f : f.left(end));
    };
    return {field(0), field(kWifiFieldSize)};
}

QByteArray EncodeWifi(const WifiSettings &wifi)
{
    // The leading byte 1 is the same byte the read request sends; the total is 129 bytes.
    return WifiReadRequest() + zeroFilled(wifi.name.toUtf8(), kWifiFieldSize)
        + zeroFilled(wifi.password.toUtf8(), kWifiFieldSize);
}

MobileLayout MobileLayoutOf(int type)
{
    // Layout 1 is 16 + 6 + 4 + 40 + 40 + 2 = 108 bytes; layout 2 is 32 + 6 + 4 + 18 + 18 + 2 = 80.
    return type == 1 ? MobileLayout{1, 16, 40, 108} : MobileLayout{2, 32, 18, 80};
}

int MobileLayoutOfReplyLength(int dataLength)
{
    // Only the low byte counts: a length of 364 (0x16C) also ends in 108 and reads as layout 1.
    return (dataLength & 0xFF) == 108 ? 1 : 2;
}

QByteArray MobileRecordFromWire(QByteArrayView wireIn)
{
    const MobileLayout l = MobileLayoutOf(MobileLayoutOfReplyLength(int(wireIn.size())));
    // Padding to the layout's size keeps every later slice in range for short input.
    const QByteArray wire = wireIn.toByteArray().leftJustified(l.wireSize, '\0');
    const int n = l.apn, m = l.text;
    QByteArray r(kMobileRecordSize, '\0');
    r.replace(kApnAt, 33, counted(zeroTerminatedLatin1(QByteArrayView(wire).first(n)), 32));
    r.replace(kServerIpAt, 6, wire.mid(n, 6));  // server IP and port
    r.replace(kIpAt, 4, wire.mid(n + 6, 4));
    r.replace(kUserAt, 41, counted(zeroTerminatedLatin1(QByteArrayView(wire).sliced(n + 10, m)), 40));
    r.replace(kPasswordAt, 41, counted(zeroTerminatedLatin1(QByteArrayView(wire).sliced(n + 10 + m, m)), 40));
    r[kKeptAt] = wire[n + 10 + 2 * m];
    r[kEnabledAt] = wire[n + 11 + 2 * m];
    r[kLayoutAt] = char(l.type);
    return r;
}

QByteArray MobileRecordToWire(QByteArrayView recordIn)
{
    const QByteArray r = recordIn.toByteArray().leftJustified(kMobileRecordSize, '\0');
    const MobileLayout l = MobileLayoutOf(quint8(r[kLayoutAt]) == 1 ? 1 : 2);
    const auto text = [&](int at, int room) {
        return zeroFilled(fromCounted(QByteArrayView(r).sliced(at, 41)).toLatin1(), room);
    };
    // The wire form has no length bytes. Each text is cut or zero-padded to its layout width, so
    // the result is exactly wireSize bytes.
    QByteArray wire = text(kApnAt, l.apn);
    wire += r.mid(kServerIpAt, 6);
    wire += r.mid(kIpAt, 4);
    wire += text(kUserAt, l.text);
    wire += text(kPasswordAt, l.text);
    wire += r[kKeptAt];
    wire += r[kEnabledAt];
    return wire;
}

MobileSettings MobileSettingsFromRecord(QByteArrayView r)
{
    MobileSettings s;
    if (r.size() < kMobileRecordSize)
        return s;
    s.apn = fromCounted(r.sliced(kApnAt, 33));
    s.serverIp = r.sliced(kServerIpAt, 4).toByteArray();
    s.port = quint16((quint8(r[kPortAt]) << 8) | quint8(r[kPortAt + 1]));
    s.ip = r.sliced(kIpAt, 4).toByteArray();
    s.user = fromCounted(r.sliced(kUserAt, 41));
    s.password = fromCounted(r.sliced(kPasswordAt, 41));
    s.keptByte = quint8(r[kKeptAt]);
    // Only the value 1 counts as enabled, and any byte 127 other than 1 is layout 2.
    s.enabled = quint8(r[kEnabledAt]) == 1;
    s.layout = quint8(r[kLayoutAt]) == 1 ? 1 : 2;
    return s;
}

QByteArray MobileRecordFromSettings(const MobileSettings &s)
{
    QByteArray r(kMobileRecordSize, '\0');
    r.replace(kApnAt, 33, counted(s.apn, 32));
    r.replace(kServerIpAt, 4, zeroFilled(s.serverIp, 4));
    r[kPortAt] = char(s.port >> 8);
    r[kPortAt + 1] = char(s.port & 0xFF);
    r.replace(kIpAt, 4, zeroFilled(s.ip, 4));
    r.replace(kUserAt, 41, counted(s.user, 40));
    r.replace(kPasswordAt, 41, counted(s.password, 40));
    r[kKeptAt] = char(s.keptByte);
    r[kEnabledAt] = char(s.enabled ? 1 : 0);
    r[kLayoutAt] = char(s.layout == 1 ? 1 : 2);
    return r;
}

} // namespace terminals
