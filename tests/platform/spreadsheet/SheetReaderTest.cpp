// The workbook reader: cells as the operator sees them (no "12345.0", zeros kept, dates as
// "yyyy-mm-dd" in both date systems), on files of our writer, of LibreOffice (.xlsx and .xls) and
// on hand-made packages; a damaged or foreign file is refused with its cause, and so is a crafted
// one that would cost more than a sheet may (far columns, bombs, huge counts), in bounded memory.

#include "platform/spreadsheet/SheetReader.h"
#include "platform/spreadsheet/XlsxWriter.h"
#include "support/CraftedXls.h"
#include "support/CraftedZip.h"
#include "support/OfficeReader.h"
#include "support/PeakMemory.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace platform::spreadsheet;

namespace {

// numberText prints a double as the operator typed it: whole values without a .0. The value
// 13800138000, beyond the 32-bit range, comes out in full rather than in exponent form.
TEST(SheetReader, NumbersAndDateSerialsAsText)
{
    struct Case {
        double value;
        const char *number;
    } numbers[] = {{12345, "12345"}, {0, "0"}, {-7, "-7"}, {42.5, "42.5"}, {0.1, "0.1"}, {13800138000.0, "13800138000"}};
    for (const auto &c : numbers)
        EXPECT_EQ(numberText(c.value), QString::fromLatin1(c.number)) << c.number;

    // Serials count days from the system's start. In the 1900 system, 1 is 1900-01-01 and 61 is
    // 1900-03-01; 60 is left out, as that system's 29 February 1900, a day that never was. In the
    // 1904 system, 0 is 1904-01-01, so the same day is 1462 lower (45352 against 43890). A
    // fraction adds the time of day, with .5 being noon, and a whole serial prints no time.
    struct DateCase {
        double serial;
        bool system1904;
        const char *text;
    } dates[] = {
        {1, false, "1900-01-01"},       {59, false, "1900-02-28"},        {61, false, "1900-03-01"},
        {45352, false, "2024-03-01"},   {45352.5, false, "2024-03-01 12:00:00"},
        {0, true, "1904-01-01"},        {43890, true, "2024-03-01"},
    };
    for (const auto &c : dates)
        EXPECT_EQ(dateSerialText(c.serial, c.system1904), QString::fromLatin1(c.text)) << c.serial;
}

// A sample of cells the reader must not alter: text with leading zeros, a whole and a fractional
// number, a date, a text with commas, and a date with a time. Row 1 leaves columns B and C empty,
// and row 2 fills only column B.
QString writeSample(const QString &path)
{
    XlsxWriter book(path);
    book.addSheet(QStringLiteral("人员"));
    book.writeText(0, 0, QStringLiteral("00123"));
    book.writeNumber(0, 1, 12345);
    book.writeNumber(0, 2, 42.5);
    book.writeDate(0, 3, QDate(2024, 3, 1));
    book.writeText(1, 0, QStringLiteral("张三"));
    book.writeText(1, 3, QStringLiteral("1,3,99"));
    book.writeDateTime(2, 1, QDateTime(QDate(1999, 12, 31), QTime(8, 30)));
    QString error;
    EXPECT_TRUE(book.close(&error)) << error.toStdString();
    return path;
}

// Empty cells inside a row read as empty strings, and each row ends at its last filled cell, so
// row 2 has two entries. timeKept decides whether the 08:30 is expected.
void expectSample(const SheetRows &rows, bool timeKept)
{
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], QStringList({"00123", "12345", "42.5", "2024-03-01"}));
    EXPECT_EQ(rows[1], QStringList({QStringLiteral("张三"), "", "", "1,3,99"}));
    EXPECT_EQ(rows[2], QStringList({"", timeKept ? "1999-12-31 08:30:00" : "1999-12-31"}));
}

TEST(SheetReader, ReadsOurOwnWorkbook)
{
    QTemporaryDir dir;
    QString error;
    const auto rows = readFirstSheet(writeSample(dir.filePath(QStringLiteral("own.xlsx"))), error);
    ASSERT_TRUE(rows.has_value()) << error.toStdString();
    expectSample(*rows, true);
}

