#pragma once

#include "terminals/records/PunchStatements.h"

struct sqlite3;
struct sqlite3_stmt;

namespace terminals {

// The punch statements on a SQLite connection through the C API of the driver's own handle, so
// that storing a row costs no placeholder lookup by name, no QVariant and no text conversion
// beyond narrowing the punch's two ASCII texts. The connection keeps its settings (WAL, busy
// timeout). The statements are finalised with the writer, before the connection closes.
class SqlitePunchStatements : public PunchStatements {
public:
    // Nothing when the connection is not SQLite or its handle cannot be reached.
    static std::unique_ptr<SqlitePunchStatements> open(const QSqlDatabase &db, const QString &insertSql);
    ~SqlitePunchStatements() override;

    bool prepared() const override { return m_insert != nullptr; }
    bool run(Control control) override;
    Insert insert(const PunchRecord &punch) override;
    QString error() const override { return m_error; }

private:
    explicit SqlitePunchStatements(sqlite3 *db) : m_db(db) {}
    sqlite3_stmt *prepare(const QByteArray &sql);
    bool step(sqlite3_stmt *statement);

    sqlite3 *m_db;
    sqlite3_stmt *m_insert = nullptr;
    sqlite3_stmt *m_controls[5] = {};
    QString m_error;
};

} // namespace terminals
