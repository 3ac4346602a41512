// The record export's line, header, date patterns, file names and [ExportSetting].

#include "attendance/records/RecordExport.h"
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace attendance;

namespace {

// Items 5 and 7 stay empty; the name holds a comma and a question mark, which the lines below
// carry through unquoted.
ExportRow row(const QString &userId, const QString &userCode = QString())
{
    ExportRow r;
    r[0] = userId;
    r[1] = userCode;
    r[2] = QStringLiteral("Li, Ming?");
    r[3] = QStringLiteral("2026-03-04 05:06:07");
    r[4] = QStringLiteral("3");
    r[6] = QStringLiteral("I");
    r[8] = QStringLiteral("Sales");
    r[9] = QStringLiteral("Clerk");
    return r;
}

// Text-format settings; separator index 0 with count 1 is the single comma the first case shows.
ExportSettings text(int fields, const QString &width = QStringLiteral("0"), int separator = 0,
                    const QString &count = QStringLiteral("1"))
{
    ExportSettings s;
    s.fieldsValue = fields;
    s.userIdLength = width;
    s.separatorIndex = separator;
    s.separatorLength = count;
    return s;
}

} // namespace

TEST(ExportLineBuilder, FieldsWidthsAndSeparators)
{
    struct Case {
        const char *name;
        ExportRow row;
        ExportSettings settings;
        QString expected;
    };
    // 89 = 1 | 8 | 16 | 64 picks items 0, 3, 4 and 6. A width pads the id with zeros or keeps its
    // last digits, but adds nine zeros at most, so width 20 gives 13 characters; an empty
    // personnel number is replaced by the padded id. Separator index 5 is a tab, 6 a space and 2
    // an underscore, each repeated count times, and a count of 0 or an empty count writes none.
    const std::vector<Case> cases = {
        {"designed fields", row("4821"), text(89), "4821,2026-03-04 05:06:07,3,I"},
        {"width 8 pads", row("4821"), text(1, "8"), "00004821"},
        {"width 2 keeps the end", row("4821"), text(1, "2"), "21"},
        {"width 20 adds nine zeros at most", row("4821"), text(1, "20"), "0000000004821"},
        {"empty width leaves it", row("4821"), text(1, ""), "4821"},
        {"personnel number first, empty: the padded id", row("4821"), text(2 | 4, "6"), "004821,Li, Ming?"},
        {"personnel number after the id is not padded", row("4821", "77"), text(1 | 2, "6"), "004821,77"},
        {"tab twice", row("1"), text(1 | 16, "0", 5, "2"), "1\t\t3"},
        {"space", row("1"), text(1 | 16, "0", 6, "1"), "1 3"},
        {"count 0: no separator", row("1"), text(1 | 16 | 64, "0", 1, "0"), "13I"},
        {"empty count: no separator", row("1"), text(1 | 16, "0", 1, ""), "13"},
        {"department and duty", row("1"), text(256 | 512, "0", 2, "3"), "Sales___Clerk"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExportLineBuilder(c.settings).line(c.row), c.expected) << c.name;

    // In CSV the chosen tab, three times, gives way to one comma.
    ExportSettings csv = text(1 | 16, "0", 5, "3");
    csv.formatIndex = ExportCsv;
    EXPECT_EQ(ExportLineBuilder(csv).line(row("1")), "1,3");
}

TEST(ExportLineBuilder, DatePatterns)
{
    // mm is the month after the year and the minute after the hour, nn is minutes too, and a
    // single letter drops the leading zero.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"yyyy-mm-dd hh:mm:ss", "2026-03-04 05:06:07"},
        {"yyyy-m-d hh:mm:ss", "2026-3-4 05:06:07"},
        {"yy-mm-dd hh:mm:ss", "26-03-04 05:06:07"},
        {"yyyymmddhhmmss", "20260304050607"},
        {"yyyy/mm/dd hh:nn", "2026/03/04 05:06"},
        {"d.m.yyyy h:n:s", "4.3.2026 5:6:7"},
    };
    for (const auto &[pattern, expected] : cases) {
        ExportSettings s = text(8);
        s.dateTimeFormat = QString::fromUtf8(pattern);
        EXPECT_EQ(ExportLineBuilder(s).line(row("1")), QString::fromUtf8(expected)) << pattern;
    }
}

