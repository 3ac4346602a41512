/*
 * Sends a workbook file to the .xlsx or .xls reader according to its first bytes. It also holds
 * the pieces both readers share. SheetBuilder places cell texts into rows and applies the row and
 * cell limits, and numberText and dateSerialText format cell values. A reader calls
 * SheetBuilder::set for each cell, in any order, and calls take() once at the end. When set
 * returns false, the outcome already holds the refusal and the reader must stop.
 */
#include "platform/spreadsheet/SheetReader.h"
#include "platform/spreadsheet/SheetReaderParts.h"

#include <QDateTime>
#include <QFile>
#include <cmath>

namespace platform::spreadsheet {

namespace detail {

bool SheetBuilder::set(int row, int column, const QString &text, ReadOutcome &outcome)
{
    // Empty texts are dropped before the row check, so a blank cell far below maxRows never
    // refuses the sheet. Cells right of maxColumns are passed over, not refused.
    if (text.isEmpty() || column >= limits_.maxColumns)
        return true;
    if (row >= limits_.maxRows) {
        outcome.refuse(SheetRefusal::TooManyRows,
                       QStringLiteral("the worksheet has values below row %1").arg(limits_.maxRows));
        return false;
    }
    if (rows_.size() <= static_cast<size_t>(row))
        rows_.resize(static_cast<size_t>(row) + 1);
    QStringList &cells = rows_[static_cast<size_t>(row)];
    if (cells.size() <= column) {
        // The count grows by the padding plus the new cell. Setting column 4 of a row that holds 2
        // cells adds 3, because the empty cells left of a value count against maxCells. Rows added
        // by the resize above add nothing until they get a cell.
        cells_ += column + 1 - cells.size();
        if (cells_ > limits_.maxCells) {
            outcome.refuse(SheetRefusal::TooManyCells,
                           QStringLiteral("the worksheet has more than %1 cells").arg(limits_.maxCells));
            return false;
        }
        cells.resize(column + 1);
    }
    cells[column] = text;
    return true;
}

SheetRows SheetBuilder::take()
{
    // Trailing empty rows are dropped so that the sheet ends at its last row with a value. Empty
    // rows between values stay, so a row's index still equals its sheet row.
    while (!rows_.empty() && rows_.back().isEmpty())
        rows_.pop_back();
    return std::move(rows_);
}

} // namespace detail

std::optional<SheetRows> readFirstSheet(const QString &path, QString &error, const SheetLimits &limits,
                                        SheetRefusal *refusal, const SheetProgress &progress)
{
    if (refusal)
        *refusal = SheetRefusal::None;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    // Eight bytes are enough to tell the two formats apart. The file is closed again because each
    // reader opens the path itself.
    const QByteArray head = file.read(8);
    file.close();
    detail::ReadOutcome outcome;
    std::optional<SheetRows> rows;
    // A zip package goes to the .xlsx reader and the second signature goes to the .xls reader.
    // Anything else fails with an error but leaves the refusal at None.
    if (head.startsWith("PK\x03\x04"))
        rows = detail::readXlsxSheet(path, limits, progress, outcome);
    else if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        rows = detail::readXlsSheet(path, limits, progress, outcome);
    else
        outcome.error = QStringLiteral("not an Excel workbook (.xlsx or .xls)");
    // error and refusal are written only on failure. On success, error keeps whatever the caller
    // passed in.
    if (!rows) {
        error = outcome.error;
        if (refusal)
            *refusal = outcome.refusal;
    }
    return rows;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Whole numbers within the exact range of a double print without a fraction or exponent.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Other values print with 15 significant digits, which hides binary noise: 0.1 + 0.2 prints
    // "0.3", not "0.30000000000000004".
    return QString::number(value, 'g', 15);
}

QString dateSerialText(double serial, bool system1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) // 9999-12-31
        return numberText(serial);
    double whole = std::floor(serial);
    // The fraction of a day becomes whole seconds, rounded. A fraction within half a second of
    // midnight rounds to 86400 and is carried into the next day, so 1.999999999 gives the day of
    // serial 2 with no time.
    qint64 seconds = std::llround((serial - whole) * 86400.0);
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    QDate date;
    // Serials of 61 and above count from one day earlier than lower serials. Serial 60 has no real
    // day and so reads as the same day as 61.
    if (system1904)
        date = QDate(1904, 1, 1).addDays(static_cast<qint64>(whole));
    else if (whole >= 61) // serial 60 is the 29 February 1900 that never was
        date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    else
        date = QDate(1899, 12, 31).addDays(static_cast<qint64>(whole));
    QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
    // A time is appended only when it is nonzero, so midnight prints as a date alone.
    if (seconds != 0)
        text += QTime(0, 0).addSecs(static_cast<int>(seconds)).toString(QStringLiteral(" HH:mm:ss"));
    return text;
}

} // namespace platform::spreadsheet
