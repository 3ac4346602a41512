#pragma once

#include "platform/memtable/MemTable.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace platform {

// One Qt table model for any memory table: one column per field (header = field name, until a view
// sets captions), one row per visible row. Booleans show as check states. Follows the table's
// changes; while the table's controls are disabled the model shows nothing and is reset when they
// are enabled again.
class MemTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MemTableModel(AbstractMemTable *table, QObject *parent = nullptr);

    AbstractMemTable *table() const { return m_table; }
    void setCaption(const QString &fieldName, const QString &caption);
    void setEditable(bool editable) { m_editable = editable; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QPointer<AbstractMemTable> m_table;
    QHash<int, QString> m_captions;
    bool m_editable = false;
    bool m_resetting = false;
};

} // namespace platform
