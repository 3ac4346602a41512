#pragma once

// The two format readers behind readFirstSheet.

#include "platform/spreadsheet/SheetReader.h"

namespace platform::spreadsheet::detail {

std::optional<SheetRows> readXlsxSheet(const QString &path, QString &error);
std::optional<SheetRows> readXlsSheet(const QString &path, QString &error);

// Whether an Excel number format (its id and, for ids of the workbook's own, its code) shows a date.
bool isDateFormat(int numFmtId, const QString &formatCode);

} // namespace platform::spreadsheet::detail
