#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <array>
#include <optional>

// The datagrams of finding terminals on the local network and of setting their network address.
namespace terminals::discovery {

constexpr quint8 kSearchCommand = 0x02;
constexpr quint8 kSearchReply = 0x82;
constexpr quint8 kSetCommand = 0x03;
constexpr quint8 kSetReply = 0x83;
constexpr int kMinDatagram = 10;
constexpr int kMinSearchReply = 68; // up to the firmware text
constexpr int kLongSearchReply = 178; // with DNS server and server URL
constexpr int kMaxDatagram = 257;   // longer ones are not terminal replies

// Terminal modes of a search reply.
enum class ReplyMode { Server = 0, ClientDdns = 2, ClientWifi = 3, Client = 1 };
ReplyMode ReplyModeFromByte(quint8 mode);

// One terminal's answer to the search.
struct DiscoveredTerminal {
    quint32 machineNo = 0;
    QString deviceType;
    QString serialNumber;
    QString ip, mask, gateway;
    QString mac; // "00-1A-2B-3C-4D-5E"
    QString serverIp;
    quint16 serverPort = 0;
    ReplyMode mode = ReplyMode::Server;
    QString firmware;
    bool hasDns = false; // DNS and URL come only with the long reply
    QString dns;
    QString serverUrl;
};

// The search request to every terminal: A5 00000000 02 0000 CRC.
QByteArray SearchRequest();

enum class DatagramKind { Ignored, SearchReply, SetAcknowledgement };
DatagramKind ClassifyDatagram(const QByteArray &datagram);

// A search reply; nothing for another command or a datagram too short or too long to be one.
std::optional<DiscoveredTerminal> ParseSearchReply(const QByteArray &datagram);

// What tells one acknowledgement from another: its first 11 bytes as hexadecimal text.
QString AcknowledgementKey(const QByteArray &datagram);

// The terminal modes a setting may ask for.
enum class SetMode : quint8 { Server = 0, Client = 1, ClientDdns = 2 };

// A new network setting for the terminal with the MAC address; the user name and password are
// the terminal's own (at most 12 bytes each) and leave only in the datagram.
struct NetworkSetting {
    QString userName;
    QString password;
    QString mac;
    QString machineNo;
    QString ip, mask, gateway, serverIp;
    QString port;
    SetMode mode = SetMode::Server;
    QString dns; // empty: no DNS server and no URL
    QString serverUrl;
};

// Which field of a setting is wrong.
enum class SettingFault { None, UserName, Password, Mac, MachineNo, Ip, Mask, Gateway, ServerIp, Port, Dns, ServerUrl };

// The setting datagram (67 bytes, or 171 with a DNS server); nothing and the first wrong field
// when any field is out of range, so that nothing half-checked is sent.
std::optional<QByteArray> BuildNetworkSetting(const NetworkSetting &setting, SettingFault *fault = nullptr);

// Strict dotted IPv4: four decimal parts of 1-3 digits, each 0-255.
std::optional<std::array<quint8, 4>> ParseIpv4(const QString &text);
// Six two-digit hexadecimal numbers joined by "-" (or ":").
std::optional<std::array<quint8, 6>> ParseMac(const QString &text);

} // namespace terminals::discovery

Q_DECLARE_METATYPE(terminals::discovery::DiscoveredTerminal)
