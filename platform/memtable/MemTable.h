#pragma once

#include "platform/memtable/MemField.h"
#include "platform/memtable/RowStore.h"

#include <QObject>
#include <algorithm>
#include <optional>

namespace platform {

// What a view sees of any memory table: fields, visible rows (after the filter) and their values.
// Bound views follow aboutToChange()/changed(); while controls are disabled (a long fill) no signal
// is sent and enabling them sends one pair.
class AbstractMemTable : public QObject {
    Q_OBJECT
public:
    explicit AbstractMemTable(QString name, QObject *parent = nullptr);

    const QString &name() const { return m_name; }
    virtual int fieldCount() const = 0;
    virtual FieldDef fieldDef(int field) const = 0;
    int fieldIndex(const QString &name) const;
    virtual int rowCount() const = 0;                         // visible rows
    virtual QVariant value(int row, int field) const = 0;     // null when out of range
    virtual bool setValue(int row, int field, const QVariant &value) = 0;

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

signals:
    void aboutToChange();
    void changed();

protected:
    // Wraps a change that alters rows or their order.
    template <class F>
    void structural(F &&change)
    {
        if (!m_disabled)
            emit aboutToChange();
        change();
        if (!m_disabled)
            emit changed();
    }

private:
    QString m_name;
    int m_disabled = 0;
};

// A memory table of typed rows. Appending and editing cut texts to their field's width and number
// auto-increment fields; a filter is a named predicate; sorting compares texts without regard to case;
// close() empties the table. Row indexes are those of the visible (filtered) rows. A table may be
// filled apart (on another thread) and its contents swapped in.
template <class Row>
class MemTable : public AbstractMemTable {
public:
    using Predicate = std::function<bool(const Row &)>;

    explicit MemTable(QString name, QObject *parent = nullptr) : AbstractMemTable(std::move(name), parent) {}

    // Replaces the fields and indexes and empties the table.
    void define(FieldList<Row> fields, std::vector<IndexDef> indexes = {})
    {
        structural([&] {
            m_fields = std::move(fields);
            m_indexes = std::move(indexes);
            m_rows.clear();
            m_nextAutoInc = 1;
            m_filterName.clear();
            m_filter = nullptr;
            rebuildView();
        });
    }
    const FieldList<Row> &fields() const { return m_fields; }
    const std::vector<IndexDef> &indexes() const { return m_indexes; }

    void close() { clear(); }
    // Empties the table and gives its storage back.
    void clear()
    {
        structural([&] {
            m_rows.clear();
            std::vector<std::size_t>().swap(m_view);
            m_nextAutoInc = 1;
        });
    }
    // Exchanges fields, indexes, rows and the auto-increment count with another table of the row
    // type (one filled apart, on another thread, before it is handed over). Each table keeps its
    // filter, applied again, and its bound views, which see one reset.
    void swapContents(MemTable &other)
    {
        structural([&] {
            other.structural([&] {
                std::swap(m_fields, other.m_fields);
                std::swap(m_indexes, other.m_indexes);
                std::swap(m_rows, other.m_rows);
                std::swap(m_nextAutoInc, other.m_nextAutoInc);
                std::swap(m_view, other.m_view); // each view is rebuilt in the buffer sized for its rows
                rebuildView();
                other.rebuildView();
            });
        });
    }

    // Exchanges the rows, their view and the auto-increment count with another table of the same
    // fields; fields, indexes and filters stay. Rows are set aside in a table of their own and
    // later given back unchanged or dropped there. Both tables' views see one reset.
    void swapRows(MemTable &other)
    {
        structural([&] {
            other.structural([&] {
                std::swap(m_rows, other.m_rows);
                std::swap(m_view, other.m_view);
                std::swap(m_nextAutoInc, other.m_nextAutoInc);
            });
        });
    }

    // Adds a row at the end and gives its visible index, or -1 when the filter hides it.
    int append(Row row)
    {
        int visible = -1;
        structural([&] {
            fit(row);
            for (int f = 0; f < m_fields.size(); ++f)
                if (m_fields.at(f).type == FieldType::AutoInc)
                    m_fields.at(f).set(row, QVariant(m_nextAutoInc));
            ++m_nextAutoInc;
            m_rows.push_back(std::move(row));
            if (passes(m_rows.back())) {
                m_view.push_back(m_rows.size() - 1);
                visible = int(m_view.size()) - 1;
            }
        });
        return visible;
    }

    // Changes a visible row; texts are cut afterwards and the filter applied again.
    template <class F>
    void edit(int row, F &&change)
    {
        structural([&] {
            Row &r = m_rows[m_view[std::size_t(row)]];
            change(r);
            fit(r);
            rebuildView();
        });
    }

    void removeAt(int row)
    {
        structural([&] {
            m_rows.erase(m_view[std::size_t(row)]);
            rebuildView();
        });
    }

    const Row &row(int visibleRow) const { return m_rows[m_view[std::size_t(visibleRow)]]; }
    // Every row, filter or not, in table order.
    const RowStore<Row> &allRows() const { return m_rows; }

