#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

namespace terminals {

// A terminal's network information as the network dialog holds it (27 bytes): 0-3 IP address,
// 4-7 gateway, 8-11 mask, 12-17 MAC, 18-21 server IP, 22 kept, 23-24 port, 25 mode, 26 kept.
// The wire (0x3A reply, 0x3B request) orders the first 22 bytes differently.
inline constexpr int kNetParamsSize = 27;
QByteArray NetParamsFromWire(QByteArrayView wire);   // nothing usable below 27 bytes: empty
QByteArray NetParamsToWire(QByteArrayView params);

// Working modes of byte 25.
namespace netmode {
constexpr quint8 Server = 0;
constexpr quint8 Client = 1;
constexpr quint8 ClientDdns = 2;
constexpr quint8 ClientWifi = 3;
} // namespace netmode

// An IPv4 address text: exactly four decimal parts of 0-255, nothing else.
std::optional<std::array<quint8, 4>> ParseIpv4(const QString &text);
QString Ipv4Text(QByteArrayView fourBytes);

// Dynamic-DNS settings (0x0A reply, 0x0B request, 104 bytes): the DNS server's address, then the
// server address text, zero-terminated when shorter than 100 bytes.
inline constexpr int kDdnsSize = 104;
inline constexpr int kServerUrlMax = 100;
struct TDDNS {
    QString ServerUrl;
    QString DnsAddr;
};
TDDNS DecodeDdns(QByteArrayView wire);
// Nothing when the DNS address is not a valid IPv4 text: then nothing may be sent.
std::optional<QByteArray> EncodeDdns(const TDDNS &ddns);

// The hardware address (0x6A reply, 6 bytes) as "00-1a-2b-3c-4d-5e".
QString MacText(QByteArrayView sixBytes);

} // namespace terminals
