// The system-parameter page's values: what it shows for stored settings, what it refuses and what
// each apply writes to Att.ini.

#include "core/settings/BaseSet.h"
#include "personnel/settings/SystemParams.h"
#include "platform/IniFile.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace personnel;

// The cases show the delay rounded down to a 50 ms step from 200 ms: 225 gives index 0 and 549
// gives index 6, while anything under 200 or from 550 up gives -1.
TEST(SystemParams, TheRs485DelayShowsItsListItem)
{
    const struct {
        int ms;
        int index;
    } cases[] = {{200, 0}, {225, 0}, {250, 1}, {500, 6}, {549, 6}, {199, -1}, {550, -1}, {0, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(Rs485DelayIndex(c.ms), c.index) << c.ms;
    // A round trip maps 225 to index 0 and back to 200, so an in-between delay shows as the item
    // below it.
    EXPECT_EQ(Rs485DelayOfIndex(Rs485DelayIndex(225)), 200);
}

// ParsePortText returns the given default (5010 here) for an empty or blank field, and nullopt for
// 0, anything above 65535, stray letters or a sign.
TEST(SystemParams, PortsAreOneTo65535OrEmptyForTheDefault)
{
    const struct {
        QString text;
        std::optional<int> port;
    } cases[] = {{"", 5010},    {"  ", 5010},         {"1", 1},           {"65535", 65535}, {"0", std::nullopt},
                 {"65536", std::nullopt}, {"999999", std::nullopt}, {"12a", std::nullopt}, {"-5", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(ParsePortText(c.text, 5010), c.port) << c.text.toStdString();
}

// Single digits are zero-padded, so "7:5" is stored as "07:05". A field with no digits at all,
// blank or underscores, stores as empty, but a half-typed time such as "7:" or ":30" is refused,
// as are hours from 24 and minutes from 60.
TEST(SystemParams, DownloadTimesAreHoursAndMinutesOrEmpty)
{
    const struct {
        QString typed;
        std::optional<QString> stored;
    } cases[] = {
        {"7:5", "07:05"},  {"07:30", "07:30"}, {"23:59", "23:59"}, {"", ""},           {":", ""},
        {"  :  ", ""},     {"__:__", ""},      {"24:00", std::nullopt}, {"12:60", std::nullopt},
        {"7:", std::nullopt}, {":30", std::nullopt}, {"ab:cd", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormaliseDownloadTime(c.typed), c.stored) << c.typed.toStdString();
}

// Backslashes become forward slashes and exactly one slash ends the text. An empty folder stays
// empty rather than becoming a lone slash.
TEST(SystemParams, TheExportFolderKeepsOneTrailingSlash)
{
    EXPECT_EQ(ExportFolderText("/home/a/Text"), "/home/a/Text/");
    EXPECT_EQ(ExportFolderText("/home/a/Text/"), "/home/a/Text/");
    EXPECT_EQ(ExportFolderText("C:\\Export\\"), "C:/Export/");
    EXPECT_EQ(ExportFolderText(""), "");
}

// Each test gets its own temporary folder, so Att.ini starts absent and fileText returning ""
// means the apply wrote nothing.
class SystemParamsApply : public ::testing::Test {
protected:
    QString fileText() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString comm(const char *key) const { return ini.readString(QStringLiteral("CommSetting"), QLatin1String(key), QStringLiteral("<none>")); }

    // Members initialise in declaration order, so dir must stay above path and ini, which are
    // built from it.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Att.ini"));
    platform::IniFile ini{path};
    core::TBaseSet baseSet;
};

// The port field is left empty, so 5010 is written and portChanged is true against the stored
// 6000. Delay index 2 writes 3 and index 4 writes 5, and RS485 index 1 writes 250, matching the
// list tested above.
TEST_F(SystemParamsApply, CommunicationWritesEveryKeyAndEmptyPortsTakeTheirDefaults)
{
    baseSet.NETPort = 6000;
    CommParamsInput input;
    input.comDelayIndex = 2;
    input.netDelayIndex = 4;
    input.rs485Index = 1;
    input.timezoneOn = true;
    const CommApplyResult r = ApplyCommParams(ini, baseSet, input);
    EXPECT_EQ(r.refused, CommField::None);
    EXPECT_TRUE(r.portChanged);
    EXPECT_EQ(comm("COM_RespTimeout"), "3");
    EXPECT_EQ(comm("NET_RespTimeout"), "5");
    EXPECT_EQ(comm("RS485DelayTime"), "250");
    EXPECT_EQ(comm("NETPort"), "5010");
    EXPECT_EQ(comm("FACENETPort"), "33302"); // older files spell it FaceNETPort: keys match in any case
    EXPECT_EQ(ini.readInteger("System", "Timezone", -1), 1);
    EXPECT_EQ(baseSet.NETPort, 5010);
    EXPECT_EQ(baseSet.NET_RespTimeout, 5);
}

// 600 ms is off the list (Rs485DelayIndex gives -1 for it), so the value already in baseSet is
// written back unchanged. The port is set to the stored one, so portChanged stays false.
TEST_F(SystemParamsApply, AnRs485DelayOffTheListKeepsTheStoredOne)
{
    baseSet.RS485DelayTime = 600;
    CommParamsInput input;
    input.port = QString::number(baseSet.NETPort);
    const CommApplyResult r = ApplyCommParams(ini, baseSet, input);
    EXPECT_EQ(r.refused, CommField::None);
    EXPECT_FALSE(r.portChanged);
    EXPECT_EQ(comm("RS485DelayTime"), "600");
    EXPECT_EQ(baseSet.RS485DelayTime, 600);
}

TEST_F(SystemParamsApply, ABadPortWritesNothing)
{
    // In the first case the main port is out of range. In the second the main port is valid but
    // the face port is 0. Each case must be refused on its own field.
    for (const auto &[port, face, field] : {std::tuple{"999999", "", CommField::Port}, std::tuple{"5010", "0", CommField::FacePort}}) {
        CommParamsInput input;
        input.comDelayIndex = 4;
        input.port = QLatin1String(port);
        input.facePort = QLatin1String(face);
        EXPECT_EQ(ApplyCommParams(ini, baseSet, input).refused, field);
        // Both refusals happen before any key is written, so the file is still empty and the delay
        // index 4 never reaches baseSet.
        EXPECT_EQ(fileText(), "");
        EXPECT_EQ(baseSet.COM_RespTimeout, 3);
    }
}

// Refusals are checked in a fixed order. A bad time is reported first, then a missing export
// folder, and neither writes the file.
TEST_F(SystemParamsApply, DownloadSettingsAreCheckedBeforeAnythingIsWritten)
{
    DownloadParamsInput input;
    input.times = {"7:5", "", "25:00", "", ""};
    DownloadApplyResult r = ApplyDownloadParams(ini, baseSet, input);
    EXPECT_EQ(r.refused, DownloadRefusal::BadTime);
    // badTime is the zero-based slot in times, so "25:00" in the third slot gives 2.
    EXPECT_EQ(r.badTime, 2);
    EXPECT_EQ(fileText(), "");

    input.times = {"7:5", "", "", "18:00", ""};
    input.enableExport = true;
    r = ApplyDownloadParams(ini, baseSet, input);
    EXPECT_EQ(r.refused, DownloadRefusal::NoPath);
    EXPECT_EQ(fileText(), "");

    // ExportOrder is not part of the input, so a value already in the file must survive the apply.
    ini.writeInteger("CommSetting", "ExportOrder", 2);
    input.exportPath = "/srv/export";
    input.lenNumber = 8;
    input.formatTime = "yyyymmddhhmmss";
    input.enableStatus = true;
    input.lenStatus = 2;
    input.separatorIndex = 6;
    r = ApplyDownloadParams(ini, baseSet, input);
    EXPECT_EQ(r.refused, DownloadRefusal::None);
    EXPECT_EQ(comm("DownloadTime1"), "07:05");
    EXPECT_EQ(comm("DownloadTime2"), "");
    EXPECT_EQ(comm("DownloadTime4"), "18:00");
    EXPECT_EQ(comm("EnableExport"), "1");
    EXPECT_EQ(comm("EnableStatus"), "1");
    EXPECT_EQ(comm("EnableSensorID"), "0");
    // The folder is stored through the same trailing-slash rule as ExportFolderText.
    EXPECT_EQ(comm("ExportPath"), "/srv/export/");
    EXPECT_EQ(comm("FormatTime"), "yyyymmddhhmmss");
    EXPECT_EQ(comm("LenNumber"), "8");
    EXPECT_EQ(comm("LenStatus"), "2");
    EXPECT_EQ(comm("LenSensorID"), "0");
    EXPECT_EQ(comm("SpaceCharIndex"), "6");
    EXPECT_EQ(comm("ExportOrder"), "2");
    // baseSet is updated with the same normalised values, and its DownloadTime array is
    // zero-based.
    EXPECT_EQ(baseSet.DownloadTime[0], "07:05");
    EXPECT_EQ(baseSet.ExportPath, "/srv/export/");
}

} // namespace
