/*
 * Gathers every setting entry of the core, personnel, terminal and attendance tables, with its
 * default, into one list, then checks that any entries sharing a section and key, compared without
 * case, carry equal defaults. String defaults are turned into QString from Latin-1, while int and
 * bool defaults go into the variant as they are. Entries are checked in the order they are added,
 * each against the last one seen under its name.
 */
#include "attendance/settings/AttendanceSettings.h"
#include "core/settings/CoreSettings.h"
#include "personnel/settings/PersonnelSettings.h"
#include "terminals/settings/TerminalSettings.h"
#include "support/QtPrinters.h"

#include <QMap>
#include <gtest/gtest.h>
#include <variant>
#include <vector>

using namespace core;

namespace {

// Two entries for one key, in one table or in two subsystems' tables, with different defaults
// would bring back the double default the tables exist to remove.
TEST(SettingTables, NoKeyHasTwoDifferentDefaults)
{
    using Default = std::variant<QString, int, bool>;
    struct Entry { const char *section; const char *key; Default value; };
    namespace S = CoreSettings;
    std::vector<Entry> entries;
    // The if constexpr branch picks the conversion by the setting's type, so each table's default
    // lands in its own alternative of the variant.
    auto add = [&](const auto &s) {
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, StringSetting>)
            entries.push_back({s.section, s.key, QString::fromLatin1(s.defaultValue)});
        else
            entries.push_back({s.section, s.key, s.defaultValue});
    };
    add(S::Style); add(S::MinClose); add(S::FirstTime); add(S::RegPath); add(S::Language);
    add(S::DataBackDate); add(S::AutoBackupDB); add(S::Enable1N); add(S::DBConnection); add(S::Timezone);
    add(S::SysCodePage); add(S::LastRunTime); add(S::InitialPassword); add(S::AutoDisconnect);
    add(S::COM_RespTimeout); add(S::NET_RespTimeout); add(S::RS485DelayTime); add(S::DelayTime);
    add(S::EnableLog); add(S::NETPort); add(S::FACENETPort); add(S::ServerMaxConnections);
    add(S::TrafficLogLimitMB); add(S::FormatTime); add(S::ExportPath); add(S::EnableExport);
    add(S::EnableStatus); add(S::EnableSensorID); add(S::LenNumber); add(S::LenStatus); add(S::LenSensorID);
    add(S::SpaceCharIndex); add(S::RealTimeSecond); add(S::NtpServer); add(S::ExportOrder);
    add(S::LogonUser); add(S::ViewTenFinger);
    // DownloadTimes is a list of string settings, each added on its own.
    for (const StringSetting &s : S::DownloadTimes)
        add(s);
    add(S::UpdateVersion); add(S::UpdateVerNumber); add(S::UpdateServerUrl); add(S::UpdateNeverPrompt);
    add(S::UpdatePromptDate);
    namespace P = personnel::PersonnelSettings;
    add(P::CardKey); add(P::QRKey); add(P::TerminalPassword); add(P::Reader); add(P::Scramble);
    namespace T = terminals::TerminalSettings;
    add(T::DefaultCommPwd); add(T::UsbCsvMaxMB); add(T::FirmwareTimeout);
    namespace A = attendance::AttendanceSettings;
    add(A::ExportFormatIndex); add(A::ExportFieldsValue); add(A::ExportDateTimeFormat); add(A::ExportUserIdLength);
    add(A::ExportSeparatorIndex); add(A::ExportSeparatorLength);

    QMap<QString, Default> seen;
    for (const Entry &e : entries) {
        // Section and key are lowercased, so "Style" and "style" count as one name.
        const QString name = QString::fromLatin1(e.section).toLower() + QLatin1Char('/') + QString::fromLatin1(e.key).toLower();
        const auto it = seen.constFind(name);
        if (it != seen.cend()) {
            // Variants compare equal only with the same alternative and value, so an int default
            // and a bool default for one key fail even at the same number.
            EXPECT_EQ(*it, e.value) << name.toStdString();
        }
        // insert replaces the stored default, so a third entry under a name is compared with the
        // second.
        seen.insert(name, e.value);
    }
}

} // namespace
