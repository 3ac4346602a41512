/*
 * Wraps libxlsxwriter behind Qt types. The constructor opens a workbook handle for the path, and
 * addSheet makes a worksheet current. Every write or sizing call goes to that sheet, and
 * Impl::current creates a default sheet on first use. Each distinct CellFormat becomes one library
 * format handle, cached in Impl::formats for the workbook's life. Text is stripped of control
 * characters and cut to the cell limit, dates are split into the library's datetime struct, and
 * writeValue picks the writer by the QVariant's type. close or discard ends the handle; after that
 * every call does nothing.
 */
#include "platform/spreadsheet/XlsxWriter.h"

#include <QFile>
#include <xlsxwriter.h>

#include <vector>

namespace platform::spreadsheet {

namespace {

// Excel allows no control characters but tab and line breaks in a cell's text.
QByteArray cellText(const QString &text)
{
    // Keeps code points from 0x20 up plus tab, line feed and carriage return; any other character
    // below 0x20 is dropped, not replaced.
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            clean += c;
    // The cut to 32767 counts UTF-16 units of the cleaned text and happens before the UTF-8
    // conversion, whose byte length may be larger.
    return clean.left(32767).toUtf8();
}

// Replaces each character of "[]:*?/\" with an underscore, trims surrounding spaces and keeps 31
// characters. A name left empty takes its number from the sheet index, so index 0 gives "Sheet1".
QByteArray sheetName(const QString &name, int index)
{
    QString clean;
    for (const QChar c : name)
        clean += QStringLiteral("[]:*?/\\").contains(c) ? QLatin1Char('_') : c;
    clean = clean.trimmed().left(31);
    if (clean.isEmpty())
        clean = QStringLiteral("Sheet%1").arg(index + 1);
    return clean.toUtf8();
}

lxw_datetime toLxw(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Milliseconds ride on the seconds as a fraction, e.g. 12:30:05.250 gives 5.25 seconds.
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second()) + t.msec() / 1000.0};
}

} // namespace

// State of one writer: the workbook handle, which is null once closed, discarded or not opened,
// the current sheet, the count of sheets added so far for default names, and the format cache.
struct XlsxWriter::Impl {
    QString path;
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *sheet = nullptr;
    int sheets = 0;
    std::vector<std::pair<CellFormat, lxw_format *>> formats;

    lxw_format *format(const CellFormat &f)
    {
        // The default format maps to no handle, so the cell gets the library's default style.
        if (f == CellFormat())
            return nullptr;
        // Linear search by value equality, so equal formats share one handle, which belongs to the
        // workbook.
        for (const auto &[known, handle] : formats)
            if (known == f)
                return handle;
        // Only reached from writers that got a sheet from current, so the workbook is open here.
        lxw_format *h = workbook_add_format(workbook);
        if (f.bold) format_set_bold(h);
        if (f.italic) format_set_italic(h);
        if (f.underline) format_set_underline(h, LXW_UNDERLINE_SINGLE);
        if (f.border) format_set_border(h, LXW_BORDER_THIN);
        if (f.wrap) format_set_text_wrap(h);
        if (!f.fontName.isEmpty()) format_set_font_name(h, f.fontName.toUtf8().constData());
        if (f.fontSize > 0) format_set_font_size(h, f.fontSize);
        if (f.background.isValid()) {
            format_set_pattern(h, LXW_PATTERN_SOLID);
            // QColor::rgb is 0xAARRGGBB; masking keeps only the colour, e.g. opaque red 0xFFFF0000
            // becomes 0xFF0000.
            format_set_bg_color(h, lxw_color_t(f.background.rgb() & 0xFFFFFF));
        }
        if (!f.numberFormat.isEmpty()) format_set_num_format(h, f.numberFormat.toUtf8().constData());
        switch (f.align) {
        case CellFormat::Align::Left: format_set_align(h, LXW_ALIGN_LEFT); break;
        case CellFormat::Align::Center: format_set_align(h, LXW_ALIGN_CENTER); break;
        case CellFormat::Align::Right: format_set_align(h, LXW_ALIGN_RIGHT); break;
        case CellFormat::Align::Default: break;
        }
        formats.emplace_back(f, h);
        return h;
    }

    // Adds an unnamed sheet only while the workbook is open and no sheet exists yet; returns null
    // once the workbook is gone, which turns every caller into a no-op.
    lxw_worksheet *current(XlsxWriter &w)
    {
        if (!sheet && workbook)
            w.addSheet(QString());
        return sheet;
    }
};

