#pragma once

#include "core/settings/Setting.h"
#include "core/settings/SettingsKeys.h"

// The keys of Att.ini that attendance alone owns, with their types and defaults.
namespace attendance::AttendanceSettings {

using core::IntSetting;
using core::StringSetting;
using core::SettingsKeys::ExportSetting;

// [ExportSetting]: the record export dialog's choices (see ExportSettings).
inline constexpr IntSetting ExportFormatIndex{ExportSetting, "FormatIndex", 0};
// 45, the mask of older versions, stands for today's default field set.
inline constexpr IntSetting ExportFieldsValue{ExportSetting, "FieldsValue", 45};
inline constexpr StringSetting ExportDateTimeFormat{ExportSetting, "FormatDateTime", "yyyy-mm-dd hh:mm:ss"};
inline constexpr StringSetting ExportUserIdLength{ExportSetting, "LengthUid", "0"};
inline constexpr IntSetting ExportSeparatorIndex{ExportSetting, "SpaceCharIndex", 0};
inline constexpr StringSetting ExportSeparatorLength{ExportSetting, "LengthSpace", "1"};

} // namespace attendance::AttendanceSettings
