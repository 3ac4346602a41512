#pragma once

#include "core/database/PgCopyText.h"
#include "core/database/RestoreCopy.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

namespace core {

// Writes rows into a table of a PostgreSQL database with the program's own
// COPY "table" ("column", ...) FROM STDIN, through libpq on the QPSQL connection's handle. The
// statement is the program's own; rows travel as COPY text the program encodes. It runs inside
// whatever transaction the connection has open. No other query may use the connection between
// begin() and finish().
class PgCopyWriter {
public:
    PgCopyWriter(const QSqlDatabase &db, QString table, QStringList columns);
    ~PgCopyWriter(); // a COPY still open is ended as failed

    PgCopyWriter(const PgCopyWriter &) = delete;
    PgCopyWriter &operator=(const PgCopyWriter &) = delete;

    bool begin();
    // One row, a value per column given to the constructor.
    bool write(const PgCopyRow &row);
    // One row already as a line of COPY text without its line feed, a field per column.
    bool writeLine(QByteArrayView line);
    // Ends the COPY; false when the server refused a row (error() says which).
    bool finish();

    const QString &error() const { return m_error; }

private:
    bool flush();
    bool fail(const QString &error);
    void abort();

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    void *m_conn = nullptr; // PGconn of the connection while a COPY is open
    QByteArray m_pending;
    QString m_error;
};

// A restore's writer of checked rows into one table through PgCopyWriter: null, numbers, texts,
// and byte arrays as bytea's hex form.
std::unique_ptr<TableWriter> makePgCopyTableWriter(QSqlDatabase &live, const QString &table, const QStringList &columns,
                                                   QString *error);

} // namespace core
