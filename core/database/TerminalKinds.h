#pragma once

#include <optional>

// How a terminal is reached and what kind of terminal it is, as FingerClient stores them.
namespace core {

// FingerClient.LinkMode
enum class LinkMode {
    UsbSerial = 0,  // USB virtual serial port, found by scanning the serial ports
    Tcp = 1,        // the program connects to the terminal
    Serial = 2,     // RS-232 / RS-485 line on a COM number
    UsbDrive = 3,   // USB device seen as a CD-ROM drive, SCSI pass-through
    ServerPeer = 4, // the terminal connects to the program's server (client mode)
};

// FingerClient.DeviceType
enum class DeviceType {
    Fingerprint = 0, // fingerprint, card or iris terminal speaking the terminal protocol
    Face = 1,        // face terminal, reached through the face-terminal server
};

// TCP ports the two kinds listen on (FingerClient.CommPort).
inline constexpr int FingerprintTcpPort = 5010;
inline constexpr int FaceTcpPort = 33302;

// A stored code this program does not know gives nothing: the caller decides what that means
// (no link can be made; neither kind's rules apply).
constexpr std::optional<LinkMode> LinkModeFromStored(int code)
{
    switch (code) {
    case int(LinkMode::UsbSerial):
    case int(LinkMode::Tcp):
    case int(LinkMode::Serial):
    case int(LinkMode::UsbDrive):
    case int(LinkMode::ServerPeer):
        return LinkMode(code);
    default:
        return std::nullopt;
    }
}

constexpr std::optional<DeviceType> DeviceTypeFromStored(int code)
{
    switch (code) {
    case int(DeviceType::Fingerprint):
    case int(DeviceType::Face):
        return DeviceType(code);
    default:
        return std::nullopt;
    }
}

constexpr int ToStored(LinkMode mode)
{
    return int(mode);
}

constexpr int ToStored(DeviceType type)
{
    return int(type);
}

} // namespace core
