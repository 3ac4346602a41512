#pragma once

#include "terminals/commands/CommandContext.h"
#include "terminals/protocol/NetworkCodec.h"
#include "terminals/protocol/WirelessCodec.h"

namespace terminals {

// The terminal's network settings. Every reply needs the reply command and return code 0. The
// callers report failures (a failed ReadNetInfo or ReadDDNS shows Msg123 on the user-interface
// thread).
bool ReadNetInfo(const CommandContext &ctx, QByteArray &netParams);        // 0x3A into the record
bool WriteNetInfo(const CommandContext &ctx, const QByteArray &netParams); // 0x3B
// The IP address, gateway and mask of a record about to be written, as texts: each must be a
// valid IPv4 address; false names nothing is sent.
bool NetAddressesValid(const QString &ip, const QString &mask, const QString &gateway);

bool ReadDDNS(const CommandContext &ctx, TDDNS &ddns);        // 0x0A; both texts cleared first
// 0x0B; false without sending when the DNS address is not four parts of 0-255.
bool WriteDDNS(const CommandContext &ctx, const TDDNS &ddns);

bool ReadWifiInfo(const CommandContext &ctx, WifiSettings &wifi);        // 0x6E
bool WriteWifiInfo(const CommandContext &ctx, const WifiSettings &wifi); // 0x6F

bool ReadMobileNet(const CommandContext &ctx, QByteArray &record);        // 0x16, layout by length
bool WriteMobileNet(const CommandContext &ctx, const QByteArray &record); // 0x17, layout of the record

bool ReadMachineMac(const CommandContext &ctx, QString &mac); // 0x6A as "00-1a-2b-3c-4d-5e"

} // namespace terminals
