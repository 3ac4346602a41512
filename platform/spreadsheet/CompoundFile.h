#pragma once

// The streams of a compound file, the container of legacy .xls workbooks, read without the .xls
// library: enough to look at a workbook before the library spends memory on it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform::spreadsheet::detail {

// Every stream whose name is one of `names` (compared without regard to case). A stream short
// enough to belong in the small-stream area is given as read from there and, when the file allows
// it, also as read from the ordinary sectors, since a reader may take either. nullopt with the
// cause in `error` when the file is not a compound file or its tables are damaged.
std::optional<std::vector<QByteArray>> compoundFileStreams(const QString &path, const QStringList &names,
                                                           QString &error);

// The size a workbook stream's DIMENSION records state, the largest reading of each.
struct StatedSheets {
    qint64 mostRows = 0;   // the most rows any sheet states
    qint64 totalCells = 0; // rows times columns, summed over the sheets
};
StatedSheets statedSheetSizes(const QByteArray &workbookStream);

} // namespace platform::spreadsheet::detail
