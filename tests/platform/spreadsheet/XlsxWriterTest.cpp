// The .xlsx writer read back by LibreOffice: texts stay texts ("00123"), numbers, Booleans and
// dates keep their types; tables from a memory table and from an item model; write errors told.

#include "platform/memtable/MemTable.h"
#include "platform/spreadsheet/TableSheet.h"
#include "platform/spreadsheet/XlsxWriter.h"
#include "support/OfficeReader.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::spreadsheet;

namespace {

// One memory-table record: id is text, so an id such as 00123 keeps its leading zeros; hours and
// absent become a number column and a Boolean column through the field list below.
struct Row {
    QString id;
    double hours = 0;
    bool absent = false;
};

TEST(XlsxWriter, CellsKeepTheirTypesWhenReadBack)
{
    PALVENORA_REQUIRE_TOOL(testsupport::officeAvailable(), "LibreOffice");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cells.xlsx"));
    {
        XlsxWriter book(path);
        book.addSheet(QStringLiteral("统计/结果")); // a slash is no sheet-name character
        CellFormat bold;
        bold.bold = true;
        bold.border = true;
        // Written as text, 00123 has to come back as a string with its zeros; as a number it would
        // read back as 123.
        book.writeText(0, 0, QStringLiteral("00123"), bold);
        book.writeNumber(0, 1, 42.5);
        book.writeBoolean(0, 2, true);
        book.writeDate(0, 3, QDate(2024, 3, 1));
        CellFormat twoDecimals;
        twoDecimals.numberFormat = QStringLiteral("0.00");
        // An int QVariant is written as a number, and the 0.00 format is what makes it read back
        // as 7.00.
        book.writeValue(1, 0, QVariant(7), twoDecimals);
        book.writeValue(1, 1, QStringLiteral("张三"));
        book.writeValue(1, 2, false);
        // A date-time keeps its time: it reads back as 2024-03-01 08:30:00, while the plain date
        // in row 0 reads back as 2024-03-01.
        book.writeValue(1, 3, QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
        book.setColumnWidth(0, 20);
        QString error;
        ASSERT_TRUE(book.close(&error)) << error.toStdString();
    }
    QString error;
    const auto sheet = testsupport::readSheetWithOffice(path, error);
    ASSERT_TRUE(sheet.has_value()) << error.toStdString();
    // The reader returns rows of cells, each with LibreOffice's type name and its displayed text;
    // two rows of four cells each were written.
    ASSERT_EQ(sheet->size(), 2u);
    const auto &a = (*sheet)[0];
    const auto &b = (*sheet)[1];
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(a[0].type, QStringLiteral("string"));
    EXPECT_EQ(a[0].text, QStringLiteral("00123"));
    EXPECT_EQ(a[1].type, QStringLiteral("float"));
    EXPECT_EQ(a[1].text, QStringLiteral("42.5"));
    EXPECT_EQ(a[2].type, QStringLiteral("boolean"));
    EXPECT_EQ(a[3].type, QStringLiteral("date"));
    EXPECT_EQ(a[3].text, QStringLiteral("2024-03-01"));
    EXPECT_EQ(b[0].text, QStringLiteral("7.00"));
    EXPECT_EQ(b[1].text, QStringLiteral("张三"));
    EXPECT_EQ(b[2].type, QStringLiteral("boolean"));
    EXPECT_EQ(b[3].text, QStringLiteral("2024-03-01 08:30:00"));
}

TEST(XlsxWriter, TablesFromAMemoryTableAndAnItemModel)
{
    PALVENORA_REQUIRE_TOOL(testsupport::officeAvailable(), "LibreOffice");
    platform::MemTable<Row> table(QStringLiteral("T"));
    platform::FieldList<Row> fields;
    fields.text("UidS", 20, &Row::id).flt("Hours", &Row::hours).boolean("Absent", &Row::absent);
    table.define(fields);
    // The hours 8 of the second record must read back as 8, a float with no decimals shown.
    table.append({QStringLiteral("00123"), 7.5, true});
    table.append({QStringLiteral("42"), 8, false});

    QStandardItemModel model(1, 2);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("x")));
    auto *check = new QStandardItem;
    check->setCheckable(true);
    check->setCheckState(Qt::Checked);
    model.setItem(0, 1, check);

    QTemporaryDir dir;
    QString error;
    const QString fromTable = dir.filePath(QStringLiteral("table.xlsx"));
    // The column order here differs from the field order: Absent is second and Hours is third. Row
    // 0 holds the headers, so cell [2][2] is the second record's Hours and [1][1] is the first
    // record's Absent.
    ASSERT_TRUE(writeTableXlsx(MemTableSheet(table, {{"UidS", -1, "考勤号", 80}, {"Absent", -1, "旷工", 40}, {"Hours", -1, "工时", 60}}),
                               fromTable, QStringLiteral("T"), &error));
    const QString fromModel = dir.filePath(QStringLiteral("model.xlsx"));
    // Model columns are picked by index, with an empty field name; the checked item in column 1
    // has to come out as a Boolean.
    ASSERT_TRUE(writeTableXlsx(ItemModelSheet(model, {{{}, 0, "A", 0}, {{}, 1, "B", 0}}), fromModel, QStringLiteral("M"), &error));

    // Both files are read in one call; the sheets come back in the order of the paths, the memory
    // table's first.
    const auto sheets = testsupport::readSheetsWithOffice({fromTable, fromModel}, error);
    ASSERT_TRUE(sheets.has_value()) << error.toStdString();
    const auto *t = &(*sheets)[0];
    // One header row plus the two appended records.
    ASSERT_EQ(t->size(), 3u);
    EXPECT_EQ((*t)[0][0].text, QStringLiteral("考勤号"));
    EXPECT_EQ((*t)[0][2].text, QStringLiteral("工时"));
    EXPECT_EQ((*t)[1][0].type, QStringLiteral("string"));
    EXPECT_EQ((*t)[1][0].text, QStringLiteral("00123"));
    EXPECT_EQ((*t)[1][1].type, QStringLiteral("boolean"));
    EXPECT_EQ((*t)[2][2].type, QStringLiteral("float"));
    EXPECT_EQ((*t)[2][2].text, QStringLiteral("8"));

    const auto *m = &(*sheets)[1];
    // One header row plus the model's single row.
    ASSERT_EQ(m->size(), 2u);
    EXPECT_EQ((*m)[1][0].text, QStringLiteral("x"));
    EXPECT_EQ((*m)[1][1].type, QStringLiteral("boolean"));
}

TEST(XlsxWriter, AFileThatCannotBeWrittenIsReportedOnClose)
{
    QTemporaryDir dir;
    // The subfolders do not exist inside the temporary folder, so the file cannot be created; this
    // test reads nothing back and needs no office.
    XlsxWriter book(dir.filePath(QStringLiteral("missing/folder/out.xlsx")));
    book.writeText(0, 0, QStringLiteral("x"));
    QString error;
    // writeText gives nothing to check, so the failure has to show up at close, together with a
    // non-empty message.
    EXPECT_FALSE(book.close(&error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
