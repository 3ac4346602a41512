/*
 * Each test gets a throwaway PostgreSQL database on the server named by the PG environment
 * variables. It is created and dropped through a short-lived admin connection to the maintenance
 * database. The destructor closes every connection opened through open() before the drop.
 * addPgConnection builds plain QPSQL connections from a DbConnectionInfo, and openOtherWorkstation
 * builds one that reaches the server over TCP under its own application name.
 */
#include "support/PgTestDatabase.h"

#include "core/database/DbConnection.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace testsupport {

namespace {

QString randomName()
{
    // The name ends in a random 64-bit number as 16 zero-padded lower-case hex digits. This keeps
    // it a fixed-length unquoted identifier, unlikely to collide between tests run at once.
    return QStringLiteral("palvenora_test_%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// Runs one statement on the maintenance database.
bool onServer(const QString &sql, QString *error)
{
    // A unique connection name keeps concurrent calls from replacing each other's registered
    // connection.
    const QString conn = QStringLiteral("pgtest-admin-") + randomName();
    bool ok = false;
    {
        QSqlDatabase db = addPgConnection(conn, PgTestDatabase::serverInfo());
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                *error = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

} // namespace

bool PgTestDatabase::serverGiven()
{
    return !qEnvironmentVariableIsEmpty("PGHOST");
}

bool PgTestDatabase::underCi()
{
    return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

core::DbConnectionInfo PgTestDatabase::serverInfo(const QString &database)
{
    core::DbConnectionInfo info;
    info.kind = core::DbConnectionInfo::Kind::Postgres;
    info.host = qEnvironmentVariable("PGHOST");
    // An unset PGPORT gives 5432. A value that is not a number gives 0.
    info.port = qEnvironmentVariableIsEmpty("PGPORT") ? 5432 : qEnvironmentVariableIntValue("PGPORT");
    info.user = qEnvironmentVariableIsEmpty("PGUSER") ? QStringLiteral("postgres") : qEnvironmentVariable("PGUSER");
    info.password = qEnvironmentVariable("PGPASSWORD");
    info.database = database;
    return info;
}

PgTestDatabase::PgTestDatabase() : m_name(randomName())
{
    if (!serverGiven()) {
        m_error = QStringLiteral("PGHOST is not set");
        return;
    }
    // m_ok stays false when creation fails, so the destructor drops nothing.
    m_ok = onServer(QStringLiteral("CREATE DATABASE ") + m_name, &m_error);
}

PgTestDatabase::~PgTestDatabase()
{
    // This test's connections are closed first. WITH (FORCE) then ends any other sessions still on
    // the database so the drop can go through.
    for (const QString &c : m_connections)
        core::closeDatabase(c);
    if (m_ok) {
        QString ignored;
        onServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name), &ignored);
    }
}

QSqlDatabase PgTestDatabase::open(const QString &connectionName)
{
    QSqlDatabase db = addPgConnection(connectionName, info());
    // The result of open is not checked here; callers see it through isOpen. The name is recorded
    // either way, so the destructor closes it.
    db.open();
    m_connections << connectionName;
    return db;
}

QSqlDatabase addPgConnection(const QString &connectionName, const core::DbConnectionInfo &info)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(info.host);
    db.setPort(info.port);
    db.setUserName(info.user);
    db.setPassword(info.password);
    db.setDatabaseName(info.database);
    return db;
}

QSqlDatabase openOtherWorkstation(const QString &connectionName, const core::DbConnectionInfo &info,
                                  const QString &applicationName)
{
    QSqlDatabase db = addPgConnection(connectionName, info);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setConnectOptions(QStringLiteral("application_name=") + applicationName);
    db.open();
    return db;
}

} // namespace testsupport
