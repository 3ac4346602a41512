/*
 * Streams rows into a PostgreSQL table by taking libpq's PGconn from the Qt connection and driving
 * COPY FROM STDIN on it directly. PgCopyWriter opens the COPY in begin(), gathers encoded lines in
 * m_pending and sends them in pieces, and ends the COPY in finish(). Any failure ends the COPY as
 * failed and clears m_conn, so every later write returns false. PgCopyTableWriter wraps it for a
 * restore: it drops the table's primary and unique keys and other indexes, streams the rows, then
 * makes the keys and indexes again. makePgCopyTableWriter builds that wrapper and begins it.
 */
#include "core/database/PgCopyWriter.h"

#include "core/database/SqlScript.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <postgresql/libpq-fe.h>

namespace core {

namespace {

// Rows are sent in pieces of about this size.
constexpr qsizetype kSendBytes = qsizetype{256} * 1024;

// Null unless the connection is open and its driver hands out a libpq handle. The variant holds
// the PGconn pointer itself, so constData() points at that pointer and is dereferenced once.
PGconn *handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver registers the pointer under libpq's struct name.
    const char *type = handle.typeName();
    if (!handle.isValid() || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

QByteArray quotedIdentifier(PGconn *conn, const QString &name)
{
    const QByteArray bytes = name.toLower().toUtf8(); // the schema's names are unquoted: folded
    // The name comes back in double quotes with inner quotes doubled, e.g. Orders becomes
    // "orders". On a null result the name is left empty, and the malformed statement is refused by
    // the server in begin().
    char *quoted = PQescapeIdentifier(conn, bytes.constData(), size_t(bytes.size()));
    QByteArray result(quoted ? quoted : "");
    PQfreemem(quoted);
    return result;
}

QString connectionError(PGconn *conn)
{
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

// Reads every result the COPY left; the error of the first that failed, or empty.
QString drainResults(PGconn *conn)
{
    QString error;
    // PQgetResult gives null only once the command is fully done, and the connection cannot run
    // another query until then.
    while (PGresult *result = PQgetResult(conn)) {
        if (error.isEmpty() && PQresultStatus(result) != PGRES_COMMAND_OK)
            error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
    }
    return error;
}

} // namespace

PgCopyWriter::PgCopyWriter(const QSqlDatabase &db, QString table, QStringList columns)
    : m_db(db), m_table(std::move(table)), m_columns(std::move(columns))
{
}

// abort() does nothing when no COPY is open, so a writer that finished or never began ends
// quietly.
PgCopyWriter::~PgCopyWriter()
{
    abort();
}

// The error is stored before abort() so it outlives the teardown. Returning false lets callers
// write `return fail(...)`.
bool PgCopyWriter::fail(const QString &error)
{
    m_error = error;
    abort();
    return false;
}

void PgCopyWriter::abort()
{
    auto *conn = static_cast<PGconn *>(m_conn);
    if (!conn)
        return;
    // m_conn is cleared first, so a second abort, e.g. from the destructor after fail(), returns
    // at once. A non-null message to PQputCopyEnd makes the server fail the COPY; the result that
    // follows is read and dropped.
    m_conn = nullptr;
    m_pending.clear();
    PQputCopyEnd(conn, "the restore ended the copy");
    drainResults(conn);
}

bool PgCopyWriter::begin()
{
    PGconn *conn = handleOf(m_db);
    if (!conn) {
        m_error = QStringLiteral("not an open PostgreSQL connection");
        return false;
    }
    // Table Orders with columns Id, Name gives COPY "orders" ("id", "name") FROM STDIN.
    QByteArray sql = "COPY " + quotedIdentifier(conn, m_table) + " (";
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        sql += (i ? ", " : "") + quotedIdentifier(conn, m_columns.at(i));
    sql += ") FROM STDIN";
    PGresult *result = PQexec(conn, sql.constData());
    // Only PGRES_COPY_IN means the server waits for rows. Otherwise its message is kept, and the
    // leftover results are read so the connection can run queries again.
    const bool copying = PQresultStatus(result) == PGRES_COPY_IN;
    if (!copying)
        m_error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    if (!copying) {
        drainResults(conn);
        return false;
    }
    // m_conn is set only on success; write, flush and finish all test it.
    m_conn = conn;
    return true;
}

bool PgCopyWriter::write(const PgCopyRow &row)
{
    if (!m_conn)
        return false;
    if (row.size() != size_t(m_columns.size()))
        return fail(QStringLiteral("%1 values for %2 columns").arg(row.size()).arg(m_columns.size()));
    appendPgCopyLine(m_pending, row);
    // A row is sent only once the buffer reaches kSendBytes. With rows of about 1 KiB, some 256
    // rows go in one PQputCopyData call.
    return m_pending.size() < kSendBytes || flush();
}

bool PgCopyWriter::writeLine(QByteArrayView line)
{
    if (!m_conn)
        return false;
    // The field count is tabs plus one, so "1\tabc" is two fields. A line feed inside the line
    // would start a second row.
    if (line.count('\t') + 1 != m_columns.size() || line.contains('\n'))
        return fail(QStringLiteral("a line of COPY text that is not one row of %1 values").arg(m_columns.size()));
    m_pending.append(line.data(), line.size());
    m_pending.append('\n');
    return m_pending.size() < kSendBytes || flush();
}

bool PgCopyWriter::flush()
{
    auto *conn = static_cast<PGconn *>(m_conn);
    // Any return other than 1 counts as failure, and libpq's connection message becomes the error.
    if (!m_pending.isEmpty() && PQputCopyData(conn, m_pending.constData(), int(m_pending.size())) != 1)
        return fail(connectionError(conn));
    m_pending.clear();
    return true;
}

bool PgCopyWriter::finish()
{
    auto *conn = static_cast<PGconn *>(m_conn);
    if (!conn)
        return false;
    if (!flush())
        return false;
    // The writer is closed from here on, whatever the end of the COPY reports.
    m_conn = nullptr;
    if (PQputCopyEnd(conn, nullptr) != 1) {
        m_error = connectionError(conn);
        drainResults(conn);
        return false;
    }
    // The server judges the rows, e.g. a wrong type, only in the results after PQputCopyEnd. The
    // first failed result becomes the error.
    m_error = drainResults(conn);
    return m_error.isEmpty();
}

namespace {

// SQL NULL becomes nullopt. Bytes become bytea's hex form, e.g. \x0aff. Doubles get 17 significant
// digits so they read back exactly, e.g. 0.1 becomes 0.10000000000000001.
std::optional<QString> copyValue(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QByteArray: return QStringLiteral("\\x") + QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 17);
    default: return value.toString();
    }
}

// The statements that make a table's keys and indexes again, as the server describes them.
bool keysAndIndexes(QSqlDatabase &db, const QString &table, QStringList *drops, QStringList *makes, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT conname, pg_get_constraintdef(oid) FROM pg_constraint WHERE conrelid = "
                             "to_regclass(?) AND contype IN ('p', 'u') ORDER BY conname"));
    // Lower-cased to match the folded, unquoted names of the schema. to_regclass gives null for an
    // unknown table, which yields no rows.
    const QString qualified = QStringLiteral("public.") + table.toLower();
    q.addBindValue(qualified);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    QSet<QString> constraintIndexes;
    while (q.next()) {
        const QString name = q.value(0).toString();
        // A key's backing index appears in pg_indexes under the key's name. Remembering the names
        // keeps that index from being dropped and made a second time as a plain index.
        constraintIndexes.insert(name);
        *drops << QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT \"%2\"").arg(qualified, name);
        *makes << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT \"%2\" %3").arg(qualified, name, q.value(1).toString());
    }
    q.prepare(
        QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'public' AND tablename = ?"));
    q.addBindValue(table.toLower());
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        if (constraintIndexes.contains(q.value(0).toString()))
            continue;
        *drops << QStringLiteral("DROP INDEX public.\"%1\"").arg(q.value(0).toString());
        *makes << q.value(1).toString();
    }
    return true;
}

