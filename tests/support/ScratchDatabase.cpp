/*
 * Creates a throwaway database for one test and connects to it lazily. SQLite gets an in-memory
 * database. PostgreSQL gets a uniquely named database created through the server's maintenance
 * database, and the destructor drops it again only if that create succeeded. db() registers and
 * opens the object's own connection on its first call and hands back the registered one
 * afterwards.
 */
#include "support/ScratchDatabase.h"

#include "core/database/DbConnection.h"
#include "core/database/PgSessions.h"
#include "support/PgTestDatabase.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace testsupport {

using core::closeDatabase;
using core::DbConnectionInfo;
using core::pgConnectOptions;

namespace {

QString uniqueName(const char *prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

// Runs one statement on the server's maintenance database ("postgres").
bool onServer(const DbConnectionInfo &server, const QString &sql, QString *error)
{
    // A fresh connection name on each call, so one call never reuses a connection that another
    // registered.
    const QString name = uniqueName("palvenora-scratch-admin-");
    bool ok = false;
    {
        QSqlDatabase db = addPgConnection(name, server);
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setConnectOptions(pgConnectOptions(name));
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                *error = q.lastError().text();
        }
    }
    closeDatabase(name);
    return ok;
}

} // namespace

ScratchDatabase::ScratchDatabase(const DbConnectionInfo &server)
    : m_info(server), m_connection(uniqueName("palvenora-scratch-"))
{
    // Nothing is created for SQLite: m_error stays empty, so ok() is true, and m_created stays
    // false, so the destructor drops nothing.
    if (server.isSqlite()) {
        m_info.database = QStringLiteral(":memory:");
        return;
    }
    // Letters, digits and "_" only: the name needs no quoting beyond the double quotes.
    // The process id in the name tells whose scratch database it is, for a check that none is left.
    m_info.database = uniqueName(
        QStringLiteral("palvenora_scratch_%1_").arg(QCoreApplication::applicationPid()).toLatin1().constData());
    // A failed CREATE leaves m_error set, which makes ok() false and db() return an invalid
    // connection.
    m_created =
        onServer(server, QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE template0").arg(m_info.database), &m_error);
}

ScratchDatabase::~ScratchDatabase()
{
    // Our own session is closed first, because PostgreSQL refuses to drop a database that still
    // has open sessions. Errors from the drop are discarded.
    closeDatabase(m_connection);
    if (m_created) {
        QString ignored;
        onServer(m_info, QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(m_info.database), &ignored);
    }
}

QSqlDatabase ScratchDatabase::db()
{
    // Later calls return the already registered connection without opening it again.
    if (QSqlDatabase::contains(m_connection))
        return QSqlDatabase::database(m_connection, false);
    if (!ok())
        return {};
    QSqlDatabase db = QSqlDatabase::addDatabase(m_info.isSqlite() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                                                m_connection);
    db.setDatabaseName(m_info.database);
    if (!m_info.isSqlite()) {
        db.setHostName(m_info.host);
        db.setPort(m_info.port);
        db.setUserName(m_info.user);
        db.setPassword(m_info.password);
        db.setConnectOptions(pgConnectOptions(m_connection));
    }
    if (!db.open()) {
        m_error = db.lastError().text();
        return {};
    }
    // Lowers the session's message level so server notices are not printed. The statement's result
    // is not checked.
    if (!m_info.isSqlite())
        QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO WARNING"));
    return db;
}

} // namespace testsupport