// The stored layout's pattern takes the stored text as it is; the formatter, given the same layout
// spelled otherwise ("nn" for minutes), must write the same line for every time a row may hold.
TEST(ExportLineBuilder, TheStoredPatternWritesWhatTheFormatterWrites)
{
    ExportSettings stored = text(1 | 8);
    ExportSettings formatted = stored;
    formatted.dateTimeFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss");
    // The list takes in February 30, an ISO T, blanks around the text, an empty text, a date alone
    // and a time alone.
    for (const char *time : {"2026-03-04 05:06:07", "1999-12-31 23:59:59", "2024-02-29 00:00:00", "2024-02-30 08:00:00",
                             "2024-05-01T08:00", "2024-05-01", " 2024-05-01 08:00:00 ", "", "08:00:00"}) {
        ExportRow r = row("1");
        r[3] = QString::fromUtf8(time);
        EXPECT_EQ(ExportLineBuilder(stored).line(r), ExportLineBuilder(formatted).line(r)) << time;
    }
    ExportRow r = row("1");
    r[3] = QStringLiteral("2024-05-01T08:00");
    // The stored pattern writes the T form out in full, seconds included.
    EXPECT_EQ(ExportLineBuilder(stored).line(r), "1,2024-05-01 08:00:00");
}

TEST(BuildExportHeader, CsvJoinsTheChosenItemsWithCommas)
{
    const QStringList items = {"考勤号", "人员编号", "姓名", "日期/时间", "机器号", "机器名称", "状态", "状态名称",
                               "部门", "职务", "工作码"};
    ExportSettings s = text(256 | 512);
    s.formatIndex = ExportCsv;
    EXPECT_EQ(BuildExportHeader(items, s), QStringLiteral("部门,职务"));
    s.formatIndex = ExportText;
    // The text header joins with a tab although these settings' separator index is 0, the comma.
    EXPECT_EQ(BuildExportHeader(items, s), QStringLiteral("部门\t职务"));
}

TEST(ExportFileName, TheFormatsExtensionIsForced)
{
    // The format's extension replaces any other and fixes its case; a dot in a directory name is
    // left alone, and xls becomes xlsx.
    EXPECT_EQ(withExportExtension("/t/records.TXT", ExportText), "/t/records.txt");
    EXPECT_EQ(withExportExtension("/t/records.dat", ExportText), "/t/records.txt");
    EXPECT_EQ(withExportExtension("/t/records", ExportCsv), "/t/records.csv");
    EXPECT_EQ(withExportExtension("/t/a.b/records.xls", ExportWorkbook), "/t/a.b/records.xlsx");
    EXPECT_EQ(withExportExtension("/t/records.xlsx", ExportWorkbook), "/t/records.xlsx");
}

TEST(ExportSettingsFile, DefaultsRoundTripAnd45BecomesOnly89)
{
    QTemporaryDir dir;
    platform::IniFile ini(dir.filePath("Att.ini"));
    // A file with no [ExportSetting] section loads these defaults.
    ExportSettings loaded = LoadExportSettings(ini);
    EXPECT_EQ(loaded.formatIndex, 0);
    EXPECT_EQ(loaded.fieldsValue, 89);
    EXPECT_EQ(loaded.dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    EXPECT_EQ(loaded.userIdLength, "0");
    EXPECT_EQ(loaded.separatorIndex, 0);
    EXPECT_EQ(loaded.separatorLength, "1");

    // Only a stored 45 loads as 89; its neighbours and a large value load unchanged.
    for (int stored : {45, 44, 46, 1024}) {
        ini.writeInteger("ExportSetting", "FieldsValue", stored);
        EXPECT_EQ(LoadExportSettings(ini).fieldsValue, stored == 45 ? 89 : stored) << stored;
    }

    ExportSettings s = text(3, "12", 4, "2");
    s.formatIndex = ExportWorkbook;
    s.dateTimeFormat = "yyyymmddhhmmss";
    // Saving then loading gives back every field.
    SaveExportSettings(ini, s);
    const ExportSettings back = LoadExportSettings(ini);
    EXPECT_EQ(back.formatIndex, 2);
    EXPECT_EQ(back.fieldsValue, 3);
    EXPECT_EQ(back.dateTimeFormat, "yyyymmddhhmmss");
    EXPECT_EQ(back.userIdLength, "12");
    EXPECT_EQ(back.separatorIndex, 4);
    EXPECT_EQ(back.separatorLength, "2");
}

TEST(ExportSettingsFile, NumbersOutOfRangeAreBroughtBack)
{
    QTemporaryDir dir;
    platform::IniFile ini(dir.filePath("Att.ini"));
    ini.writeString("ExportSetting", "FormatIndex", "7");
    ini.writeString("ExportSetting", "FieldsValue", "-3");
    ini.writeString("ExportSetting", "LengthUid", "x1");
    ini.writeString("ExportSetting", "SpaceCharIndex", "99");
    ini.writeString("ExportSetting", "LengthSpace", "42");
    // Each value is brought back into range: format 7 to 2, fields -3 to 0, a width that is not a
    // number to 0, separator index 99 to 6, and count 42 to 9.
    const ExportSettings s = LoadExportSettings(ini);
    EXPECT_EQ(s.formatIndex, 2);
    EXPECT_EQ(s.fieldsValue, 0);
    EXPECT_EQ(s.userIdLength, "0");
    EXPECT_EQ(s.separatorIndex, 6);
    EXPECT_EQ(s.separatorLength, "9");
}