// Runs the statements in order; the first failure gives the server's words.
bool execAll(QSqlDatabase &db, const QStringList &statements, QString *error)
{
    const ScriptRunResult run = runSqlStatements(db, statements, false);
    if (!run.ok)
        *error = run.error;
    return run.ok;
}

// The rows go into the table without its keys and indexes, which are made again once they are
// all in: one sort per index rather than an index update per row, as pg_restore does it.
class PgCopyTableWriter final : public TableWriter {
public:
    PgCopyTableWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns)
        : m_db(db), m_table(table), m_writer(db, table, columns), m_row(size_t(columns.size()))
    {
    }
    bool begin(QString *error)
    {
        QStringList drops;
        // The drops run before the COPY opens, because no other query may use the connection while
        // it is open. m_makes waits for finish().
        if (!keysAndIndexes(m_db, m_table, &drops, &m_makes, error) || !execAll(m_db, drops, error))
            return false;
        if (m_writer.begin())
            return true;
        *error = m_writer.error();
        return false;
    }
    bool write(const BackupRow &row, QString *error) override
    {
        if (row.size() != m_row.size()) {
            *error = QStringLiteral("%1 values for %2 columns").arg(row.size()).arg(m_row.size());
            return false;
        }
        for (size_t i = 0; i < row.size(); ++i)
            m_row[i] = copyValue(row[i]);
        if (m_writer.write(m_row))
            return true;
        *error = m_writer.error();
        return false;
    }
    // True, so the restore may hand over lines already in COPY text; they go through writeLine
    // unchanged.
    bool takesCopyText() const override { return true; }
    bool writeCopyText(QByteArrayView line, QString *error) override
    {
        if (m_writer.writeLine(line))
            return true;
        *error = m_writer.error();
        return false;
    }
    // The rows go in first, and only then are the keys and indexes made again.
    bool finish(QString *error) override
    {
        if (!m_writer.finish()) {
            *error = m_writer.error();
            return false;
        }
        return execAll(m_db, m_makes, error); // a key the rows break fails here, naming the key
    }

private:
    QSqlDatabase m_db;
    QString m_table;
    QStringList m_makes;
    PgCopyWriter m_writer;
    PgCopyRow m_row;
};

} // namespace

std::unique_ptr<TableWriter> makePgCopyTableWriter(QSqlDatabase &live, const QString &table, const QStringList &columns,
                                                   QString *error)
{
    auto writer = std::make_unique<PgCopyTableWriter>(live, table, columns);
    // On failure the error is already set, and the writer is destroyed with no COPY open.
    if (!writer->begin(error))
        return nullptr;
    return writer;
}

} // namespace core
