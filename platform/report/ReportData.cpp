#include "platform/report/ReportData.h"

#include "platform/memtable/MemTable.h"

namespace platform::report {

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

} // namespace platform::report
