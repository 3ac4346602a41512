#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace platform::spreadsheet {

// The first worksheet of a workbook as texts, row by row from row 1; a row's list ends at its last
// cell that holds something. Cells read as an operator sees them: 12345 gives "12345" (never
// "12345.0"), a text "00123" keeps its zeros, a date cell gives "yyyy-mm-dd" (with " hh:mm:ss" when
// it has a time of day), whichever date system (1900 or 1904) the workbook uses.
using SheetRows = std::vector<QStringList>;

// What reading a sheet may cost. Cells right of maxColumns are not read. A sheet is refused when
// it has a value below row maxRows, more than maxCells cells (the empty ones left of a row's last
// value count too), more shared texts than cells, or when its package parts inflate to more than
// maxInflatedBytes together.
struct SheetLimits {
    int maxRows = 100000;
    int maxColumns = 256;
    qint64 maxCells = 2000000;
    qint64 maxInflatedBytes = 32ll * 1024 * 1024; // a text of it costs twice as much in memory
};

// Which limit refused a sheet (the caller says it in its own words).
enum class SheetRefusal {
    None,
    TooManyRows,
    TooManyCells,
    TooMuchData,    // the parts inflate beyond maxInflatedBytes
    TooManyStrings, // more shared texts than the sheet can use
    Stopped,        // the progress callback asked to stop
};

// Told how far the reading is (0-99) now and then; returns false to stop.
using SheetProgress = std::function<bool(int percent)>;

// Reads .xlsx (Office Open XML) and legacy .xls (BIFF) workbooks, told apart by their first bytes,
// not by the file name. nullopt with the cause in `error` when the file is missing, truncated or
// not a workbook, or (with `refusal` set) when it goes beyond the limits.
std::optional<SheetRows> readFirstSheet(const QString &path, QString &error, const SheetLimits &limits = {},
                                        SheetRefusal *refusal = nullptr, const SheetProgress &progress = {});

// The text of a number the way a sheet shows it with the General format.
QString numberText(double value);

// A date serial of the workbook's date system as "yyyy-MM-dd" (and " HH:mm:ss" for a time of day).
QString dateSerialText(double serial, bool system1904);

} // namespace platform::spreadsheet
