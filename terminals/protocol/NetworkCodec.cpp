/*
 * Translates the network dialog's 27-byte record to and from the terminal's wire layout through
 * one table of blocks, each copied between its record offset and its wire offset. Because both
 * directions walk the same table, the two conversions undo each other for 27-byte input. The file
 * also parses and formats IPv4 text, reads and builds the 104-byte dynamic-DNS block, and formats
 * the hardware address.
 */
#include "terminals/protocol/NetworkCodec.h"

#include <QStringList>

namespace terminals {

namespace {

// Where each block of the dialog's record sits on the wire: {record offset, wire offset, size}.
struct Block {
    int record;
    int wire;
    int size;
};
// Record ranges and wire ranges each cover bytes 0-26 with no gap or overlap, so every byte moves
// exactly once; the gateway at record 4-7 sits at wire 14-17.
constexpr Block kBlocks[] = {
    {0, 0, 4},   // IP address
    {4, 14, 4},  // gateway
    {8, 4, 4},   // mask
    {12, 8, 6},  // MAC
    {18, 18, 9}, // server IP, kept byte, port, mode, kept byte
};

QString zeroTerminatedLatin1(QByteArrayView bytes)
{
    // The text ends at the first zero byte, or at the end of the slice when there is none.
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.first(end));
}

} // namespace

QByteArray NetParamsFromWire(QByteArrayView wire)
{
    // Bytes past 27 in a longer wire buffer are ignored.
    if (wire.size() < kNetParamsSize)
        return {};
    QByteArray params(kNetParamsSize, '\0');
    for (const Block &b : kBlocks)
        params.replace(b.record, b.size, wire.sliced(b.wire, b.size).toByteArray());
    return params;
}

QByteArray NetParamsToWire(QByteArrayView params)
{
    // Short input is padded with zeros and long input cut to 27 bytes, so missing fields go out as
    // zeros.
    QByteArray record = params.toByteArray().leftJustified(kNetParamsSize, '\0', true);
    QByteArray wire(kNetParamsSize, '\0');
    for (const Block &b : kBlocks)
        wire.replace(b.wire, b.size, record.mid(b.record, b.size));
    return wire;
}

std::optional<std::array<quint8, 4>> ParseIpv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    std::array<quint8, 4> bytes{};
    for (int i = 0; i < 4; ++i) {
        const QString &p = parts[i];
        // Each part must have 1-3 characters, so "1..2.3" fails; leading zeros are allowed and
        // "010" reads as 10.
        if (p.isEmpty() || p.size() > 3)
            return std::nullopt;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        const int v = p.toInt();
        // "256" passes the digit check but is rejected here.
        if (v > 255)
            return std::nullopt;
        bytes[size_t(i)] = quint8(v);
    }
    return bytes;
}

QString Ipv4Text(QByteArrayView b)
{
    // Fewer than four bytes give empty text.
    if (b.size() < 4)
        return {};
    return QStringLiteral("%1.%2.%3.%4").arg(quint8(b[0])).arg(quint8(b[1])).arg(quint8(b[2])).arg(quint8(b[3]));
}

TDDNS DecodeDdns(QByteArrayView wire)
{
    TDDNS d;
    // Under four bytes, both fields stay empty.
    if (wire.size() < 4)
        return d;
    d.DnsAddr = Ipv4Text(wire.first(4));
    // The URL is read from at most 100 bytes after the address and stops at a zero byte.
    d.ServerUrl = zeroTerminatedLatin1(wire.sliced(4).first(std::min<qsizetype>(wire.size() - 4, kServerUrlMax)));
    return d;
}

std::optional<QByteArray> EncodeDdns(const TDDNS &ddns)
{
    const auto dns = ParseIpv4(ddns.DnsAddr);
    if (!dns)
        return std::nullopt;
    QByteArray wire(kDdnsSize, '\0');
    for (int i = 0; i < 4; ++i)
        wire[i] = char((*dns)[size_t(i)]);
    // The URL is cut to 100 Latin-1 bytes; the untouched bytes up to 104 stay zero and so end a
    // shorter URL.
    const QByteArray url = ddns.ServerUrl.toLatin1().left(kServerUrlMax);
    wire.replace(4, url.size(), url);
    return wire;
}

QString MacText(QByteArrayView b)
{
    QStringList parts;
    // Takes up to six bytes, each written as two lowercase hex digits; fewer bytes give fewer
    // parts.
    for (qsizetype i = 0; i < 6 && i < b.size(); ++i)
        parts << QStringLiteral("%1").arg(quint8(b[i]), 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char('-'));
}

} // namespace terminals
