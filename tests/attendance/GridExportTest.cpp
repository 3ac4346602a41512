// Exporting an analysis grid: the forced extension, the columns as exported (the id as text, the
// absence texts of page 1), and the file read back by LibreOffice.

#include "attendance/reports/GridExport.h"
#include "attendance/engine/MemoryTables.h"
#include "platform/IniFile.h"
#include "support/OfficeReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace attendance;
using platform::FieldType;

namespace {

TEST(GridExport, TheIdColumnExportsTheIdTextAndCustomAbsenceTextsTheirColumn)
{
    const std::vector<GridColumn> grid = {{"Ucode", "工号", 60, true, FieldType::Text},
                                          {"Uid", "考勤号", 60, true, FieldType::Float},
                                          {"Uid", "again", 60, true, FieldType::Float},
                                          {"IsNowork", "旷工", 40, true, FieldType::Boolean}};
    const auto plain = exportColumns(grid, false);
    // The first column whose field is exactly "Uid" is redirected to its text twin UidS and typed
    // Text, so an id such as "00123" keeps its leading zeros.
    EXPECT_EQ(plain[1].field, QStringLiteral("UidS"));
    EXPECT_EQ(plain[1].type, FieldType::Text);
    // A second "Uid" column keeps the numeric field.
    EXPECT_EQ(plain[2].field, QStringLiteral("Uid")); // the first one only
    EXPECT_EQ(plain[3].field, QStringLiteral("IsNowork"));
    // With true, the boolean absence column becomes NoworkReport, the text column fillNoworkReport
    // writes.
    EXPECT_EQ(exportColumns(grid, true)[3].field, QStringLiteral("NoworkReport"));

    // A grid without a column showing exactly "Uid" is exported unchanged.
    const std::vector<GridColumn> noUid = {{"uid", "x", 60, true, FieldType::Float}, {"Uname", "y", 60, true, FieldType::Text}};
    // The match is case-sensitive: "uid" is not redirected.
    const auto same = exportColumns(noUid, false);
    EXPECT_EQ(same[0].field, QStringLiteral("uid"));
    EXPECT_EQ(same[1].field, QStringLiteral("Uname"));
}

TEST(GridExport, AbsenceTextsComeFromTheCustomizationSectionAndFillEveryRow)
{
    QTemporaryDir dir;
    platform::IniFile ini(dir.filePath(QStringLiteral("Att.ini")));
    // An ini file without Customization entries gives texts that are not custom.
    EXPECT_FALSE(AbsenceTexts::read(ini).custom());
    ini.writeString(QStringLiteral("Customization"), QStringLiteral("AbbsentTrue"), QStringLiteral("旷工"));
    ini.writeString(QStringLiteral("Customization"), QStringLiteral("AbbsentFalse"), QString());
    const AbsenceTexts texts = AbsenceTexts::read(ini);
    ASSERT_TRUE(texts.custom());

    attendance::TMemUClass table(QStringLiteral("MemUClass"));
    // The table's fields must be defined before rows are appended or read by name.
    attendance::defineMemUClass(table);
    attendance::TMemUClassRow absent;
    absent.IsNowork = true;
    attendance::TMemUClassRow present;
    table.append(absent);
    table.append(present);
    // Each row's NoworkReport gets the true or false text by its IsNowork; the present row gets
    // the empty AbbsentFalse.
    fillNoworkReport(table, texts);
    EXPECT_EQ(table.value(0, QStringLiteral("NoworkReport")).toString(), QStringLiteral("旷工"));
    EXPECT_EQ(table.value(1, QStringLiteral("NoworkReport")).toString(), QString());
    // Filling must leave the table's controls enabled afterwards.
    EXPECT_FALSE(table.controlsDisabled());
}

TEST(GridExport, TheWorkbookHoldsTheVisibleColumnsWithNativeTypes)
{
    // Skips the test where LibreOffice is not available to read the workbook back.
    PALVENORA_REQUIRE_TOOL(testsupport::officeAvailable(), "LibreOffice");
    attendance::TMemUClass table(QStringLiteral("MemUClass"));
    attendance::defineMemUClass(table);
    attendance::TMemUClassRow row;
    row.Uid = 123;
    row.UidS = QStringLiteral("00123");
    row.Uname = QStringLiteral("张三");
    row.IsNowork = true;
    table.append(row);
    // Udate is hidden, so the sheet gets three columns, not four.
    const std::vector<GridColumn> grid = {{"Uid", "考勤号", 70, true, FieldType::Float},
                                          {"Uname", "姓名", 70, true, FieldType::Text},
                                          {"Udate", "日期", 70, false, FieldType::Text},
                                          {"IsNowork", "旷工", 40, true, FieldType::Boolean}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.xlsx"));
    QString error;
    ASSERT_TRUE(writeGridXlsx(table, exportColumns(grid, false), path, QStringLiteral("排班分析"), &error)) << error.toStdString();
    const auto sheet = testsupport::readSheetWithOffice(path, error);
    ASSERT_TRUE(sheet.has_value()) << error.toStdString();
    // A heading row plus one data row.
    ASSERT_EQ(sheet->size(), 2u);
    ASSERT_EQ((*sheet)[0].size(), 3u);
    EXPECT_EQ((*sheet)[0][0].text, QStringLiteral("考勤号"));
    // The id arrives as the string "00123" through UidS, not as the number 123.
    EXPECT_EQ((*sheet)[1][0].type, QStringLiteral("string"));
    EXPECT_EQ((*sheet)[1][0].text, QStringLiteral("00123"));
    EXPECT_EQ((*sheet)[1][1].text, QStringLiteral("张三"));
    // The boolean column is written as a native boolean cell.
    EXPECT_EQ((*sheet)[1][2].type, QStringLiteral("boolean"));
}

} // namespace
