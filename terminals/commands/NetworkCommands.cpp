/*
 * Reads and writes the terminal's network record, dynamic DNS, Wi-Fi, mobile network and MAC
 * address, each as one SendCommand exchange. The protocol codecs convert each reply's data. A read
 * fails when the reply is not accepted or holds fewer data bytes than that read requires.
 */
#include "terminals/commands/NetworkCommands.h"

#include "terminals/protocol/CommandCodes.h"

namespace terminals {

namespace {

std::optional<QByteArray> readData(const CommandContext &ctx, quint8 command, int size, const QByteArray &data = {})
{
    const CommandReply r = SendCommand(ctx, command, data);
    if (!r.accepted || r.data().size() < size)
        return std::nullopt;
    return r.data();
}

} // namespace

bool ReadNetInfo(const CommandContext &ctx, QByteArray &netParams)
{
    const auto data = readData(ctx, cmd::ReadNetwork, kNetParamsSize);
    if (!data)
        return false;
    netParams = NetParamsFromWire(*data);
    return true;
}

bool WriteNetInfo(const CommandContext &ctx, const QByteArray &netParams)
{
    return SendCommand(ctx, cmd::WriteNetwork, NetParamsToWire(netParams)).accepted;
}

bool NetAddressesValid(const QString &ip, const QString &mask, const QString &gateway)
{
    // This only checks that each text parses, so unlike ValidTerminalAddress it accepts
    // 255.255.255.255.
    return ParseIpv4(ip) && ParseIpv4(mask) && ParseIpv4(gateway);
}

bool ReadDDNS(const CommandContext &ctx, TDDNS &ddns)
{
    // ddns is reset first, so a failed read leaves an empty record rather than the caller's old
    // one.
    ddns = TDDNS{};
    const auto data = readData(ctx, cmd::ReadDdns, 4);
    if (!data)
        return false;
    ddns = DecodeDdns(*data);
    return true;
}

bool WriteDDNS(const CommandContext &ctx, const TDDNS &ddns)
{
    const auto data = EncodeDdns(ddns);
    // When EncodeDdns yields nothing, no request is sent and the write fails.
    return data && SendCommand(ctx, cmd::WriteDdns, *data).accepted;
}

bool ReadWifiInfo(const CommandContext &ctx, WifiSettings &wifi)
{
    // The Wi-Fi read sends request data of its own, taken from WifiReadRequest, and accepts a
    // reply of any length.
    const auto data = readData(ctx, cmd::ReadWifi, 0, WifiReadRequest());
    if (!data)
        return false;
    wifi = DecodeWifi(*data);
    return true;
}

bool WriteWifiInfo(const CommandContext &ctx, const WifiSettings &wifi)
{
    return SendCommand(ctx, cmd::WriteWifi, EncodeWifi(wifi)).accepted;
}

bool ReadMobileNet(const CommandContext &ctx, QByteArray &record)
{
    const auto data = readData(ctx, cmd::ReadMobileNetwork, 0);
    if (!data)
        return false;
    record = MobileRecordFromWire(*data);
    return true;
}

bool WriteMobileNet(const CommandContext &ctx, const QByteArray &record)
{
    return SendCommand(ctx, cmd::WriteMobileNetwork, MobileRecordToWire(record)).accepted;
}

bool ReadMachineMac(const CommandContext &ctx, QString &mac)
{
    const auto data = readData(ctx, cmd::ReadMac, 6);
    if (!data)
        return false;
    mac = MacText(*data);
    return true;
}

} // namespace terminals
