/*
 * Holds the non-template parts of the memory tables: cutting a value to a text field's width,
 * comparing two stored values by field type, finding a field by name case-insensitively, and
 * counting nested disable/enable calls so bound views see one aboutToChange/changed pair.
 * addDynamicField builds the getter, setter and comparator of a run-time field at a fixed position
 * of a DynamicRow, and its comparator relies on compareFieldValues.
 */
#include "platform/memtable/MemTable.h"

namespace platform {

QVariant fitToField(const FieldDef &def, const QVariant &value)
{
    // Only Text fields with a positive width are cut; Memo fields, a zero width and null values
    // pass unchanged. For example, width 5 turns "abcdefg" into "abcde".
    if (def.type == FieldType::Text && def.width > 0 && !value.isNull()) {
        const QString s = value.toString();
        if (s.size() > def.width)
            return s.left(def.width);
    }
    return value;
}

namespace {

// The text a variant holds, by reference when it holds a QString, else converted into `spare`.
const QString &textOf(const QVariant &v, QString &spare)
{
    // A held QString is returned by reference and not copied. The result lives in v or in spare,
    // so both must outlive its use, as the call below ensures for one comparison.
    if (v.metaType().id() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    spare = v.toString();
    return spare;
}

} // namespace

int compareFieldValues(FieldType type, const QVariant &a, const QVariant &b)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo: {
        QString spareA, spareB;
        return compareTexts(textOf(a, spareA), textOf(b, spareB));
    }
    case FieldType::Float:
        return compareValues(a.toDouble(), b.toDouble());
    case FieldType::AutoInc:
    case FieldType::Integer:
    case FieldType::Boolean:
        break;
    }
    // Integer, AutoInc and Boolean all reach here and compare as 64-bit integers, so false sorts
    // before true.
    return compareValues(a.toLongLong(), b.toLongLong());
}

AbstractMemTable::AbstractMemTable(QString name, QObject *parent) : QObject(parent), m_name(std::move(name)) {}

int AbstractMemTable::fieldIndex(const QString &name) const
{
    // This is a linear search, and when names differ only by case the first match wins.
    for (int i = 0; i < fieldCount(); ++i)
        if (fieldDef(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void AbstractMemTable::disableControls()
{
    // Only the outermost of nested calls sends aboutToChange. Two disables followed by two enables
    // send a single pair of signals.
    if (m_disabled++ == 0)
        emit aboutToChange();
}

void AbstractMemTable::enableControls()
{
    // An unmatched enable is ignored, so the counter never goes below zero.
    if (m_disabled == 0)
        return;
    if (--m_disabled == 0)
        emit changed();
}

FieldList<DynamicRow> &addDynamicField(FieldList<DynamicRow> &fields, const FieldDef &def)
{
    // The index is the field's position when it is added, so dynamic fields must be added in the
    // order of the row's elements.
    const int index = fields.size();
    return fields.custom(
        def,
        [index](const DynamicRow &r) { return index < r.size() ? r[index] : QVariant(); },
        [index](DynamicRow &r, const QVariant &v) {
            // Setting pads a short row with nulls up to the index. Reading past a row's end gives
            // null instead.
            while (r.size() <= index)
                r.append(QVariant());
            r[index] = v;
        },
        [index, type = def.type](const DynamicRow &a, const DynamicRow &b) {
            // A single static null stands in for an element that a short row lacks.
            static const QVariant missing;
            return compareFieldValues(type, index < a.size() ? a[index] : missing, index < b.size() ? b[index] : missing);
        });
}

} // namespace platform
