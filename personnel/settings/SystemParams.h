#pragma once

#include "core/settings/BaseSet.h"

#include <QString>
#include <array>
#include <optional>

namespace platform {
class IniFile;
}

// The system-parameter page's settings as values: what the page shows for the stored settings,
// and the two apply steps, which check every field before anything is written.
namespace personnel {

// The RS-485 delay list "200", "250" ... "500": the item of a stored value (225 shows 200),
// -1 below 200 or from 550 up.
int Rs485DelayIndex(int milliseconds);
int Rs485DelayOfIndex(int index);
inline constexpr int kRs485DelayItems = 7;

// A port edit: empty gives the default; 1-65535 is taken; anything else is refused.
std::optional<int> ParsePortText(const QString &text, int defaultPort);

// A download time as typed in its "HH:mm" mask: a blank mask is "", "7:5" is "07:05"; a text that
// is not a time of day is refused.
std::optional<QString> NormaliseDownloadTime(const QString &text);

// The export folder as stored: "/" separators and one trailing "/".
QString ExportFolderText(const QString &chosen);

// The communication group as the page holds it.
struct CommParamsInput {
    int comDelayIndex = 0;  // C_ComDelay: seconds - 1
    int netDelayIndex = 0;  // C_NetDelay: seconds - 1
    int rs485Index = -1;    // C_485Delay; -1 keeps the stored delay
    QString port;           // C_Port
    QString facePort;       // edt12
    bool timezoneOn = false; // CB_timezone
};

enum class CommField { None, Port, FacePort };

struct CommApplyResult {
    CommField refused = CommField::None; // a field that is not valid: nothing was written
    bool portChanged = false;
    int timezoneOn = 0;
    bool saved = true; // false: the settings file could not be written (the values apply in memory)
};

// Checks the group, then writes [CommSetting] COM_RespTimeout, NET_RespTimeout, RS485DelayTime,
// NETPort, FaceNETPort and [System] Timezone, and updates baseSet.
CommApplyResult ApplyCommParams(platform::IniFile &ini, core::TBaseSet &baseSet, const CommParamsInput &input);

// The download and export group as the page holds it.
struct DownloadParamsInput {
    std::array<QString, 5> times; // E_Alarm1 ... E_Alarm5
    bool enableExport = false;
    QString exportPath;
    int lenNumber = 0;
    QString formatTime;
    bool enableStatus = false;
    int lenStatus = 0;
    bool enableSensorId = false;
    int lenSensorId = 0;
    int separatorIndex = 0;
};

enum class DownloadRefusal { None, NoPath, BadTime };

struct DownloadApplyResult {
    DownloadRefusal refused = DownloadRefusal::None;
    int badTime = -1; // the index of the time refused
    bool saved = true; // false: the settings file could not be written (the values apply in memory)
};

// Checks the group, then writes [CommSetting] DownloadTime1-5, EnableExport, EnableStatus,
// EnableSensorID, ExportPath, FormatTime, LenNumber, LenStatus, LenSensorID, SpaceCharIndex and
// updates baseSet. ExportOrder is left alone.
DownloadApplyResult ApplyDownloadParams(platform::IniFile &ini, core::TBaseSet &baseSet, const DownloadParamsInput &input);

// [System] Timezone: 1 or more turns per-terminal time zones on.
int ReadTimezoneOn(const platform::IniFile &ini);

} // namespace personnel
