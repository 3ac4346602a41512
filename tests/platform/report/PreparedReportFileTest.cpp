// The saved report file: a laid-out report comes back exactly, and files that are missing, not
// ours (a template included), cut short, newer or carrying a wrong value are told apart.

#include "platform/report/PreparedReportFile.h"
#include "platform/report/ReportLayout.h"
#include "ReportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::report;
using reporttest::FixedMeasurer;
using reporttest::VectorSource;

namespace {

// Letter landscape, two fonts, framed and filled boxes in every alignment, over several pages.
PreparedReport laidOut()
{
    // Landscape Letter with four different margins, so a save that swapped or rounded any margin
    // would show; the bottom one, 10.25, is checked again after loading.
    ReportTemplate t;
    t.page = {Paper::Letter, Orientation::Landscape, {7.5, 8, 9, 10.25}};
    // Every box gets the same frame, a mix of true and false flags with a 0.3 value, so each flag
    // must survive the round trip.
    const auto object = [](const char *name, QRectF rect, const QString &text, HAlign h, VAlign v) {
        TextObject o;
        o.name = QLatin1String(name);
        o.rect = rect;
        o.text = text;
        o.hAlign = h;
        o.vAlign = v;
        o.frame = {true, false, true, true, 0.3};
        return o;
    };
    Band title{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 15};
    // A two-line CJK caption with its own font, colour and grey background adds a font of its own
    // and a filled box to the laid-out report.
    TextObject caption = object("Title", {0, 0, 150, 12}, QStringLiteral("考勤统计总表\n第二行"), HAlign::Center, VAlign::Top);
    caption.font = {QStringLiteral("宋体"), 14.5, true, false, true, QColor(0x11, 0x22, 0x33)};
    caption.background = QColor(0xC0, 0xC0, 0xC0);
    title.objects.push_back(caption);
    Band data{BandKind::MasterData, QStringLiteral("MasterData1"), 7.3};
    data.objects.push_back(object("Name", {0, 0, 61.7, 7.3}, QStringLiteral("[Uname]"), HAlign::Left, VAlign::Bottom));
    data.objects.push_back(object("Hours", {61.7, 0, 30, 7.3}, QStringLiteral("[Hours]"), HAlign::Right, VAlign::Center));
    // Hours are shown with two decimals.
    data.objects.back().decimals = 2;
    Band footer{BandKind::PageFooter, QStringLiteral("PageFooter1"), 6};
    footer.objects.push_back(object("Page", {0, 0, 90, 6}, QStringLiteral("第[PAGE#]页"), HAlign::Right, VAlign::Top));
    footer.objects.back().font.italic = true;
    t.bands = {title, data, footer};

    std::vector<QVariantList> rows;
    // Sixty rows with hours of i / 3 give values such as 0.333…, which the dump shows only to
    // hundredths; the JSON comparison catches any digit lost beyond that.
    for (int i = 1; i <= 60; ++i)
        rows.push_back({QStringLiteral("张%1").arg(i), i / 3.0});
    const VectorSource source({QStringLiteral("Uname"), QStringLiteral("Hours")}, rows);
    // The fixed measurer makes text widths, and so the page breaks, independent of the fonts
    // installed.
    static const FixedMeasurer measurer;
    LayoutRequest request;
    request.tmpl = &t;
    request.data = &source;
    request.measurer = &measurer;
    LayoutResult result = layoutReport(request);
    // The report is returned even if layout failed; the callers' size assertions then stop the
    // test.
    EXPECT_FALSE(result.error);
    return result.report;
}

TEST(PreparedReportFile, ALaidOutReportComesBackAsItWasSaved)
{
    const PreparedReport original = laidOut();
    // These guards make sure the round trip covers several pages, fonts, filled boxes and lines,
    // so equal output cannot come from an almost empty report.
    ASSERT_GE(original.pages.size(), 3u);
    ASSERT_GE(original.fonts.size(), 3u);
    ASSERT_FALSE(original.pages[0].rects.empty());
    ASSERT_FALSE(original.pages[1].lines.empty());

    QTemporaryDir dir;
    // A non-ASCII file name exercises path handling as well as the contents.
    const QString path = dir.filePath(QStringLiteral("月报.prf"));
    TemplateError error;
    ASSERT_TRUE(savePreparedReport(original, path, error));
    const auto loaded = loadPreparedReport(path, error);
    ASSERT_TRUE(loaded.has_value()) << error.object.toStdString() << " " << error.detail.toStdString();
    EXPECT_EQ(dumpPreparedReport(*loaded), dumpPreparedReport(original));
    // Beyond the dump's hundredths: every number as it was.
    EXPECT_EQ(preparedReportToJson(*loaded), preparedReportToJson(original));
    EXPECT_EQ(loaded->page.orientation, Orientation::Landscape);
    EXPECT_DOUBLE_EQ(loaded->page.margins.bottom, 10.25);
    EXPECT_EQ(loaded->fonts, original.fonts);

    // A folder that does not exist makes saving fail as CannotWrite, with the error naming the
    // file that was asked for.
    const QString nowhere = dir.filePath(QStringLiteral("missing/月报.prf"));
    EXPECT_FALSE(savePreparedReport(original, nowhere, error));
    EXPECT_EQ(error.kind, TemplateError::Kind::CannotWrite);
    EXPECT_EQ(error.file, nowhere);
}

TEST(PreparedReportFile, BadFilesAreToldApart)
{
    const QByteArray good = preparedReportToJson(laidOut());
    QByteArray newer = good;
    // QByteArray::replace changes every occurrence, so each edited copy differs from the good
    // bytes only in the value edited.
    newer.replace("\"version\":1", "\"version\":2");
    QByteArray noSuchFont = good;
    // Font index 99 points past the font list; the loader reports the first text that used font 1,
    // pages[0].texts[1], with detail font.
    noSuchFont.replace("\"font\":1,", "\"font\":99,");
    QByteArray textRect = good;
    // The rect becomes a string and its old array moves under an unknown key, so the JSON still
    // parses but the rect has the wrong type.
    textRect.replace("\"rect\":[", "\"rect\":\"wide\",\"x\":[");
    ReportTemplate tmpl;
    tmpl.bands = {Band{BandKind::MasterData, QStringLiteral("MasterData1"), 6}};
    const auto replaced = [&](const char *from, const QByteArray &to) {
        QByteArray bytes = good;
        bytes.replace(from, to);
        return bytes;
    };
    // A report of `count` copies of `item` (empty pages: "{}").
    const auto manyPages = [](int count) {
        // The first page is already in place, so count pages result: manyPages(3) gives {},{},{}.
        QByteArray pages = "{}";
        for (int i = 1; i < count; ++i)
            pages += ",{}";
        // Only what a prepared report needs: its format name, version 1, an empty font list and
        // the pages.
        return QByteArray("{\"format\":\"palvenora-prepared-report\",\"version\":1,\"fonts\":[],\"pages\":[") + pages + "]}";
    };
    const auto manyLines = [](int count) {
        // A single page holding count identical lines, to reach the per-page item cap rather than
        // the page cap.
        QByteArray lines = "{\"line\":[0,0,1,1]}";
        for (int i = 1; i < count; ++i)
            lines += ",{\"line\":[0,0,1,1]}";
        return QByteArray("{\"format\":\"palvenora-prepared-report\",\"version\":1,\"fonts\":[],\"pages\":[{\"lines\":[")
            + lines + "]}]}";
    };

    // An empty object means the error must name no object; an empty detail means the detail is not
    // checked.
    struct BadFile {
        const char *what;
        std::optional<QByteArray> bytes; // none: no file
        TemplateError::Kind kind;
        const char *object;
        const char *detail;
    };
    // Each failure is told apart: no file, something that is not a prepared report (a template
    // included), a truncated one, one from a newer version, and ones with a single value of the
    // wrong kind or past a cap. The version must be a whole number from 1 on: 4294967297 is 2^32 +
    // 1, which cut to 32 bits would read as a valid 1.
    const std::vector<BadFile> cases = {
        {"no file", std::nullopt, TemplateError::Kind::CannotRead, "", ""},
        {"a text file", "Name\tHours\n张三\t7.5\n", TemplateError::Kind::NotATemplate, "", ""},
        {"another program's JSON", "{\"format\": \"other\", \"version\": 1, \"pages\": []}", TemplateError::Kind::NotATemplate, "", ""},
        {"a report template", templateToJson(tmpl), TemplateError::Kind::NotATemplate, "", ""},
        {"ours, cut short", good.left(good.size() / 2), TemplateError::Kind::Damaged, "", ""},
        {"from a newer program", newer, TemplateError::Kind::NewerVersion, "", "2"},
        {"a font nobody listed", noSuchFont, TemplateError::Kind::BadValue, "pages[0].texts[1]", "font"},
        {"a box that is no box", textRect, TemplateError::Kind::BadValue, "pages[0].rects[0]", "rect"},
        // A version is a whole number from 1 on; toInt once read all of these as readable.
        {"a version of 1e30", replaced("\"version\":1", "\"version\":1e30"), TemplateError::Kind::Damaged, "", "version"},
        {"a version of 1.9", replaced("\"version\":1", "\"version\":1.9"), TemplateError::Kind::Damaged, "", "version"},
        {"a version of -7", replaced("\"version\":1", "\"version\":-7"), TemplateError::Kind::Damaged, "", "version"},
        {"a version of 2^32 + 1", replaced("\"version\":1", "\"version\":4294967297"), TemplateError::Kind::Damaged, "", "version"},
        {"a font index of 0.5", replaced("\"font\":1,", "\"font\":0.5,"), TemplateError::Kind::BadValue, "pages[0].texts[1]", "font"},
        {"a font index of 1e300", replaced("\"font\":1,", "\"font\":1e300,"), TemplateError::Kind::BadValue, "pages[0].texts[1]", "font"},
        {"more pages than a report holds", manyPages(kMaxPreparedPages + 1), TemplateError::Kind::TooMany, "", "pages"},
        {"more lines than a page holds", manyLines(kMaxPageItems + 1), TemplateError::Kind::TooMany, "pages[0]", "lines"},
    };
    QTemporaryDir dir;
    for (const BadFile &c : cases) {
        // Each file is named after its case; the no-file case writes nothing, so its path does not
        // exist.
        const QString path = dir.filePath(QString::fromUtf8(c.what));
        if (c.bytes) {
            // The QFile closes and flushes its bytes when this block ends, before the file is
            // loaded.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.bytes);
        }
        TemplateError error;
        EXPECT_FALSE(loadPreparedReport(path, error).has_value()) << c.what;
        EXPECT_EQ(error.kind, c.kind) << c.what;
        // error.file carries the path asked for, whatever the failure.
        EXPECT_EQ(error.file, path) << c.what;
        EXPECT_EQ(error.object, QLatin1String(c.object)) << c.what;
        // The detail is compared only where the case gives one.
        if (*c.detail) {
            EXPECT_EQ(error.detail, QLatin1String(c.detail)) << c.what;
        }
    }
}

// Only a regular file of at most kMaxPreparedFileMiB is read: a link to /dev/zero once ran until
// memory ran out, and a file of hundreds of MB within every count cap took minutes and gigabytes.
// Each is refused with its cause, before a byte is parsed; a file at the limit is read as usual.
TEST(PreparedReportFile, OnlyRegularFilesWithinTheSizeLimitAreRead)
{
    QTemporaryDir dir;
    // Widened to 64 bits before multiplying, so the byte count cannot overflow int.
    constexpr qint64 limit = qint64{kMaxPreparedFileMiB} * 1024 * 1024;
    // Writes a valid report and then grows the file to size; resize fills the rest with zeros, so
    // the file passes every check made before parsing and fails only once parsed.
    const auto sparse = [&dir](const char *name, qint64 size) {
        QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(preparedReportToJson(laidOut()));
        EXPECT_TRUE(f.resize(size)); // zeros after the JSON: damaged, but only once read
        return path;
    };
    const QString zeroLink = dir.filePath(QStringLiteral("zero.prf"));
    // A symbolic link to a device that never ends must be refused by its type, not read.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zeroLink));
    const QString folder = dir.filePath(QStringLiteral("folder.prf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // At exactly the limit the file is read and fails as Damaged because of the zeros, which shows
    // the limit is inclusive; one byte more is refused as TooLarge.
    const struct {
        const char *what;
        QString path;
        TemplateError::Kind kind;
    } cases[] = {
        {"a link to /dev/zero", zeroLink, TemplateError::Kind::NotRegularFile},
        {"a folder", folder, TemplateError::Kind::NotRegularFile},
        {"one byte over the limit", sparse("big.prf", limit + 1), TemplateError::Kind::TooLarge},
        {"at the limit", sparse("limit.prf", limit), TemplateError::Kind::Damaged},
    };
    for (const auto &c : cases) {
        TemplateError error;
        EXPECT_FALSE(loadPreparedReport(c.path, error).has_value()) << c.what;
        EXPECT_EQ(error.kind, c.kind) << c.what;
        EXPECT_EQ(error.file, c.path) << c.what;
        if (c.kind == TemplateError::Kind::TooLarge) {
            // Only a TooLarge error carries the limit, given in MiB as configured.
            EXPECT_EQ(error.limit, kMaxPreparedFileMiB);
        }
    }
}

// The caps leave room: a report of many pages, each with many items, still loads.
TEST(PreparedReportFile, AReportJustWithinTheCapsLoads)
{
    // Exactly kMaxPreparedPages pages and kMaxPageItems lines on the first page; with the one-over
    // cases above this pins each cap as inclusive.
    PreparedReport report;
    report.fonts.push_back(FontSpec(QStringLiteral("Arial"), 10));
    report.pages.resize(kMaxPreparedPages);
    report.pages[0].lines.resize(kMaxPageItems);
    TemplateError error;
    // Goes through JSON in memory; the name given is used only for error reports.
    const auto loaded = preparedReportFromJson(preparedReportToJson(report), QStringLiteral("big.prf"), error);
    ASSERT_TRUE(loaded.has_value()) << error.object.toStdString() << " " << error.detail.toStdString();
    EXPECT_EQ(loaded->pages.size(), size_t(kMaxPreparedPages));
    EXPECT_EQ(loaded->pages[0].lines.size(), size_t(kMaxPageItems));
}

} // namespace
