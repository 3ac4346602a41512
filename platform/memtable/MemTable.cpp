#include "platform/memtable/MemTable.h"

namespace platform {

QVariant fitToField(const FieldDef &def, const QVariant &value)
{
    if (def.type == FieldType::Text && def.width > 0 && !value.isNull()) {
        const QString s = value.toString();
        if (s.size() > def.width)
            return s.left(def.width);
    }
    return value;
}

AbstractMemTable::AbstractMemTable(QString name, QObject *parent) : QObject(parent), m_name(std::move(name)) {}

int AbstractMemTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fieldCount(); ++i)
        if (fieldDef(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void AbstractMemTable::disableControls()
{
    if (m_disabled++ == 0)
        emit aboutToChange();
}

void AbstractMemTable::enableControls()
{
    if (m_disabled == 0)
        return;
    if (--m_disabled == 0)
        emit changed();
}

FieldList<DynamicRow> &addDynamicField(FieldList<DynamicRow> &fields, const FieldDef &def)
{
    const int index = fields.size();
    return fields.custom(
        def,
        [index](const DynamicRow &r) { return index < r.size() ? r[index] : QVariant(); },
        [index](DynamicRow &r, const QVariant &v) {
            while (r.size() <= index)
                r.append(QVariant());
            r[index] = v;
        });
}

} // namespace platform
