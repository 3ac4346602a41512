// Legacy .xls workbooks through freexl, which decodes BIFF and gives dates as text already.

#include "platform/spreadsheet/CompoundFile.h"
#include "platform/spreadsheet/SheetReaderParts.h"

#include <QFile>
#include <QHash>
#include <freexl.h>

namespace platform::spreadsheet::detail {

namespace {

struct XlsHandle {
    const void *handle = nullptr;
    ~XlsHandle()
    {
        if (handle)
            freexl_close(handle);
    }
};

// A shared text's cells all point at the library's one copy of it: they share one QString too, so
// that a long text named by many cells is held once.
using SharedTexts = QHash<const char *, QString>;

QString cellText(const FreeXL_CellValue &cell, SharedTexts &shared)
{
    if (cell.type == FREEXL_CELL_SST_TEXT && cell.value.text_value) {
        auto it = shared.find(cell.value.text_value);
        if (it == shared.end())
            it = shared.insert(cell.value.text_value, QString::fromUtf8(cell.value.text_value));
        return *it;
    }
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        return {};
    }
}

// Whether the library may open the workbook: it sets aside room for every cell each sheet states
// (65,536 x 256 cells took 283 MB) before a sheet can be looked at, so the stated sizes are read
// from the file first and a workbook stating more than the limits allow is refused.
bool withinStatedLimits(const QString &path, const SheetLimits &limits, ReadOutcome &outcome)
{
    QString error;
    const auto streams = compoundFileStreams(path, {QStringLiteral("Workbook"), QStringLiteral("Book")}, error);
    if (!streams || streams->empty()) {
        outcome.error = QStringLiteral("the .xls file cannot be read (damaged or not a workbook: %1)")
                            .arg(streams ? QStringLiteral("it has no workbook stream") : error);
        return false;
    }
    qint64 mostRows = 0;
    qint64 cells = 0;
    for (const QByteArray &stream : *streams) { // each reading the file allows
        const StatedSheets stated = statedSheetSizes(stream);
        mostRows = qMax(mostRows, stated.mostRows);
        cells = qMax(cells, stated.totalCells);
    }
    if (mostRows > limits.maxRows) {
        outcome.refuse(
            SheetRefusal::TooManyRows,
            QStringLiteral("the workbook states sheets of %1 rows, below row %2").arg(mostRows).arg(limits.maxRows));
        return false;
    }
    if (cells > limits.maxCells) {
        outcome.refuse(
            SheetRefusal::TooManyCells,
            QStringLiteral("the workbook states %1 cells, more than %2 cells").arg(cells).arg(limits.maxCells));
        return false;
    }
    return true;
}

} // namespace

std::optional<SheetRows> readXlsSheet(const QString &path, const SheetLimits &limits, const SheetProgress &progress,
                                      ReadOutcome &outcome)
{
    if (!withinStatedLimits(path, limits, outcome))
        return std::nullopt;
    XlsHandle xls;
    int rc = freexl_open(QFile::encodeName(path).constData(), &xls.handle);
    if (rc != FREEXL_OK) {
        outcome.error = QStringLiteral("the .xls file cannot be read (damaged or not a workbook; code %1)").arg(rc);
        return std::nullopt;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK) {
        outcome.error = QStringLiteral("the .xls file has no readable worksheet");
        return std::nullopt;
    }
    const int readColumns = qMin(int(columns), limits.maxColumns);
    SheetBuilder sheet(limits);
    SharedTexts shared;
    for (unsigned int r = 0; r < rows; ++r) {
        if (progress && r % 256 == 0 && !progress(int(qint64(r) * 100 / rows))) {
            outcome.stop();
            return std::nullopt;
        }
        for (int c = 0; c < readColumns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xls.handle, r, static_cast<unsigned short>(c), &cell) != FREEXL_OK) {
                outcome.error = QStringLiteral("the .xls file is damaged at row %1").arg(r + 1);
                return std::nullopt;
            }
            if (!sheet.set(int(r), c, cellText(cell, shared), outcome))
                return std::nullopt;
        }
    }
    return sheet.take();
}

} // namespace platform::spreadsheet::detail
