#include "PgPasswordRole.h"

#include "PgTestDatabase.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace testsupport {

namespace {

// The advisory lock the tests' edits of pg_hba.conf take on the server.
constexpr qint64 kHbaLock = 73190001;

// Whether the server already asks this role for its password (a reload takes a moment).
bool passwordChecked(const core::DbConnectionInfo &wrong)
{
    const QString name = QStringLiteral("pw-probe-") + QUuid::createUuid().toString(QUuid::Id128);
    bool refused = false;
    {
        QSqlDatabase db = addPgConnection(name, wrong);
        refused = !db.open();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return refused;
}

} // namespace

PgPasswordRole::PgPasswordRole()
    : m_connection(QStringLiteral("pw-role-") + QUuid::createUuid().toString(QUuid::Id128)),
      m_role(QStringLiteral("palvenora_pw_") + QUuid::createUuid().toString(QUuid::Id128).left(12))
{
    QSqlDatabase db = addPgConnection(m_connection, PgTestDatabase::serverInfo());
    if (!db.open()) {
        m_error = db.lastError().text();
        return;
    }
    if (!run(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(m_role, rightPassword()))
        || !run(QStringLiteral("SHOW hba_file"), &m_hbaFile))
        return;
    m_ourLines =
        QStringLiteral("host all %1 127.0.0.1/32 scram-sha-256\nhost all %1 ::1/128 scram-sha-256\n").arg(m_role);
    if (!editHba([this](const QString &hba) { return m_ourLines + hba; })) {
        m_ourLines.clear();
        return;
    }
    QDeadlineTimer deadline(10000);
    while (!passwordChecked(info(QStringLiteral("not-the-password")))) {
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("the server still lets the role in without its password");
            return;
        }
        QThread::msleep(50);
    }
}

PgPasswordRole::~PgPasswordRole()
{
    if (!m_ourLines.isEmpty())
        editHba([this](QString hba) { return hba.remove(m_ourLines); });
    run(QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_role));
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

core::DbConnectionInfo PgPasswordRole::info(const QString &password) const
{
    core::DbConnectionInfo info = PgTestDatabase::serverInfo();
    info.user = m_role;
    info.password = password;
    return info;
}

bool PgPasswordRole::run(const QString &sql, QString *value, const QString &bound)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    bool done = false;
    if (bound.isNull()) {
        done = q.exec(sql); // CREATE ROLE and the like cannot be prepared
    } else {
        q.prepare(sql);
        q.bindValue(QStringLiteral(":v"), bound);
        done = q.exec();
    }
    if (!done) {
        if (m_error.isEmpty())
            m_error = sql + QStringLiteral(": ") + q.lastError().text();
        return false;
    }
    if (value && q.next())
        *value = q.value(0).toString();
    return true;
}

// The server reads its own file, writes it back changed (a large object exported byte for byte)
// and rereads it. Tests run at once on one server: each edit holds a lock of the server's while it
// reads and writes, and changes only its own lines, so no test undoes another's.
bool PgPasswordRole::editHba(const std::function<QString(const QString &)> &change)
{
    if (!run(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kHbaLock)))
        return false;
    QString hba, oid;
    bool done = run(QStringLiteral("SELECT pg_read_file(:v)"), &hba, m_hbaFile)
        && run(QStringLiteral("SELECT lo_from_bytea(0, convert_to(:v, 'UTF8'))"), &oid, change(hba));
    if (done) {
        done = run(QStringLiteral("SELECT lo_export(%1, '%2')")
                       .arg(oid, QString(m_hbaFile).replace(QLatin1Char('\''), QLatin1String("''"))));
        run(QStringLiteral("SELECT lo_unlink(%1)").arg(oid));
    }
    done = done && run(QStringLiteral("SELECT pg_reload_conf()"));
    run(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kHbaLock));
    return done;
}

} // namespace testsupport
