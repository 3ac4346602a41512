#pragma once

#include "core/database/TerminalKinds.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace terminals {

// The terminal being talked to. Every terminal operation fills it (from a terminal-list row or a
// `FingerClient` row) before connecting.
struct TMachineInfo {
    int ClientNumber = 0;
    std::int64_t MachineNo = 0; // gives the four id bytes of every frame
    QString ClientName;
    std::optional<core::LinkMode> LinkMode = core::LinkMode::Tcp; // nothing: a stored code not known here
    QString Address;  // IP address or host; COM port number on serial links
    bool Connected = false;
    QString Model;       // cached model name
    QString FirmwareVer; // first 8 characters of parameter page 1
    bool ExtraUserBytes = false;
    std::optional<core::DeviceType> DeviceType = core::DeviceType::Fingerprint; // nothing: not known here
    QString CommPwd; // communication password in clear (never logged)
    int CommPort = core::FaceTcpPort;
};

// The six counters of a terminal, plus firmware and serial texts of face terminals.
struct TCountInfo {
    int UserCount = 0;
    int FingerCount = 0;
    int PwdCount = 0;
    int CardCount = 0;
    int RecordCount = 0;
    int NewRecordCount = 0;
    QString FirmwareVer;
    QString SerialNo;
};

} // namespace terminals
