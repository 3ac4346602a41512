/*
 * Converts a prepared report to and from a versioned JSON format and to and from files. Writing
 * builds one object per page with its rects, texts and lines. Reading checks the header, then
 * reads the page setup, the fonts and the pages through Reader objects that report failures into
 * the shared TemplateError, and the item loops stop once it is set. Fonts come before pages
 * because each text's font index is checked against the number of fonts read. Loading refuses
 * non-regular and oversized files before parsing, and saving goes through QSaveFile, which
 * replaces the target only when commit succeeds.
 */
#include "platform/report/PreparedReportFile.h"

#include "platform/report/ReportJson.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform::report {

namespace {

using json::Reader;

// unwrapped is written only when it is non-empty, and reading leaves it empty when the key is
// absent.
QJsonObject pageJson(const PreparedPage &page)
{
    QJsonArray rects, texts, lines;
    for (const PreparedRect &r : page.rects)
        rects.append(QJsonObject{{"rect", json::rectArray(r.rect)}, {"fill", json::colorName(r.fill)}});
    for (const PreparedText &t : page.texts) {
        QJsonObject text{{"rect", json::rectArray(t.rect)},
                         {"text", t.text},
                         {"font", t.font},
                         {"align", json::hAlignName(t.hAlign)},
                         {"valign", json::vAlignName(t.vAlign)}};
        if (!t.unwrapped.isEmpty())
            text.insert(QStringLiteral("unwrapped"), t.unwrapped);
        texts.append(text);
    }
    for (const PreparedLine &l : page.lines)
        lines.append(QJsonObject{{"line", QJsonArray{l.line.x1(), l.line.y1(), l.line.x2(), l.line.y2()}}, {"width", l.width}});
    return QJsonObject{{"rects", rects}, {"texts", texts}, {"lines", lines}};
}

// Four finite numbers under the key, which must be there; a box may lie anywhere and, laid out
// from a template, be of any size.
bool fourNumbers(const QJsonObject &item, const char *key, Reader &r, double (&out)[4])
{
    // A missing key or a value that is not an array gives an empty array, which fails the size
    // test.
    const QJsonArray a = item.value(QLatin1String(key)).toArray();
    bool good = a.size() == 4;
    for (int i = 0; good && i < 4; ++i) {
        // Strings, NaN and infinities are rejected. out may be partly written on failure, but
        // callers use it only when the result is true.
        good = a[i].isDouble() && std::isfinite(a[i].toDouble());
        out[i] = a[i].toDouble();
    }
    if (!good)
        r.fail(key);
    return good;
}

// Calls read(object, owner) for every item of the array under `key`; an item that is no object
// is a wrong value of the array.
template <class Read>
void readItems(Reader &owner, const char *key, const QString &ownerName, TemplateError &error, Read read)
{
    const QJsonArray items = owner.array(key, false, kMaxPageItems);
    for (int i = 0; i < items.size() && !error; ++i) {
        // An item that is not an object fails the whole array and leaves the remaining items
        // unread.
        if (!items[i].isObject())
            return owner.fail(key);
        // Owner names form paths for errors: page "pages[2]", key "texts" and i = 5 give
        // "pages[2].texts[5]".
        read(items[i].toObject(), QStringLiteral("%1.%2[%3]").arg(ownerName, QLatin1String(key)).arg(i));
    }
}

void readPage(const QJsonObject &json, const QString &name, int fontCount, PreparedPage &page, TemplateError &error)
{
    Reader r(json, name, error);
    readItems(r, "rects", name, error, [&](const QJsonObject &item, const QString &owner) {
        Reader ir(item, owner, error);
        double v[4];
        PreparedRect rect;
        if (fourNumbers(item, "rect", ir, v))
            rect.rect = QRectF(v[0], v[1], v[2], v[3]);
        ir.color("fill", rect.fill);
        page.rects.push_back(rect);
    });
    readItems(r, "texts", name, error, [&](const QJsonObject &item, const QString &owner) {
        Reader ir(item, owner, error);
        double v[4];
        PreparedText text;
        if (fourNumbers(item, "rect", ir, v))
            text.rect = QRectF(v[0], v[1], v[2], v[3]);
        ir.get("text", text.text);
        ir.get("unwrapped", text.unwrapped);
        // Starting at -1 means a font that the item does not set fails the range check below. With
        // fontCount 3, only 0 to 2 pass.
        text.font = -1;
        ir.get("font", text.font);
        if (text.font < 0 || text.font >= fontCount)
            ir.fail("font");
        ir.hAlign("align", text.hAlign);
        ir.vAlign("valign", text.vAlign);
        page.texts.push_back(std::move(text));
    });
    readItems(r, "lines", name, error, [&](const QJsonObject &item, const QString &owner) {
        Reader ir(item, owner, error);
        double v[4];
        PreparedLine line;
        if (fourNumbers(item, "line", ir, v))
            line.line = QLineF(v[0], v[1], v[2], v[3]);
        ir.get("width", line.width);
        // A negative width fails, while a zero width is accepted.
        if (line.width < 0)
            ir.fail("width");
        page.lines.push_back(line);
    });
}

} // namespace

