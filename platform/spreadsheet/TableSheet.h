#pragma once

#include <QString>
#include <QVariant>
#include <vector>

class QAbstractItemModel;

namespace platform {
class AbstractMemTable;
}

namespace platform::spreadsheet {

// A table to write as one sheet: a caption row, then one row per data row.
class SheetSource {
public:
    virtual ~SheetSource() = default;
    virtual int columnCount() const = 0;
    virtual QString caption(int column) const = 0;
    virtual double widthChars(int column) const = 0; // 0: Excel's default
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int column) const = 0; // native types: bool, numbers, dates, texts
};

// A column taken from a grid: what it shows, under which caption, how wide on screen.
struct SheetColumn {
    QString field;       // memory table: the field name; item model: unused
    int modelColumn = -1; // item model: the column; memory table: unused
    QString caption;
    int widthPixels = 0;
};

// Screen pixels to Excel's character widths (about 7 pixels a character).
double pixelsToChars(int pixels);

// The visible rows of a memory table over the named fields.
class MemTableSheet : public SheetSource {
public:
    MemTableSheet(const AbstractMemTable &table, std::vector<SheetColumn> columns);
    int columnCount() const override { return int(m_columns.size()); }
    QString caption(int column) const override { return m_columns[std::size_t(column)].caption; }
    double widthChars(int column) const override;
    int rowCount() const override;
    QVariant value(int row, int column) const override;

private:
    const AbstractMemTable &m_table;
    std::vector<SheetColumn> m_columns;
    std::vector<int> m_fields;
};

// The rows of any item model: Qt::EditRole values, or the check state for a checkable column.
class ItemModelSheet : public SheetSource {
public:
    ItemModelSheet(const QAbstractItemModel &model, std::vector<SheetColumn> columns);
    int columnCount() const override { return int(m_columns.size()); }
    QString caption(int column) const override { return m_columns[std::size_t(column)].caption; }
    double widthChars(int column) const override;
    int rowCount() const override;
    QVariant value(int row, int column) const override;

private:
    const QAbstractItemModel &m_model;
    std::vector<SheetColumn> m_columns;
};

// Writes the table into a new workbook at `path`: bold captions, cells of their native types.
bool writeTableXlsx(const SheetSource &table, const QString &path, const QString &sheetName, QString *error = nullptr);

} // namespace platform::spreadsheet
