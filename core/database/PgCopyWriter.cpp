#include "core/database/PgCopyWriter.h"

#include <QSqlDriver>
#include <QVariant>

#include <postgresql/libpq-fe.h>

namespace core {

namespace {

// Rows are sent in pieces of about this size.
constexpr qsizetype kSendBytes = qsizetype{256} * 1024;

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

PgCopyWriter::~PgCopyWriter()
{
    abort();
}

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
    QByteArray sql = "COPY " + quotedIdentifier(conn, m_table) + " (";
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        sql += (i ? ", " : "") + quotedIdentifier(conn, m_columns.at(i));
    sql += ") FROM STDIN";
    PGresult *result = PQexec(conn, sql.constData());
    const bool copying = PQresultStatus(result) == PGRES_COPY_IN;
    if (!copying)
        m_error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    if (!copying) {
        drainResults(conn);
        return false;
    }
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
    return m_pending.size() < kSendBytes || flush();
}

bool PgCopyWriter::flush()
{
    auto *conn = static_cast<PGconn *>(m_conn);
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
    m_conn = nullptr;
    if (PQputCopyEnd(conn, nullptr) != 1) {
        m_error = connectionError(conn);
        drainResults(conn);
        return false;
    }
    m_error = drainResults(conn);
    return m_error.isEmpty();
}

namespace {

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

class PgCopyTableWriter final : public TableWriter {
public:
    PgCopyTableWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns)
        : m_writer(db, table, columns), m_row(size_t(columns.size()))
    {
    }
    bool begin(QString *error)
    {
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
    bool finish(QString *error) override
    {
        if (m_writer.finish())
            return true;
        *error = m_writer.error();
        return false;
    }

private:
    PgCopyWriter m_writer;
    PgCopyRow m_row;
};

} // namespace

std::unique_ptr<TableWriter> makePgCopyTableWriter(QSqlDatabase &live, const QString &table, const QStringList &columns,
                                                   QString *error)
{
    auto writer = std::make_unique<PgCopyTableWriter>(live, table, columns);
    if (!writer->begin(error))
        return nullptr;
    return writer;
}

} // namespace core