QByteArray preparedReportToJson(const PreparedReport &report)
{
    QJsonArray fonts, pages;
    for (const FontSpec &f : report.fonts)
        fonts.append(json::fontJson(f));
    for (const PreparedPage &p : report.pages)
        pages.append(pageJson(p));
    const QJsonObject root{{"page", json::pageJson(report.page)}, {"fonts", fonts}, {"pages", pages}};
    // Files are written as compact JSON, unlike the indented dump used for comparisons.
    return json::withHeader(root, kPreparedFormatName, kPreparedFormatVersion, QJsonDocument::Compact);
}

std::optional<PreparedReport> preparedReportFromJson(const QByteArray &json, const QString &file, TemplateError &error)
{
    const std::optional<QJsonObject> parsed = json::readHeader(json, kPreparedFormatName, kPreparedFormatVersion, file, error);
    if (!parsed)
        return std::nullopt;
    const QJsonObject &root = *parsed;

    PreparedReport report;
    Reader r(root, QString(), error);
    // Errors in the page setup set error, and the font and page loops below then do no work.
    json::readPage(r.child("page"), QStringLiteral("page"), report.page, error);
    // Fonts must be read before pages, because readPage checks font indexes against the number
    // read here.
    const QJsonArray fonts = r.array("fonts", true, kMaxPreparedFonts);
    for (int i = 0; i < fonts.size() && !error; ++i) {
        if (!fonts[i].isObject()) {
            r.fail("fonts");
            break;
        }
        FontSpec font;
        json::readFont(fonts[i].toObject(), QStringLiteral("fonts[%1]").arg(i), font, error);
        report.fonts.push_back(font);
    }
    const QJsonArray pages = r.array("pages", true, kMaxPreparedPages);
    for (int i = 0; i < pages.size() && !error; ++i) {
        if (!pages[i].isObject()) {
            r.fail("pages");
            break;
        }
        PreparedPage page;
        // Passing the number of fonts actually read means a text cannot refer past them, even when
        // a font entry failed.
        readPage(pages[i].toObject(), QStringLiteral("pages[%1]").arg(i), int(report.fonts.size()), page, error);
        report.pages.push_back(std::move(page));
    }
    // On any error the partly built report is dropped and the file name is recorded in the error.
    if (error) {
        error.file = file;
        return std::nullopt;
    }
    return report;
}

bool savePreparedReport(const PreparedReport &report, const QString &path, TemplateError &error)
{
    QSaveFile file(path);
    // A failed open, a write returning a negative count or a failed commit is reported as
    // CannotWrite with the save file's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(preparedReportToJson(report)) < 0 || !file.commit()) {
        error = {TemplateError::Kind::CannotWrite, path, QString(), file.errorString()};
        return false;
    }
    // Success clears any error left by an earlier call.
    error = {};
    return true;
}

std::optional<PreparedReport> loadPreparedReport(const QString &path, TemplateError &error)
{
    // The limit in MiB is turned into bytes; for example, a limit of 8 gives 8,388,608.
    constexpr qint64 maxBytes = qint64{kMaxPreparedFileMiB} * 1024 * 1024;
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) { // a link to /dev/zero never ends
        error = {TemplateError::Kind::NotRegularFile, path, QString(), QString()};
        return std::nullopt;
    }
    QFile file(path);
    // A path that does not exist falls through to here and is reported as CannotRead.
    if (!file.open(QIODevice::ReadOnly)) {
        error = {TemplateError::Kind::CannotRead, path, QString(), file.errorString()};
        return std::nullopt;
    }
    // When the file is already too large nothing is read. Otherwise at most one byte beyond the
    // limit is read, so a file that grew past the limit shows up as limit + 1 bytes.
    const QByteArray bytes = file.size() > maxBytes ? QByteArray() : file.read(maxBytes + 1); // it may grow meanwhile
    // The size is checked both before and after reading, so a file that grew during the read is
    // caught as TooLarge.
    if (file.size() > maxBytes || bytes.size() > maxBytes) {
        error = {TemplateError::Kind::TooLarge, path, QString(), QString(), kMaxPreparedFileMiB};
        return std::nullopt;
    }
    // Parse errors are reported with the path, since preparedReportFromJson records it on failure.
    return preparedReportFromJson(bytes, path, error);
}

} // namespace platform::report
