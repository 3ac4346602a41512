/*
 * Adapts an AbstractMemTable to Qt's table model. The table's aboutToChange/changed pair drives
 * one model reset, and m_resetting makes the model report no rows or columns in between. Columns
 * are either every field in table order or the named fields, which mapColumns turns into field
 * indexes. That mapping is redone after every change, so named columns survive a table whose
 * fields are defined anew. Cells are read and written through the table's value/setValue, booleans
 * travel as check states, and colours and display text come from optional callbacks.
 */
#include "platform/memtable/MemTableModel.h"

namespace platform {

MemTableModel::MemTableModel(AbstractMemTable *table, QObject *parent) : QAbstractTableModel(parent), m_table(table)
{
    // The flag ensures beginResetModel is never called twice without an endResetModel between
    // them.
    connect(table, &AbstractMemTable::aboutToChange, this, [this] {
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
    });
    connect(table, &AbstractMemTable::changed, this, [this] {
        // Columns are remapped on every change, even one that did not start a reset, because field
        // indexes may have moved after define.
        mapColumns();
        if (m_resetting) {
            m_resetting = false;
            endResetModel();
        }
    });
}

void MemTableModel::setCaption(const QString &fieldName, const QString &caption)
{
    // An unknown field name or a missing table does nothing. Captions are keyed by field index.
    const int field = m_table ? m_table->fieldIndex(fieldName) : -1;
    if (field < 0)
        return;
    m_captions[field] = caption;
    // A field may be shown in more than one column, so each column showing it gets its own header
    // signal.
    for (int column = 0; column < columnCount(); ++column)
        if (fieldOfColumn(column) == field)
            emit headerDataChanged(Qt::Horizontal, column, column);
}

void MemTableModel::setColumns(const QStringList &fieldNames)
{
    beginResetModel();
    m_columnNames = fieldNames;
    mapColumns();
    endResetModel();
}

void MemTableModel::mapColumns()
{
    m_columnFields.clear();
    if (!m_table)
        return;
    // Names the table lacks are dropped and later columns shift left. For example, names A, X, B
    // with X unknown give two columns, for A and B.
    for (const QString &name : m_columnNames)
        if (const int field = m_table->fieldIndex(name); field >= 0)
            m_columnFields.push_back(field);
}

int MemTableModel::fieldOfColumn(int column) const
{
    if (!m_table || column < 0)
        return -1;
    // With no names, a column number is simply the field index.
    if (m_columnNames.isEmpty())
        return column < m_table->fieldCount() ? column : -1;
    return column < int(m_columnFields.size()) ? m_columnFields[std::size_t(column)] : -1;
}

int MemTableModel::rowCount(const QModelIndex &parent) const
{
    // During a reset, views read no rows or columns from a table that is in the middle of a
    // change.
    if (parent.isValid() || !m_table || m_resetting)
        return 0;
    return m_table->rowCount();
}

int MemTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_table || m_resetting)
        return 0;
    return m_columnNames.isEmpty() ? m_table->fieldCount() : int(m_columnFields.size());
}

QVariant MemTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_table || m_resetting || !index.isValid())
        return {};
    const int field = fieldOfColumn(index.column());
    if (field < 0)
        return {};
    // Colour roles are answered before the boolean check, so check columns can be coloured too.
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole)
        return m_style ? m_style(index.row(), field, role) : QVariant();
    const bool boolean = m_table->fieldDef(field).type == FieldType::Boolean;
    QVariant v = m_table->value(index.row(), field);
    // Boolean cells carry only a check state. Their display and edit roles give null, so no
    // true/false text appears beside the box.
    if (boolean) {
        if (role == Qt::CheckStateRole)
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole && m_display)
        return m_display(field, v);
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return v;
    return {};
}

bool MemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int field = fieldOfColumn(index.column());
    if (!m_editable || !m_table || !index.isValid() || field < 0)
        return false;
    const bool boolean = m_table->fieldDef(field).type == FieldType::Boolean;
    // Booleans accept only CheckStateRole and every other field accepts only EditRole.
    if (boolean ? role != Qt::CheckStateRole : role != Qt::EditRole)
        return false;
    // The check state is turned back into a value: Qt::Checked becomes true and anything else
    // becomes false.
    const QVariant v = boolean ? QVariant(value.toInt() == Qt::Checked) : value;
    // The table's own signals reset the model: an edit may move the row out of the filter.
    return m_table->setValue(index.row(), field, v);
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_table)
        return {};
    // The vertical header numbers visible rows from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    const int field = fieldOfColumn(section);
    if (field < 0)
        return {};
    // The caption falls back to the field's own name.
    return m_captions.value(field, m_table->fieldDef(field).name);
}

Qt::ItemFlags MemTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int field = fieldOfColumn(index.column());
    // AutoInc fields are never editable, and booleans become checkable instead of editable.
    if (m_editable && index.isValid() && m_table && field >= 0) {
        if (m_table->fieldDef(field).type == FieldType::Boolean)
            f |= Qt::ItemIsUserCheckable;
        else if (m_table->fieldDef(field).type != FieldType::AutoInc)
            f |= Qt::ItemIsEditable;
    }
    return f;
}

} // namespace platform
