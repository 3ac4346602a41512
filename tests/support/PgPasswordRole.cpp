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
        || !run(QStringLiteral("SHOW hba_file"), &m_hbaFile)
        || !run(QStringLiteral("SELECT pg_read_file(:v)"), &m_originalHba, m_hbaFile))
        return;
    const QString ours =
        QStringLiteral("host all %1 127.0.0.1/32 scram-sha-256\nhost all %1 ::1/128 scram-sha-256\n").arg(m_role);
    if (!writeHba(ours + m_originalHba))
        return;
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
    if (!m_originalHba.isEmpty())
        writeHba(m_originalHba);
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

// The server writes its own file (a large object exported byte for byte) and rereads it.
bool PgPasswordRole::writeHba(const QString &text)
{
    QString oid;
    if (!run(QStringLiteral("SELECT lo_from_bytea(0, convert_to(:v, 'UTF8'))"), &oid, text))
        return false;
    const bool written = run(QStringLiteral("SELECT lo_export(%1, '%2')")
                                 .arg(oid, QString(m_hbaFile).replace(QLatin1Char('\''), QLatin1String("''"))));
    run(QStringLiteral("SELECT lo_unlink(%1)").arg(oid));
    return written && run(QStringLiteral("SELECT pg_reload_conf()"));
}

} // namespace testsupport
