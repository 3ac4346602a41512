/*
 * Adapts two kinds of grid, a memory table and a Qt item model, to SheetSource. writeTableXlsx
 * writes any SheetSource to a new workbook: a bold caption row, then one row per data row with
 * values in their native types. Column widths given in screen pixels are converted to character
 * widths on the way.
 */
#include "platform/spreadsheet/TableSheet.h"

#include "platform/memtable/MemTable.h"
#include "platform/spreadsheet/XlsxWriter.h"

#include <QAbstractItemModel>

namespace platform::spreadsheet {

double pixelsToChars(int pixels)
{
    // Widths of zero or less give 0, which writeTableXlsx takes as leaving the column at its
    // default width. 140 pixels gives 20 characters.
    return pixels > 0 ? pixels / 7.0 : 0.0;
}

MemTableSheet::MemTableSheet(const AbstractMemTable &table, std::vector<SheetColumn> columns)
    : m_table(table), m_columns(std::move(columns))
{
    // Field names are resolved once here, and m_fields runs parallel to m_columns, so value()
    // needs no lookup per cell.
    for (const SheetColumn &c : m_columns)
        m_fields.push_back(m_table.fieldIndex(c.field));
}

double MemTableSheet::widthChars(int column) const { return pixelsToChars(m_columns[std::size_t(column)].widthPixels); }
int MemTableSheet::rowCount() const { return m_table.rowCount(); }

QVariant MemTableSheet::value(int row, int column) const
{
    const int field = m_fields[std::size_t(column)];
    // A negative index gives an empty value without reaching the table.
    return field < 0 ? QVariant() : m_table.value(row, field);
}

ItemModelSheet::ItemModelSheet(const QAbstractItemModel &model, std::vector<SheetColumn> columns)
    : m_model(model), m_columns(std::move(columns))
{
}

double ItemModelSheet::widthChars(int column) const { return pixelsToChars(m_columns[std::size_t(column)].widthPixels); }
int ItemModelSheet::rowCount() const { return m_model.rowCount(); }

QVariant ItemModelSheet::value(int row, int column) const
{
    const QModelIndex index = m_model.index(row, m_columns[std::size_t(column)].modelColumn);
    // A column whose model answers CheckStateRole is written as a bool that is true only for
    // Qt::Checked, so a partly checked cell reads as false.
    const QVariant check = m_model.data(index, Qt::CheckStateRole);
    if (check.isValid())
        return check.toInt() == Qt::Checked;
    const QVariant edit = m_model.data(index, Qt::EditRole);
    // EditRole keeps the native type. DisplayRole is the fallback for models that give no edit
    // value.
    return edit.isValid() ? edit : m_model.data(index, Qt::DisplayRole);
}

bool writeTableXlsx(const SheetSource &table, const QString &path, const QString &sheetName, QString *error)
{
    XlsxWriter book(path);
    book.addSheet(sheetName);
    CellFormat head;
    head.bold = true;
    for (int c = 0; c < table.columnCount(); ++c) {
        // Captions take row 0, so data row r is written to sheet row r + 1.
        book.writeText(0, c, table.caption(c), head);
        if (const double w = table.widthChars(c); w > 0)
            book.setColumnWidth(c, w);
    }
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c)
            book.writeValue(r + 1, c, table.value(r, c));
    // Whether the workbook was written, and any error text, come from close alone.
    return book.close(error);
}

} // namespace platform::spreadsheet