TEST(SheetReader, ReadsWorkbooksSavedByLibreOffice)
{
    PALVENORA_REQUIRE_TOOL(testsupport::officeAvailable(), "LibreOffice");
    QTemporaryDir dir;
    const QString source = writeSample(dir.filePath(QStringLiteral("source.xlsx")));
    // LibreOffice converts the sample to legacy .xls and to .xlsx, each into its own directory.
    // Each filter string names the extension, then the export filter.
    for (const char *filter : {"xls:MS Excel 97", "xlsx:Calc MS Excel 2007 XML"}) {
        QTemporaryDir out;
        QString error;
        const auto converted = testsupport::convertWithOffice(source, QString::fromLatin1(filter), out.path(), error);
        ASSERT_TRUE(converted.has_value()) << error.toStdString();
        const auto rows = readFirstSheet(*converted, error);
        ASSERT_TRUE(rows.has_value()) << filter << ": " << error.toStdString();
        expectSample(*rows, true);
    }
}

// A package of hand-written parts, for what our writer never produces.
QString makePackage(const QString &path, const std::vector<std::pair<const char *, QByteArray>> &parts)
{
    int code = 0;
    // ZIP_TRUNCATE replaces any file already at the path.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(zip, nullptr);
    // zip_source_buffer with 0 as its last argument neither copies nor frees the bytes, and libzip
    // reads them only at zip_close. keep therefore holds each part's bytes until then.
    std::vector<QByteArray> keep;
    for (const auto &[name, data] : parts) {
        keep.push_back(data);
        zip_source_t *source = zip_source_buffer(zip, keep.back().constData(), keep.back().size(), 0);
        EXPECT_GE(zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8), 0);
    }
    EXPECT_EQ(zip_close(zip), 0);
    return path;
}

// The relationship's id, rId7, and its target, worksheets/first.xml, are not the usual sheet1
// names. A reader finds the sheet only by following the workbook's r:id through this file.
const QByteArray kRels = R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId7" Type="worksheet" Target="worksheets/first.xml"/></Relationships>)";

// A minimal workbook with one sheet pointing at rId7. date1904="1" switches its serials to the
// 1904 system.
QByteArray workbook(bool system1904)
{
    return QByteArray(R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)")
        + (system1904 ? R"(<workbookPr date1904="1"/>)" : "<workbookPr/>")
        + R"(<sheets><sheet name="A" sheetId="1" r:id="rId7"/></sheets></workbook>)";
}

TEST(SheetReader, HandMadePackagesWithBothDateSystemsRichAndInlineTexts)
{
    // The style index s picks an xf: 1 is a built-in date format (14), 2 a custom Chinese date
    // format (170), 3 a number with an h suffix (171), and 4 the built-in text format (49). Both
    // date formats must read as dates and 0.00"h" must not. 12345 under the text format must still
    // read as 12345.
    const QByteArray styles = R"(<styleSheet><numFmts><numFmt numFmtId="170" formatCode="[$-804]yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/><numFmt numFmtId="171" formatCode="0.00&quot;h&quot;"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="170"/><xf numFmtId="171"/><xf numFmtId="49"/></cellXfs></styleSheet>)";
    // The second shared text is split into two rich runs plus a phonetic run. The reader must join
    // the runs into 张三 and leave out the phonetic zhang.
    const QByteArray shared = R"(<sst><si><t>00123</t></si><si><r><t>张</t></r><r><t>三</t></r><rPh><t>zhang</t></rPh></si></sst>)";
    // Row 2 is absent and reads as an empty row, and C1 is absent and reads as "". The last cell
    // of row 3 has no r attribute, and it must land in the column after C3.
    const QByteArray sheet = R"(<worksheet><sheetData>
        <row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="D1" t="inlineStr"><is><t>0089</t></is></c></row>
        <row r="3"><c r="A3" s="1"><v>43890</v></c><c r="B3" s="2"><v>43890</v></c><c r="C3" s="3"><v>7.5</v></c><c s="4"><v>12345</v></c></row>
        </sheetData></worksheet>)";
    for (const bool system1904 : {false, true}) {
        QTemporaryDir dir;
        const QString path = makePackage(dir.filePath(QStringLiteral("hand.xlsx")),
                                         {{"xl/workbook.xml", workbook(system1904)},
                                          {"xl/_rels/workbook.xml.rels", kRels},
                                          {"xl/styles.xml", styles},
                                          {"xl/sharedStrings.xml", shared},
                                          {"xl/worksheets/first.xml", sheet}});
        QString error;
        const auto rows = readFirstSheet(path, error);
        ASSERT_TRUE(rows.has_value()) << error.toStdString();
        ASSERT_EQ(rows->size(), 3u);
        EXPECT_EQ((*rows)[0], QStringList({"00123", QStringLiteral("张三"), "", "0089"}));
        EXPECT_TRUE((*rows)[1].isEmpty());
        // Serial 43890 is 2020-02-29 when counted from 1900, and 2024-03-01 when counted from
        // 1904.
        const QString day = system1904 ? QStringLiteral("2024-03-01") : QStringLiteral("2020-02-29");
        EXPECT_EQ((*rows)[2], QStringList({day, day, "7.5", "12345"})) << system1904;
    }
}

