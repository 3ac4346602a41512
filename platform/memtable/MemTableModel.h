#pragma once

#include "platform/memtable/MemTable.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>
#include <vector>

namespace platform {

// One Qt table model for any memory table: one column per field (header = field name, until a view
// sets captions), or the fields a view names, in its order; one row per visible row. Booleans show
// as check states. Follows the table's changes; while the table's controls are disabled the model
// shows nothing and is reset when they are enabled again.
class MemTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MemTableModel(AbstractMemTable *table, QObject *parent = nullptr);

    // Colours of a cell (Qt::BackgroundRole, Qt::ForegroundRole): the visible row, the field, the
    // role; a null value leaves the view's own.
    using CellStyle = std::function<QVariant(int row, int field, int role)>;

    AbstractMemTable *table() const { return m_table; }
    void setCaption(const QString &fieldName, const QString &caption);
    // Shows these fields, in this order (names the table lacks are left out); empty: every field.
    // Kept by name, so a table whose fields are defined anew keeps its columns.
    void setColumns(const QStringList &fieldNames);
    // The table's field shown in a column, -1 when none.
    int fieldOfColumn(int column) const;
    void setCellStyle(CellStyle style) { m_style = std::move(style); }
    // The text a cell shows (Qt::DisplayRole) for a field's stored value; unset: the value itself.
    using DisplayText = std::function<QVariant(int field, const QVariant &value)>;
    void setDisplayText(DisplayText display) { m_display = std::move(display); }
    void setEditable(bool editable) { m_editable = editable; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void mapColumns();

    QPointer<AbstractMemTable> m_table;
    QStringList m_columnNames;
    std::vector<int> m_columnFields; // the field of each column, when columns are named
    CellStyle m_style;
    DisplayText m_display;
    QHash<int, QString> m_captions;
    bool m_editable = false;
    bool m_resetting = false;
};

} // namespace platform
