/*
 * Declares as constants each Att.ini entry that core reads or writes, with its section, key and
 * default, grouped by section, plus the update client's entries in UpdateClient.ini. Reads and
 * writes go through each entry's read and write members. LoadSettings copies most of them into
 * TBaseSet or its result, and TBaseSet's initialisers take these defaults, so changing a default
 * affects both a missing key and a fresh TBaseSet.
 */
#pragma once

#include "core/settings/Setting.h"
#include "core/settings/SettingsKeys.h"

#include <array>

// The keys of Att.ini that core reads at start-up, with their types and defaults. The pages that
// change them (personnel's settings pages, the wizard) write through the same entries.
namespace core::CoreSettings {

using namespace SettingsKeys;

// [System]
inline constexpr StringSetting Style{System, "Style", "Blue"};
// LoadSettings treats only 1 as checked; SaveMinClose writes 1 or 0.
inline constexpr IntSetting MinClose{System, "MinClose", 0};
// An empty value, a missing key included, makes LoadSettings take the first-run path with the
// installer's language and the setup wizard.
inline constexpr StringSetting FirstTime{System, "firstTime", ""};
inline constexpr StringSetting RegPath{System, "RegPath", DefaultRegPath};
// A value that IsLanguageName rejects counts as missing and falls back to this default.
inline constexpr StringSetting Language{System, "Language", DefaultLanguage};
inline constexpr StringSetting DataBackDate{System, "DataBackDate", ""};
inline constexpr BoolSetting AutoBackupDB{System, "AutoBackupDB", true};
inline constexpr BoolSetting Enable1N{System, "Enable1N", true};
inline constexpr StringSetting DBConnection{System, "DBConnection", ""};
// LoadSettings writes this back whenever the value read equals -1, so a missing key gets stored;
// DelayTime is handled the same way.
inline constexpr IntSetting Timezone{System, "Timezone", -1};
// ReadSysCodePage accepts only 950 and treats any other value as 936.
inline constexpr IntSetting SysCodePage{System, "SysCodePage", 936};
inline constexpr StringSetting LastRunTime{System, "LastRunTime", ""};
// Given to a new operator, a reset operator and the shipped "admin"; an empty value counts as missing.
inline constexpr StringSetting InitialPassword{System, "InitialPassword", "407316"};

// [CommSetting]
inline constexpr BoolSetting AutoDisconnect{CommSetting, "AutoDisconnect", true};
inline constexpr IntSetting COM_RespTimeout{CommSetting, "COM_RespTimeout", 3};
inline constexpr IntSetting NET_RespTimeout{CommSetting, "NET_RespTimeout", 5};
inline constexpr IntSetting RS485DelayTime{CommSetting, "RS485DelayTime", 250};
inline constexpr IntSetting DelayTime{CommSetting, "DelayTime", 20};
inline constexpr BoolSetting EnableLog{CommSetting, "EnableLog", false};
// Both ports go through readPort: a value outside 1 to 65535 is logged to err.log and replaced by
// the default.
inline constexpr IntSetting NETPort{CommSetting, "NETPort", 5010};
inline constexpr IntSetting FACENETPort{CommSetting, "FACENETPort", 33302};
inline constexpr IntSetting ServerMaxConnections{CommSetting, "ServerMaxConnections", 500};
inline constexpr IntSetting TrafficLogLimitMB{CommSetting, "TrafficLogLimitMB", 100};
inline constexpr std::array<StringSetting, 5> DownloadTimes{{
    {CommSetting, "DownloadTime1", ""},
    {CommSetting, "DownloadTime2", ""},
    {CommSetting, "DownloadTime3", ""},
    {CommSetting, "DownloadTime4", ""},
    {CommSetting, "DownloadTime5", ""},
}};
inline constexpr StringSetting FormatTime{CommSetting, "FormatTime", ""};
// LoadSettings keeps the folder only if it exists, with one trailing slash, and turns EnableExport
// off when it ends up empty.
inline constexpr StringSetting ExportPath{CommSetting, "ExportPath", ""};
inline constexpr BoolSetting EnableExport{CommSetting, "EnableExport", false};
inline constexpr BoolSetting EnableStatus{CommSetting, "EnableStatus", false};
inline constexpr BoolSetting EnableSensorID{CommSetting, "EnableSensorID", false};
inline constexpr IntSetting LenNumber{CommSetting, "LenNumber", 0};
inline constexpr IntSetting LenStatus{CommSetting, "LenStatus", 0};
inline constexpr IntSetting LenSensorID{CommSetting, "LenSensorID", 0};
inline constexpr IntSetting SpaceCharIndex{CommSetting, "SpaceCharIndex", 1};
// Raised to 1 when lower; LoadSettings multiplies it by 1000 for the polling interval in
// milliseconds.
inline constexpr IntSetting RealTimeSecond{CommSetting, "RealTimeSecond", 5};
inline constexpr StringSetting NtpServer{CommSetting, "ntpServer", DefaultNtpServer};
inline constexpr IntSetting ExportOrder{CommSetting, "ExportOrder", 0};

// [FormSetting]
inline constexpr StringSetting LogonUser{FormSetting, "LogonUser", "ADMIN"};
inline constexpr BoolSetting ViewTenFinger{FormSetting, "ViewTenFinger", true};

// UpdateClient.ini, the update client's file beside the program.
inline constexpr StringSetting UpdateVersion{"CurrentVer", "Version", "1.0.0.0"};
inline constexpr StringSetting UpdateVerNumber{"CurrentVer", "VerNumber", "0"};
inline constexpr StringSetting UpdateServerUrl{"Server", "URL", ""};
inline constexpr StringSetting UpdateNeverPrompt{"Server", "NeverPrompt", "2"}; // "1" or "2"
inline constexpr IntSetting UpdatePromptDate{"Server", "PromptDate", 20000101};  // yyyyMMdd

} // namespace core::CoreSettings