TEST(SheetReader, DamagedAndForeignFilesAreRefusedWithTheirCause)
{
    QTemporaryDir dir;
    const QString good = writeSample(dir.filePath(QStringLiteral("good.xlsx")));
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    auto writeFile = [&](const char *name, const QByteArray &data) {
        QFile out(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
        return out.fileName();
    };
    // Keeping only the first half of a valid package cuts off the zip directory at its end, so the
    // zip cannot be opened.
    const QString truncated = writeFile("truncated.xlsx", bytes.left(bytes.size() / 2));
    const QString text = writeFile("people.xlsx", "Userid,Name\n1,Zhang\n");
    // Eight fixed leading bytes followed by 100 zeros, named .xls. The expected cause is "cannot
    // be read" rather than "not an Excel workbook".
    const QString oldHeader = writeFile("broken.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(100, '\0'));
    // A valid zip with no workbook part counts as foreign, not damaged.
    const QString otherZip = makePackage(dir.filePath(QStringLiteral("other.xlsx")), {{"word/document.xml", "<w/>"}});
    const QString badXml = makePackage(dir.filePath(QStringLiteral("badxml.xlsx")),
                                       {{"xl/workbook.xml", workbook(false)},
                                        {"xl/_rels/workbook.xml.rels", kRels},
                                        {"xl/worksheets/first.xml", "<worksheet><sheetData><row r=\"1\"><c"}});

    // The missing file expects an empty cause, which every text contains, so for it only a
    // non-empty error is checked.
    struct Case {
        QString path;
        const char *cause;
    } cases[] = {
        {truncated, "cannot be opened"},
        {text, "not an Excel workbook"},
        {oldHeader, "cannot be read"},
        {otherZip, "not an Excel workbook"},
        {badXml, "not valid XML"},
        {dir.filePath(QStringLiteral("missing.xlsx")), ""},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(readFirstSheet(c.path, error).has_value()) << c.path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << c.path.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.cause))) << error.toStdString();
    }
}

} // namespace

