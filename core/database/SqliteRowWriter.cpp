#include "core/database/SqliteRowWriter.h"

#include "core/database/Dialect.h"

#include <QByteArray>
#include <algorithm>
#include <span>
#include <sqlite3.h>
#include <vector>

namespace core {

namespace {

// One value as it is bound: its text or blob kept here until the statement has run.
struct BoundValue {
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};

class SqliteRowWriter final : public TableWriter {
public:
    SqliteRowWriter(sqlite3 *db, int columns) : m_db(db), m_columns(columns)
    {
        // SQLite takes at most 32,766 parameters in a statement.
        m_batchRows = std::max(1, std::min(kSqliteBatchRows, 32766 / std::max(1, columns)));
        m_values.resize(size_t(m_batchRows) * size_t(columns));
    }
    ~SqliteRowWriter() override
    {
        sqlite3_finalize(m_batch);
        sqlite3_finalize(m_single);
    }
    SqliteRowWriter(const SqliteRowWriter &) = delete;
    SqliteRowWriter &operator=(const SqliteRowWriter &) = delete;

    bool prepare(const QString &table, const QStringList &columns, QString *error)
    {
        QStringList names, marks;
        for (const QString &column : columns) {
            names << quotedIdentifier(column);
            marks << QStringLiteral("?");
        }
        const QString head = QStringLiteral("INSERT OR FAIL INTO %1 (%2) VALUES ")
                                 .arg(quotedIdentifier(table), names.join(QLatin1Char(',')));
        const QString row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        QStringList rows(m_batchRows, row);
        if (!prepareOne(head + row, &m_single) || !prepareOne(head + rows.join(QLatin1Char(',')), &m_batch)) {
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        return true;
    }

    bool write(const BackupRow &row, QString *error) override
    {
        BoundValue *values = &m_values[size_t(m_held) * size_t(m_columns)];
        for (int i = 0; i < m_columns; ++i)
            m_heldBytes += take(i < int(row.size()) ? row[size_t(i)] : QVariant(), &values[i]);
        ++m_held;
        ++m_given;
        if (m_held == m_batchRows)
            return runBatch(error);
        if (m_heldBytes >= kSqliteBatchBytes)
            return runSingly(error);
        return true;
    }

    bool finish(QString *error) override { return runSingly(error); }

    qint64 failedRow() const override { return m_failedRow; }

private:
    bool prepareOne(const QString &sql, sqlite3_stmt **statement)
    {
        const QByteArray text = sql.toUtf8();
        return sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), statement, nullptr) == SQLITE_OK;
    }

    // Keeps a value for binding; the bytes it holds back.
    static qint64 take(const QVariant &value, BoundValue *bound)
    {
        if (value.isNull()) {
            bound->type = SQLITE_NULL;
            return 0;
        }
        switch (value.typeId()) {
        case QMetaType::LongLong:
            bound->type = SQLITE_INTEGER;
            bound->integer = value.toLongLong();
            return 0;
        case QMetaType::Double:
            bound->type = SQLITE_FLOAT;
            bound->real = value.toDouble();
            return 0;
        case QMetaType::QByteArray:
            bound->type = SQLITE_BLOB;
            bound->bytes = value.toByteArray();
            break;
        default:
            bound->type = SQLITE_TEXT;
            bound->bytes = value.toString().toUtf8();
            break;
        }
        return bound->bytes.size();
    }

    // Binds the held rows from `first` on, `count` of them, to `statement`'s parameters in order.
    int bind(sqlite3_stmt *statement, int first, int count)
    {
        int rc = SQLITE_OK;
        const BoundValue *values = &m_values[size_t(first) * size_t(m_columns)];
        for (int i = 0; i < count * m_columns && rc == SQLITE_OK; ++i) {
            const BoundValue &v = values[i];
            switch (v.type) {
            case SQLITE_INTEGER: rc = sqlite3_bind_int64(statement, i + 1, v.integer); break;
            case SQLITE_FLOAT: rc = sqlite3_bind_double(statement, i + 1, v.real); break;
            case SQLITE_BLOB:
                rc = sqlite3_bind_blob64(statement, i + 1, v.bytes.constData(), sqlite3_uint64(v.bytes.size()),
                                         SQLITE_STATIC);
                break;
            case SQLITE_TEXT:
                rc = sqlite3_bind_text64(statement, i + 1, v.bytes.constData(), sqlite3_uint64(v.bytes.size()),
                                         SQLITE_STATIC, SQLITE_UTF8);
                break;
            default: rc = sqlite3_bind_null(statement, i + 1); break;
            }
        }
        return rc;
    }

    // Runs `statement` on the rows bound to it; on failure `rowsBefore` more than SQLite's count of
    // the rows it wrote names the failing one.
    bool run(sqlite3_stmt *statement, int bindCode, qint64 rowsBefore, QString *error)
    {
        const int rc = bindCode == SQLITE_OK ? sqlite3_step(statement) : bindCode;
        const qint64 written = rc == SQLITE_DONE || bindCode != SQLITE_OK ? 0 : sqlite3_changes64(m_db);
        sqlite3_reset(statement);
        // The statement keeps no pointer into values that are let go.
        sqlite3_clear_bindings(statement);
        if (rc == SQLITE_DONE)
            return true;
        m_failedRow = rowsBefore + written + 1;
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }

    qint64 firstHeldRow() const { return m_given - m_held; } // rows of the table before the held ones

    // A written row's text and blobs are let go: a slot that a later row fills with a null or a
    // number would otherwise hold them (a picture per slot) until the table ends.
    void release(int rows)
    {
        for (BoundValue &v : std::span(m_values).first(size_t(rows) * size_t(m_columns)))
            v.bytes = QByteArray();
    }

    bool runBatch(QString *error)
    {
        const qint64 before = firstHeldRow();
        const int rows = m_held;
        m_held = 0;
        m_heldBytes = 0;
        const bool ok = run(m_batch, bind(m_batch, 0, rows), before, error);
        release(rows);
        return ok;
    }

    bool runSingly(QString *error)
    {
        const qint64 before = firstHeldRow();
        const int rows = m_held;
        m_held = 0;
        m_heldBytes = 0;
        bool ok = true;
        for (int i = 0; i < rows && ok; ++i)
            ok = run(m_single, bind(m_single, i, 1), before + i, error);
        release(rows);
        return ok;
    }

    sqlite3 *m_db;
    int m_columns;
    int m_batchRows = 1;
    sqlite3_stmt *m_batch = nullptr;
    sqlite3_stmt *m_single = nullptr;
    std::vector<BoundValue> m_values; // the held rows' values, row after row
    int m_held = 0;                   // rows held, not yet written
    qint64 m_heldBytes = 0;           // their text and blob bytes
    qint64 m_given = 0;               // rows given so far
    qint64 m_failedRow = 0;
};

} // namespace

std::unique_ptr<TableWriter> makeSqliteRowWriter(sqlite3 *db, const QString &table, const QStringList &columns,
                                                 QString *error)
{
    auto writer = std::make_unique<SqliteRowWriter>(db, int(columns.size()));
    if (!writer->prepare(table, columns, error))
        return nullptr;
    return writer;
}

} // namespace core
