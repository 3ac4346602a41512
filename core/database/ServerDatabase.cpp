/*
 * Checks, lists and creates PostgreSQL databases on a server, each time through short-lived
 * connections of its own. A ServerConnection registers a uniquely named QPSQL connection, opens it
 * against one database and hands its name to closeDatabase when it leaves scope.
 * ListServerDatabases and OpenServerDatabase both ask the "postgres" maintenance database for the
 * names. If the wanted name is missing and the operator confirms, OpenServerDatabase creates the
 * database, connects to it to run createSchema, and drops it again if that fails. Each connection
 * lives in its own block, so the maintenance connection is gone before the new database is opened.
 */
#include "core/database/ServerDatabase.h"

#include "core/database/ConnectFailure.h"
#include "core/database/DbConnection.h"
#include "core/database/Dialect.h"
#include "core/database/PgSessions.h"
#include "core/database/TrustedScript.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace core {

namespace {

// Supplies the server's SQL texts for listing and creating databases. createDatabaseSql gives an
// empty text for a name it will not take, which OpenServerDatabase checks before sending anything.
const Dialect kServer(Dialect::Kind::Postgres);

QString uniqueConnectionName(const char *purpose)
{
    // Qt keys connections by name, so a fresh UUID keeps two connections of the same purpose from
    // replacing each other's registration, e.g. "palvenora-server-check-" followed by 32 hex
    // digits.
    return QStringLiteral("palvenora-%1-%2").arg(QLatin1String(purpose), QUuid::createUuid().toString(QUuid::Id128));
}

// A connection to one database of the server, closed when it goes out of scope.
class ServerConnection {
public:
    ServerConnection(const DbConnectionInfo &info, const QString &database, const char *purpose)
        : m_name(uniqueConnectionName(purpose))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(info.host);
        db.setPort(info.port);
        db.setDatabaseName(database);
        db.setUserName(info.user);
        db.setPassword(info.password);
        db.setConnectOptions(pgConnectOptions(m_name));
        m_open = db.open();
        // On failure the driver's text is kept for the caller and the registration stays until the
        // destructor. Only an opened connection gets the SET, whose result is not checked.
        if (!m_open)
            m_error = db.lastError().text();
        else
            QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO WARNING"));
    }
    ~ServerConnection() { closeDatabase(m_name); }

    bool isOpen() const { return m_open; }
    const QString &error() const { return m_error; }
    // Takes the registered connection without trying to open it again, so a failed open is not
    // retried here.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// Runs one statement and writes the driver's error text to *error on failure, so error must not be
// null.
bool exec(const ServerConnection &c, const QString &sql, QString *error)
{
    QSqlDatabase db = c.db();
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *error = q.lastError().text();
    return false;
}

} // namespace

// Uses the maintenance database "postgres" because the database wanted by the settings may not
// exist yet.
std::optional<QStringList> ListServerDatabases(const DbConnectionInfo &server, QString *error)
{
    ServerConnection maintenance(server, QStringLiteral("postgres"), "server-list");
    if (!maintenance.isOpen()) {
        *error = maintenance.error();
        return std::nullopt;
    }
    QSqlDatabase db = maintenance.db();
    QSqlQuery q(db);
    if (!q.exec(kServer.listDatabasesSql())) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    // Ordered without regard to case, e.g. "alpha", "Beta", "gamma".
    names.sort(Qt::CaseInsensitive);
    return names;
}

ServerDbResult OpenServerDatabase(const DbConnectionInfo &wanted, const ServerDbPrompts &prompts)
{
    ServerDbResult result;
    // An empty host is refused before any connection is tried.
    if (wanted.host.isEmpty()) {
        result.error = QStringLiteral("no server given");
        return result;
    }

    QString found;
    {
        ServerConnection maintenance(wanted, QStringLiteral("postgres"), "server-check");
        if (!maintenance.isOpen()) {
            result.error = maintenance.error();
            // The prompt is only for a failure to connect: if the listing query fails, the error
            // is returned without asking the operator.
            if (prompts.cannotReachServer)
                prompts.cannotReachServer();
            return result;
        }
        QSqlDatabase db = maintenance.db();
        QSqlQuery q(db);
        if (!q.exec(kServer.listDatabasesSql())) {
            result.error = q.lastError().text();
            return result;
        }
        while (q.next()) {
            const QString name = q.value(0).toString();
            // Compared in upper case, so a wanted "Attend" matches the server's "attend", and
            // databaseName gets "attend". The first match wins.
            if (name.toUpper() == wanted.database.toUpper()) {
                found = name;
                break;
            }
        }
        if (!found.isEmpty()) {
            result.ok = true;
            result.databaseName = found;
            return result;
        }

        // A missing hook counts as a refusal, so nothing is created without an explicit yes.
        if (!prompts.confirmCreate || !prompts.confirmCreate()) {
            result.error = QStringLiteral("the database does not exist");
            return result;
        }
        const QString create = kServer.createDatabaseSql(wanted.database);
        if (create.isEmpty()) {
            result.error = QStringLiteral("a database name may hold only letters, digits and \"_\"");
            return result;
        }
        // A creation script others may change, or one that cannot be read, is not run: then nothing
        // is made on the server.
        if (const TrustFaults faults = creationScriptFaults(false); !faults.empty()) {
            result.error = faults.technical();
            result.said = connectFailureText(creationScriptFailure(faults), faults.encoded());
            return result;
        }
        // CREATE DATABASE cannot run inside a transaction; QPSQL runs it in autocommit.
        if (!exec(maintenance, create, &result.error))
            return result;
    }

    bool filled = false;
    {
        // Connects to the new database itself, since its schema must be created there and not in
        // "postgres".
        ServerConnection fresh(wanted, wanted.database, "server-create");
        if (!fresh.isOpen()) {
            result.error = fresh.error();
        } else {
            QSqlDatabase db = fresh.db();
            filled = createSchema(db, &result.error);
        }
    }
    // Reached only after this call created the database: a failure to open it or to fill it both
    // lead here. The drop's own error is ignored, so result.error keeps the first reason.
    if (!filled) {
        // A database that is not ours would only be refused at the next connect: take it away again.
        ServerConnection maintenance(wanted, QStringLiteral("postgres"), "server-drop");
        QString ignored;
        if (maintenance.isOpen())
            exec(maintenance, QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(wanted.database), &ignored);
        return result;
    }
    result.ok = true;
    result.databaseName = wanted.database;
    return result;
}

} // namespace core
