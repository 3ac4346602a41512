#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace platform {
class AbstractMemTable;
}

namespace platform::report {

// The rows a report runs over, in their order. Field names compare without regard to case.
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;

    int fieldIndex(const QString &name) const;
};

// A memory table's visible rows (under its filter) as report data.
class MemTableSource : public ReportDataSource {
public:
    explicit MemTableSource(const AbstractMemTable &table) : m_table(table) {}
    int fieldCount() const override;
    QString fieldName(int field) const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;

private:
    const AbstractMemTable &m_table;
};

// A copy of another source's rows, taken once; it may be read on another thread while the original
// goes on changing.
class SnapshotSource : public ReportDataSource {
public:
    explicit SnapshotSource(const ReportDataSource &from);
    int fieldCount() const override { return int(m_names.size()); }
    QString fieldName(int field) const override { return m_names.at(size_t(field)); }
    int rowCount() const override { return m_names.empty() ? 0 : int(m_values.size() / m_names.size()); }
    QVariant value(int row, int field) const override { return m_values.at(size_t(row) * m_names.size() + size_t(field)); }

private:
    std::vector<QString> m_names;
    std::vector<QVariant> m_values; // row by row
};

// The caller's values, asked before the row's fields: returns true and fills `value` for a name
// it knows. `row` is the current data row, -1 where there is none (and while a template is checked
// before the layout). Runs on the thread that lays the report out.
using ValueCallback = std::function<bool(const QString &name, int row, QVariant &value)>;

} // namespace platform::report
