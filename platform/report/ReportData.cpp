/*
 * Adapts data to the report's row interface: fieldIndex finds a field by name for any source,
 * MemTableSource forwards each call to a memory table, and SnapshotSource copies another source's
 * names and values once into flat vectors.
 */
#include "platform/report/ReportData.h"

#include "platform/memtable/MemTable.h"

namespace platform::report {

// Linear scan, so with duplicate names the lowest index wins; -1 when no name matches.
int ReportDataSource::fieldIndex(const QString &name) const
{
    for (int f = 0; f < fieldCount(); ++f)
        if (fieldName(f).compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}

int MemTableSource::fieldCount() const { return m_table.fieldCount(); }
QString MemTableSource::fieldName(int field) const { return m_table.fieldDef(field).name; }
int MemTableSource::rowCount() const { return m_table.rowCount(); }
QVariant MemTableSource::value(int row, int field) const { return m_table.value(row, field); }

SnapshotSource::SnapshotSource(const ReportDataSource &from)
{
    const int fields = from.fieldCount();
    const int rows = from.rowCount();
    m_names.reserve(size_t(fields));
    for (int f = 0; f < fields; ++f)
        m_names.push_back(from.fieldName(f));
    // Values sit row by row, so value(r, f) is at r * fields + f: row 2, field 1 of 3 fields is
    // index 7.
    m_values.reserve(size_t(fields) * size_t(rows));
    for (int r = 0; r < rows; ++r)
        for (int f = 0; f < fields; ++f)
            m_values.push_back(from.value(r, f));
}

} // namespace platform::report