namespace bounds {

using testsupport::ZipEntry;

// A workbook part with no XML declaration and only the r prefix declared, naming rId7 as kRels
// does.
const QByteArray kWorkbook = R"(<workbook xmlns:r="r"><sheets><sheet name="A" sheetId="1" r:id="rId7"/></sheets></workbook>)";

// A workbook whose sheet is `head`, `unit` repeated, `tail`; and its shared texts when given.
QString craftedBook(const QString &path, ZipEntry sheet, std::optional<ZipEntry> shared = std::nullopt)
{
    // The shared texts, when given, go in before the sheet. The sheet's part name is set here,
    // whatever the caller gave.
    std::vector<ZipEntry> entries{ZipEntry::text("xl/workbook.xml", kWorkbook),
                                  ZipEntry::text("xl/_rels/workbook.xml.rels", kRels)};
    if (shared)
        entries.push_back(*shared);
    sheet.name = "xl/worksheets/first.xml";
    entries.push_back(std::move(sheet));
    EXPECT_TRUE(testsupport::writeZip(path, entries));
    return path;
}

// Rows numbered 1..count, each from the same unit: "#" stands for the row number.
ZipEntry numberedRows(const QByteArray &unit, int count)
{
    // For example, a unit with count 2 gives rows r="1" and r="2". replace works on a copy because
    // it changes the array it is called on. The rows go into head, so the entry's own repeat count
    // is 0.
    QByteArray rows;
    for (int r = 1; r <= count; ++r)
        rows += QByteArray(unit).replace("#", QByteArray::number(r));
    return {{}, "<worksheet><sheetData>" + rows, {}, 0, "</sheetData></worksheet>"};
}

TEST(SheetReaderBounds, CraftedSheetsAreReadOrRefusedWithinBoundedMemory)
{
    QTemporaryDir dir;
    // Each case is a small file that states, or inflates to, more than a sheet may hold. 10,000
    // rows reaching column IV, the 256th, make 2,560,000 cells, over the 2,000,000 limit. Ten
    // spaces repeated 10,000,000 times give 100 MB once inflated. 3,000,000 shared texts pass the
    // 2,000,000 limit. The XFD case is still read, because the far column is left out rather than
    // counted.
    struct Case {
        const char *what;
        QString path;
        SheetRefusal refusal; // None: read
        const char *cause;
    } cases[] = {
        {"a value in column XFD on every row",
         craftedBook(dir.filePath("far.xlsx"),
                     numberedRows(R"(<row r="#"><c r="A#" t="inlineStr"><is><t>x</t></is></c><c r="XFD#"><v>1</v></c></row>)", 2000)),
         SheetRefusal::None, ""},
        {"a value far below the rows a sheet holds",
         craftedBook(dir.filePath("deep.xlsx"),
                     {{}, R"(<worksheet><sheetData><row r="500000"><c r="A500000"><v>1</v></c></row></sheetData></worksheet>)", {}, 0, {}}),
         SheetRefusal::TooManyRows, "below row 100000"},
        {"rows padded to column IV",
         craftedBook(dir.filePath("wide.xlsx"), numberedRows(R"(<row r="#"><c r="IV#"><v>1</v></c></row>)", 10000)),
         SheetRefusal::TooManyCells, "more than 2000000 cells"},
        {"100 MB of white space",
         craftedBook(dir.filePath("space.xlsx"), {{}, "<worksheet><sheetData>", "          ", 10'000'000, "</sheetData></worksheet>"}),
         SheetRefusal::TooMuchData, "inflate to more than"},
        {"three million empty shared texts",
         craftedBook(dir.filePath("strings.xlsx"),
                     {{}, R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData></worksheet>)", {}, 0, {}},
                     ZipEntry{"xl/sharedStrings.xml", "<sst>", "<si/>", 3'000'000, "</sst>"}),
         SheetRefusal::TooManyStrings, "more than 2000000 shared texts"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Peak memory is reset for each case and measured as growth over the value just after the
        // reset, so no case is charged for an earlier one.
        ASSERT_TRUE(testsupport::resetPeakMemory());
        const qint64 before = testsupport::peakMemoryBytes();
        QString error;
        // refusal starts at a refusal value, so the read case passes only if the reader sets it to
        // None.
        SheetRefusal refusal = SheetRefusal::TooManyRows;
        const auto rows = readFirstSheet(c.path, error, SheetLimits{}, &refusal);
        const qint64 peak = testsupport::peakMemoryBytes() - before;
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(rows.has_value(), c.refusal == SheetRefusal::None) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.cause))) << error.toStdString();
        if (rows) {
            // Each of the 2000 rows holds only column A, since the XFD values lie past the default
            // column limit.
            ASSERT_EQ(rows->size(), 2000u);
            EXPECT_EQ(rows->back(), QStringList{"x"}); // the far column is not read
        }
        // The memory bound is checked only where the peak figure is meaningful on this platform.
        if (testsupport::kPeakMemoryMeaningful) {
            EXPECT_LT(peak, 200ll * 1024 * 1024);
        }
    }
}

TEST(SheetReaderBounds, ColumnsBeyondTheCallersAreNotRead)
{
    QTemporaryDir dir;
    const QString path = craftedBook(
        dir.filePath("cols.xlsx"), {{}, R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c><c r="C1"><v>3</v></c><c r="D1"><v>4</v></c></row></sheetData></worksheet>)", {}, 0, {}});
    SheetLimits limits;
    // With 3 columns allowed, D1 is dropped and the absent B1 reads as "".
    limits.maxColumns = 3;
    QString error;
    const auto rows = readFirstSheet(path, error, limits);
    ASSERT_TRUE(rows.has_value()) << error.toStdString();
    EXPECT_EQ(*rows, SheetRows{QStringList({"1", "", "3"})});
}

// A legacy workbook whose sheets state more than a sheet may hold is refused before the .xls library
// opens it (the library sets aside room for every stated cell: 65,536 x 256 of them took 283 MB),
// wherever in the file its stream lies and whichever of its sheets states it; a small one is read.
TEST(SheetReaderBounds, LegacyWorkbooksStatingHugeSheetsAreRefusedBeforeTheLibraryOpensThem)
{
    using testsupport::XlsSheet;
    using testsupport::XlsStreamPlace;
    // An XlsSheet states its row and column counts and lists cells as row, column, value. small
    // reads back as {"1"} and {"", "2.5"}.
    const XlsSheet small{3, 2, {{0, 0, 1}, {1, 1, 2.5}}};
    // 65,536 x 256 makes 16,777,216 stated cells.
    const XlsSheet huge{65536, 256, {{0, 0, 1}}};
    // 60,000 x 25 is 1,500,000 cells, under the 2,000,000 limit on its own. Two such sheets state
    // 3,000,000, and they are refused, so the count runs over all sheets.
    const XlsSheet half{60000, 25, {}};
    // In "a small sheet, then a huge one", the first sheet alone would pass, so later sheets must
    // be checked too. 150,000 x 1 is under the cell limit, so only the row limit refuses it.
    struct Case {
        const char *what;
        std::vector<XlsSheet> sheets;
        SheetRefusal refusal; // None: read
        const char *cause;
    } cases[] = {
        {"a small sheet", {small}, SheetRefusal::None, ""},
        {"65,536 x 256 cells stated", {huge}, SheetRefusal::TooManyCells, "more than 2000000 cells"},
        {"a small sheet, then a huge one", {small, huge}, SheetRefusal::TooManyCells, "more than 2000000 cells"},
        {"two sheets of 1.5 million cells", {half, half}, SheetRefusal::TooManyCells, "more than 2000000 cells"},
        {"150,000 rows stated", {XlsSheet{150000, 1, {}}}, SheetRefusal::TooManyRows, "below row 100000"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        // Each workbook is written with its stream in both places the helper offers, so the check
        // cannot depend on where the stream lies.
        for (const XlsStreamPlace place : {XlsStreamPlace::Sectors, XlsStreamPlace::SmallStreams}) {
            SCOPED_TRACE(std::string(c.what)
                         + (place == XlsStreamPlace::Sectors ? ", in sectors" : ", in small streams"));
            const QString path = dir.filePath(QStringLiteral("crafted.xls"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const QByteArray bytes = testsupport::craftedXls(c.sheets, place);
            // The file stays under 8 KB, so the huge counts are only stated. The peak therefore
            // measures what the reader sets aside for them.
            ASSERT_LT(bytes.size(), 8192);
            file.write(bytes);
            file.close();
            ASSERT_TRUE(testsupport::resetPeakMemory());
            const qint64 before = testsupport::peakMemoryBytes();
            QString error;
            // refusal starts at Stopped, which no case expects, so every case passes only if the
            // reader writes refusal.
            SheetRefusal refusal = SheetRefusal::Stopped;
            const auto rows = readFirstSheet(path, error, SheetLimits{}, &refusal);
            const qint64 peak = testsupport::peakMemoryBytes() - before;
            EXPECT_EQ(refusal, c.refusal);
            EXPECT_EQ(rows.has_value(), c.refusal == SheetRefusal::None) << error.toStdString();
            EXPECT_TRUE(error.contains(QLatin1String(c.cause))) << error.toStdString();
            if (rows) {
                EXPECT_EQ(*rows, SheetRows({QStringList{"1"}, QStringList{"", "2.5"}}));
            }
            if (testsupport::kPeakMemoryMeaningful) {
                // 64 MB is well under the 283 MB that the library took for the 65,536 x 256 sheet.
                EXPECT_LT(peak, 64ll * 1024 * 1024);
            }
        }
    }
}

} // namespace bounds
