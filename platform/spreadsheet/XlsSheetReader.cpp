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

std::optional<SheetRows> readXlsSheet(const QString &path, QString &error)
{
    XlsHandle xls;
    int rc = freexl_open(QFile::encodeName(path).constData(), &xls.handle);
    if (rc != FREEXL_OK) {
        error = QStringLiteral("the .xls file cannot be read (damaged or not a workbook; code %1)").arg(rc);
        return std::nullopt;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK) {
        error = QStringLiteral("the .xls file has no readable worksheet");
        return std::nullopt;
    }
    SheetRows sheet;
    sheet.reserve(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xls.handle, r, c, &cell) != FREEXL_OK) {
                error = QStringLiteral("the .xls file is damaged at row %1").arg(r + 1);
                return std::nullopt;
            }
            row << cellText(cell);
        }
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
        sheet.push_back(row);
    }
    while (!sheet.empty() && sheet.back().isEmpty())
        sheet.pop_back();
    return sheet;
}

} // namespace platform::spreadsheet::detail
