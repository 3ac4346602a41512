#pragma once

#include <QtGlobal>

// Request command codes of the terminal protocol. The reply command is always the request + 0x80.
// The comment gives the request's data length ("var." when it follows the content).
namespace terminals::cmd {

constexpr quint8 kReplyFlag = 0x80;

constexpr quint8 Login = 0x04;               // 24: user name and communication password
constexpr quint8 ReadDdns = 0x0A;            // 0
constexpr quint8 WriteDdns = 0x0B;           // 104
constexpr quint8 QueryRecordCount = 0x0D;    // 13: user id, time range
constexpr quint8 QueryRecords = 0x0E;        // 17: user id, time range, offset, count
constexpr quint8 FirmwareBlock = 0x10;       // 16 + block
constexpr quint8 FirmwareStatus = 0x11;      // 0
constexpr quint8 ReadMobileNetwork = 0x16;   // 0
constexpr quint8 WriteMobileNetwork = 0x17;  // var.
constexpr quint8 ReadManagementCards = 0x1C; // 0
constexpr quint8 WriteManagementCards = 0x1D; // 13
constexpr quint8 ReadStatusSwitch = 0x20;    // 1
constexpr quint8 WriteStatusSwitch = 0x21;   // 30
constexpr quint8 ReadUsers = 0x22;           // 2
constexpr quint8 WriteUsers = 0x23;          // var.
constexpr quint8 ReadInfoPage = 0x24;        // 0: serial number
constexpr quint8 PhotoInfo = 0x2A;           // 0
constexpr quint8 PhotoList = 0x2B;           // 2
constexpr quint8 ReadPhoto = 0x2C;           // 10
constexpr quint8 DeletePhotos = 0x2D;        // 9
constexpr quint8 Restart = 0x2E;             // 1
constexpr quint8 StatusPoll = 0x2F;          // 0
constexpr quint8 ReadParamPage1 = 0x30;      // 0: bytes 0-7 are the firmware text
constexpr quint8 WriteParamPage1 = 0x31;     // 10
constexpr quint8 ReadParamPage2 = 0x32;      // 0
constexpr quint8 WriteParamPage2 = 0x33;     // 15
constexpr quint8 ReadParamPage3 = 0x34;      // 0
constexpr quint8 WriteParamPage3 = 0x35;     // 15
constexpr quint8 Greeting = 0x38;            // 0: greeting and id probe
constexpr quint8 SetClock = 0x39;            // 6
constexpr quint8 ReadNetwork = 0x3A;         // 0
constexpr quint8 WriteNetwork = 0x3B;        // 27
constexpr quint8 ReadCounts = 0x3C;          // 0: six counters; first frame of every handshake
constexpr quint8 ClearAdministrators = 0x3D; // 0
constexpr quint8 ReadRecords = 0x40;         // 2: mode, count
constexpr quint8 ReadTemplate = 0x44;        // 6
constexpr quint8 WriteTemplate = 0x45;       // 6 + template
constexpr quint8 ReadMachineNo = 0x46;       // 0 (models with feature 14)
constexpr quint8 WriteMachineNo = 0x47;      // 4 (models with feature 14)
constexpr quint8 ReadModel = 0x48;           // 0
constexpr quint8 DeleteUser = 0x4C;          // 6
constexpr quint8 ClearRecords = 0x4E;        // 4: clear new-record marks, or delete all records
constexpr quint8 Initialise = 0x4F;          // 0
constexpr quint8 WriteAccessZone = 0x51;     // 29
constexpr quint8 WriteAccessGroup = 0x53;    // 5
constexpr quint8 WriteBell = 0x55;           // 4
constexpr quint8 ReadMessage = 0x56;         // 1
constexpr quint8 WriteMessage = 0x57;        // 59 or 107
constexpr quint8 ReadMessageList = 0x58;     // 0 or 1
constexpr quint8 DeleteMessage = 0x59;       // 1
constexpr quint8 Enrol = 0x5C;               // 7
constexpr quint8 OpenDoor = 0x5E;            // 0
constexpr quint8 ReadStatusSwitchEx = 0x68;  // 1
constexpr quint8 WriteStatusSwitchEx = 0x69; // 41
constexpr quint8 ReadMac = 0x6A;             // 0
constexpr quint8 ReadWifi = 0x6E;            // 1
constexpr quint8 WriteWifi = 0x6F;           // 129
constexpr quint8 WriteStatusNames = 0x71;    // var.
constexpr quint8 ReadLongUsers = 0x72;       // 2
constexpr quint8 WriteLongUsers = 0x73;      // var.
constexpr quint8 ReadMachineNoAlt = 0x74;    // 0 (models without feature 14)
constexpr quint8 WriteMachineNoAlt = 0x75;   // 4 (models without feature 14)
constexpr quint8 ReadCard = 0x79;            // 0: USB card reader, read back over the drive link
constexpr quint8 ReadExtendedPage = 0x7A;    // 0
constexpr quint8 WriteExtendedPage = 0x7B;   // 320

// Frames a terminal sends on its own.
constexpr quint8 KeepAlive = 0x7F;       // request layout; answered with KeepAliveAnswer
constexpr quint8 KeepAliveAnswer = 0xFF; // reply layout, no data
constexpr quint8 PushedRecord = 0xDF;    // reply layout, one 14-byte record
constexpr quint8 StatusReport = 0xAF;    // reply layout; also the reply to StatusPoll
constexpr quint8 GreetingReply = 0xB8;   // reply layout; binds a server connection

// Record download modes of ReadRecords (and the batched user reads).
namespace mode {
constexpr quint8 Next = 0;
constexpr quint8 FirstOfAll = 1;
constexpr quint8 FirstOfNew = 2;
constexpr quint8 Repeat = 16;
} // namespace mode

} // namespace terminals::cmd