    // Filter: only rows for which the predicate holds are visible.
    void setFilter(const QString &name, Predicate predicate)
    {
        structural([&] {
            m_filterName = name;
            m_filter = std::move(predicate);
            rebuildView();
        });
    }
    void clearFilter() { setFilter(QString(), nullptr); }
    const QString &filterName() const { return m_filterName; }
    bool filtered() const { return bool(m_filter); }

    // Sorts the rows by the named fields (texts without regard to case); stable. The fields'
    // typed comparisons order row numbers, and the rows are then moved once into that order.
    bool sortBy(const QStringList &fieldNames)
    {
        std::vector<const Field<Row> *> keys;
        for (const QString &n : fieldNames) {
            const Field<Row> *f = m_fields.find(n);
            if (!f)
                return false;
            keys.push_back(f);
        }
        structural([&] {
            std::vector<std::size_t> order(m_rows.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                for (const Field<Row> *key : keys) {
                    const int c = key->compare(m_rows[a], m_rows[b]);
                    if (c != 0)
                        return c < 0;
                }
                return false;
            });
            permute(order);
            rebuildView();
        });
        return true;
    }
    bool sortByIndex(const QString &indexName)
    {
        for (const IndexDef &ix : m_indexes)
            if (ix.name.compare(indexName, Qt::CaseInsensitive) == 0)
                return sortBy(ix.fields);
        return false;
    }

    // The first visible row whose fields equal the values (texts without regard to case).
    std::optional<int> locate(const QStringList &fieldNames, const QVariantList &values) const
    {
        if (fieldNames.size() != values.size())
            return std::nullopt;
        std::vector<int> keys;
        for (const QString &n : fieldNames) {
            const int i = m_fields.indexOf(n);
            if (i < 0)
                return std::nullopt;
            keys.push_back(i);
        }
        for (std::size_t v = 0; v < m_view.size(); ++v) {
            const Row &r = m_rows[m_view[v]];
            bool all = true;
            for (std::size_t k = 0; k < keys.size() && all; ++k)
                all = equal(m_fields.at(keys[k]), m_fields.at(keys[k]).get(r), values[qsizetype(k)]);
            if (all)
                return int(v);
        }
        return std::nullopt;
    }

    int fieldCount() const override { return m_fields.size(); }
    FieldDef fieldDef(int field) const override { return m_fields.at(field); }
    int rowCount() const override { return int(m_view.size()); }
    QVariant value(int row, int field) const override
    {
        if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
            return {};
        return m_fields.at(field).get(this->row(row));
    }
    bool setValue(int row, int field, const QVariant &value) override
    {
        if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
            return false;
        edit(row, [&](Row &r) { m_fields.at(field).set(r, fitToField(m_fields.at(field), value)); });
        return true;
    }

    // A field of a visible row by name; null when there is no such field.
    QVariant value(int row, const QString &fieldName) const { return value(row, m_fields.indexOf(fieldName)); }

private:
    void fit(Row &row) const
    {
        for (int f = 0; f < m_fields.size(); ++f)
            if (const auto &cut = m_fields.at(f).fit)
                cut(row);
    }
    // Puts the row that was at order[i] at i, following each cycle of the permutation once.
    void permute(std::vector<std::size_t> &order)
    {
        for (std::size_t start = 0; start < order.size(); ++start) {
            if (order[start] == start)
                continue;
            Row held = std::move(m_rows[start]);
            std::size_t at = start;
            for (;;) {
                const std::size_t from = order[at];
                order[at] = at;
                if (from == start) {
                    m_rows[at] = std::move(held);
                    break;
                }
                m_rows[at] = std::move(m_rows[from]);
                at = from;
            }
        }
    }
    bool passes(const Row &r) const { return !m_filter || m_filter(r); }
    void rebuildView()
    {
        m_view.clear();
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (passes(m_rows[i]))
                m_view.push_back(i);
    }
    static bool equal(const Field<Row> &f, const QVariant &stored, const QVariant &wanted)
    {
        switch (f.type) {
        case FieldType::Text:
        case FieldType::Memo:
            return stored.toString().compare(wanted.toString(), Qt::CaseInsensitive) == 0;
        case FieldType::Float:
            return stored.toDouble() == wanted.toDouble();
        case FieldType::Boolean:
            return stored.toBool() == wanted.toBool();
        default:
            return stored.toLongLong() == wanted.toLongLong();
        }
    }

    FieldList<Row> m_fields;
    std::vector<IndexDef> m_indexes;
    RowStore<Row> m_rows;
    std::vector<std::size_t> m_view;
    QString m_filterName;
    Predicate m_filter;
    qint64 m_nextAutoInc = 1;
};

// Rows whose columns are made at run time (a per-run statistics table): one QVariant per field.
using DynamicRow = QVariantList;

// A run-time field at position index of a DynamicRow.
FieldList<DynamicRow> &addDynamicField(FieldList<DynamicRow> &fields, const FieldDef &def);

} // namespace platform
