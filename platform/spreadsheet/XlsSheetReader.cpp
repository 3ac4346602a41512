// Legacy .xls workbooks through freexl, which decodes BIFF and gives dates as text already.

#include "platform/spreadsheet/SheetReaderParts.h"

#include <QFile>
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

QString cellText(const FreeXL_CellValue &cell)
{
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

} // namespace

std::optional<SheetRows> readXlsSheet(const QString &path, const SheetLimits &limits, const SheetProgress &progress,
                                      ReadOutcome &outcome)
{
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
            if (!sheet.set(int(r), c, cellText(cell), outcome))
                return std::nullopt;
        }
    }
    return sheet.take();
}

} // namespace platform::spreadsheet::detail
