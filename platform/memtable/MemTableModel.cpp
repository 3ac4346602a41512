#include "platform/memtable/MemTableModel.h"

namespace platform {

MemTableModel::MemTableModel(AbstractMemTable *table, QObject *parent) : QAbstractTableModel(parent), m_table(table)
{
    connect(table, &AbstractMemTable::aboutToChange, this, [this] {
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
    });
    connect(table, &AbstractMemTable::changed, this, [this] {
        if (m_resetting) {
            m_resetting = false;
            endResetModel();
        }
    });
}

void MemTableModel::setCaption(const QString &fieldName, const QString &caption)
{
    const int field = m_table ? m_table->fieldIndex(fieldName) : -1;
    if (field < 0)
        return;
    m_captions[field] = caption;
    emit headerDataChanged(Qt::Horizontal, field, field);
}

int MemTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_table || m_resetting)
        return 0;
    return m_table->rowCount();
}

int MemTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_table || m_resetting)
        return 0;
    return m_table->fieldCount();
}

QVariant MemTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_table || m_resetting || !index.isValid())
        return {};
    const bool boolean = m_table->fieldDef(index.column()).type == FieldType::Boolean;
    const QVariant v = m_table->value(index.row(), index.column());
    if (boolean) {
        if (role == Qt::CheckStateRole)
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return v;
    return {};
}

bool MemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_editable || !m_table || !index.isValid())
        return false;
    const bool boolean = m_table->fieldDef(index.column()).type == FieldType::Boolean;
    if (boolean ? role != Qt::CheckStateRole : role != Qt::EditRole)
        return false;
    const QVariant v = boolean ? QVariant(value.toInt() == Qt::Checked) : value;
    // The table's own signals reset the model: an edit may move the row out of the filter.
    return m_table->setValue(index.row(), index.column(), v);
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_table)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return m_captions.value(section, m_table->fieldDef(section).name);
}

Qt::ItemFlags MemTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid() && m_table) {
        if (m_table->fieldDef(index.column()).type == FieldType::Boolean)
            f |= Qt::ItemIsUserCheckable;
        else if (m_table->fieldDef(index.column()).type != FieldType::AutoInc)
            f |= Qt::ItemIsEditable;
    }
    return f;
}

} // namespace platform
