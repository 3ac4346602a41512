#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform::spreadsheet {

// The first worksheet of a workbook as texts, row by row from row 1; a row's list ends at its last
// cell that holds something. Cells read as an operator sees them: 12345 gives "12345" (never
// "12345.0"), a text "00123" keeps its zeros, a date cell gives "yyyy-mm-dd" (with " hh:mm:ss" when
// it has a time of day), whichever date system (1900 or 1904) the workbook uses.
using SheetRows = std::vector<QStringList>;

// Reads .xlsx (Office Open XML) and legacy .xls (BIFF) workbooks, told apart by their first bytes,
// not by the file name. nullopt with the cause in `error` when the file is missing, truncated or
// not a workbook.
std::optional<SheetRows> readFirstSheet(const QString &path, QString &error);

// The text of a number the way a sheet shows it with the General format.
QString numberText(double value);

// A date serial of the workbook's date system as "yyyy-MM-dd" (and " HH:mm:ss" for a time of day).
QString dateSerialText(double serial, bool system1904);

} // namespace platform::spreadsheet