XlsxWriter::XlsxWriter(const QString &path) : d(std::make_unique<Impl>())
{
    d->path = path;
    // QFile::encodeName gives the path in the file system's local encoding. A null handle here
    // makes every later call do nothing and close report failure.
    d->workbook = workbook_new(QFile::encodeName(path).constData());
}

XlsxWriter::~XlsxWriter()
{
    if (d->workbook)
        close();
}

void XlsxWriter::addSheet(const QString &name)
{
    if (!d->workbook)
        return;
    // The count is read before the increment, so the first unnamed sheet gets index 0 and the name
    // "Sheet1".
    d->sheet = workbook_add_worksheet(d->workbook, sheetName(name, d->sheets).constData());
    ++d->sheets;
}

void XlsxWriter::setColumnWidth(int column, double characters)
{
    // One column is both first and last of the range; no format is set for it.
    if (lxw_worksheet *s = d->current(*this))
        worksheet_set_column(s, lxw_col_t(column), lxw_col_t(column), characters, nullptr);
}

void XlsxWriter::setRowHeight(int row, double points)
{
    if (lxw_worksheet *s = d->current(*this))
        worksheet_set_row(s, lxw_row_t(row), points, nullptr);
}

void XlsxWriter::writeText(int row, int column, const QString &text, const CellFormat &format)
{
    if (lxw_worksheet *s = d->current(*this)) {
        // Empty text becomes a blank cell, so the format still applies without a string being
        // stored.
        if (text.isEmpty())
            worksheet_write_blank(s, lxw_row_t(row), lxw_col_t(column), d->format(format));
        else
            worksheet_write_string(s, lxw_row_t(row), lxw_col_t(column), cellText(text).constData(), d->format(format));
    }
}

void XlsxWriter::writeNumber(int row, int column, double value, const CellFormat &format)
{
    if (lxw_worksheet *s = d->current(*this))
        worksheet_write_number(s, lxw_row_t(row), lxw_col_t(column), value, d->format(format));
}

void XlsxWriter::writeBoolean(int row, int column, bool value, const CellFormat &format)
{
    if (lxw_worksheet *s = d->current(*this))
        worksheet_write_boolean(s, lxw_row_t(row), lxw_col_t(column), value ? 1 : 0, d->format(format));
}

void XlsxWriter::writeDateTime(int row, int column, const QDateTime &value, const CellFormat &format)
{
    CellFormat f = format;
    // The default number format is filled in before the lookup, so dated cells get their own
    // cached handle.
    if (f.numberFormat.isEmpty())
        f.numberFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    if (lxw_worksheet *s = d->current(*this)) {
        lxw_datetime dt = toLxw(value);
        worksheet_write_datetime(s, lxw_row_t(row), lxw_col_t(column), &dt, d->format(f));
    }
}

void XlsxWriter::writeDate(int row, int column, const QDate &value, const CellFormat &format)
{
    CellFormat f = format;
    if (f.numberFormat.isEmpty())
        f.numberFormat = QStringLiteral("yyyy-mm-dd");
    // A date alone is written as midnight of that day.
    writeDateTime(row, column, QDateTime(value, QTime(0, 0)), f);
}

void XlsxWriter::writeValue(int row, int column, const QVariant &value, const CellFormat &format)
{
    // Invalid and null variants both become blank cells that keep the format.
    if (!value.isValid() || value.isNull()) {
        writeText(row, column, QString(), format);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        writeBoolean(row, column, value.toBool(), format);
        return;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        writeNumber(row, column, value.toDouble(), format);
        return;
    case QMetaType::QDate:
        writeDate(row, column, value.toDate(), format);
        return;
    case QMetaType::QDateTime:
        writeDateTime(row, column, value.toDateTime(), format);
        return;
    // Strings and every other type go through QVariant::toString; a type it cannot convert gives
    // empty text and so a blank cell.
    default:
        writeText(row, column, value.toString(), format);
    }
}

void XlsxWriter::discard()
{
    // Cached format handles stay in the vector but are never reached again, because every writer
    // needs an open workbook.
    if (d->workbook)
        lxw_workbook_free(d->workbook);
    d->workbook = nullptr;
    d->sheet = nullptr;
}

bool XlsxWriter::close(QString *error)
{
    if (!d->workbook) {
        if (error)
            *error = QStringLiteral("the workbook could not be made");
        return false;
    }
    d->current(*this); // a workbook needs at least one sheet
    // workbook_close writes the file and ends the handle whatever the result, so the pointers are
    // cleared before the result is checked; a second close then reports failure.
    const lxw_error result = workbook_close(d->workbook);
    d->workbook = nullptr;
    d->sheet = nullptr;
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    return true;
}

} // namespace platform::spreadsheet
