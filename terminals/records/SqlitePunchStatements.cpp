#include "terminals/records/SqlitePunchStatements.h"

#include "core/database/DriverHandle.h"

#include <QSqlDatabase>
#include <array>
#include <sqlite3.h>

namespace terminals {

namespace {

constexpr std::array<const char *, 5> kControlSql = {
    "BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT punch_group", "ROLLBACK TO punch_group",
};

// A punch's texts are short and ASCII (digits, the date-time text): narrowed into a buffer on the
// stack. Anything else goes through UTF-8.
class BoundText {
public:
    explicit BoundText(const QString &text)
    {
        const qsizetype n = text.size();
        if (n <= qsizetype(sizeof(m_small))) {
            const QChar *from = text.constData();
            bool ascii = true;
            for (qsizetype i = 0; i < n && ascii; ++i) {
                ascii = from[i].unicode() < 0x80;
                m_small[i] = char(from[i].unicode());
            }
            if (ascii) {
                m_data = m_small;
                m_size = int(n);
                return;
            }
        }
        m_utf8 = text.toUtf8();
        m_data = m_utf8.constData();
        m_size = int(m_utf8.size());
    }
    int bind(sqlite3_stmt *statement, int index) const
    {
        // The text lives until the row is stepped: SQLite need not copy it.
        return sqlite3_bind_text(statement, index, m_data, m_size, SQLITE_STATIC);
    }

private:
    char m_small[32];
    QByteArray m_utf8;
    const char *m_data = nullptr;
    int m_size = 0;
};

} // namespace

std::unique_ptr<SqlitePunchStatements> SqlitePunchStatements::open(const QSqlDatabase &db, const QString &insertSql)
{
    sqlite3 *raw = core::sqliteHandleOf(db);
    if (!raw)
        return nullptr;
    // A group of punches touches index pages all over: they stay in memory until its commit
    // rather than spilling into the log on the way (16 MB instead of the default 2 MB).
    sqlite3_exec(raw, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
    std::unique_ptr<SqlitePunchStatements> s(new SqlitePunchStatements(raw));
    s->m_insert = s->prepare(insertSql.toUtf8());
    for (size_t i = 0; i < kControlSql.size() && s->m_insert; ++i)
        s->m_controls[i] = s->prepare(kControlSql[i]);
    return s;
}

SqlitePunchStatements::~SqlitePunchStatements()
{
    sqlite3_finalize(m_insert);
    for (sqlite3_stmt *statement : m_controls)
        sqlite3_finalize(statement);
}

sqlite3_stmt *SqlitePunchStatements::prepare(const QByteArray &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
        != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

bool SqlitePunchStatements::step(sqlite3_stmt *statement)
{
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

bool SqlitePunchStatements::run(Control control)
{
    sqlite3_stmt *statement = m_controls[size_t(control)];
    if (control != Control::Rollback)
        return statement && step(statement);
    // SQLite ends the whole transaction itself on some failures (SQLITE_FULL, SQLITE_IOERR):
    // nothing is left to roll back.
    if (sqlite3_get_autocommit(m_db))
        return true;
    const QString failure = m_error;
    const bool ok = statement && step(statement);
    m_error = failure;
    return ok;
}

PunchStatements::Insert SqlitePunchStatements::insert(const PunchRecord &p)
{
    const BoundText userid(p.Userid);
    const BoundText checktime(p.Checktime.text());
    int rc = userid.bind(m_insert, 1);
    rc |= checktime.bind(m_insert, 2);
    rc |= sqlite3_bind_int(m_insert, 3, p.Checktype);
    rc |= sqlite3_bind_int(m_insert, 4, p.Sensorid);
    rc |= sqlite3_bind_int(m_insert, 5, p.WorkType);
    rc |= sqlite3_bind_int(m_insert, 6, p.AttFlag);
    rc |= sqlite3_bind_int(m_insert, 7, p.OpenDoorFlag ? 1 : 0);
    if (rc != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return Insert::Failed;
    }
    if (!step(m_insert))
        return Insert::Failed;
    return sqlite3_changes(m_db) > 0 ? Insert::Stored : Insert::Duplicate;
}

} // namespace terminals
