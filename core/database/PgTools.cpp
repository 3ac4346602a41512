/*
 * Finds and runs the PostgreSQL client programs, and decides whether a connected server runs on
 * this computer. runPgTool takes the program path from findPgTool and the environment from
 * pgToolEnvironment. It adds a PGAPPNAME carrying this process's session prefix and runs the tool
 * to its end, collecting the output or the reason for failure; PgDump is one such run.
 * PgServerIsLocal asks the server for its address and hands it, with this computer's interface
 * addresses, to isLocalServerAddress.
 */
#include "core/database/PgTools.h"

#include "core/database/PgSessions.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QStandardPaths>

#include <algorithm>

namespace core {

QString findPgTool(const QString &name)
{
    // The newest server package's own program first: the one on the PATH may be a wrapper script
    // that costs a start of its own interpreter on every run.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    // Sorts in descending numeric order, so "16" comes before "9", where plain text order would
    // put "9" first and pick the older version.
    std::sort(versions.begin(), versions.end(), [&](const QString &a, const QString &b) { return numeric.compare(a, b) > 0; });
    for (const QString &version : versions) {
        QString candidate = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(version, name);
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    // Used when there is no version folder, or when none of them holds an executable tool.
    return QStandardPaths::findExecutable(name);
}

QString pgDatabaseConnInfo(const QString &database)
{
    QString value = database;
    // Backslashes are doubled before quotes are escaped, so the backslash added before a quote is
    // not doubled again. Example: a'b becomes dbname='a\'b'.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QStringLiteral("dbname='") + value + QLatin1Char('\'');
}

QProcessEnvironment pgToolEnvironment(const DbConnectionInfo &server)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Drops every inherited variable starting with PG, so only the connection's own values below
    // reach the child.
    for (const QString &key : environment.keys())
        if (key.startsWith(QLatin1String("PG")))
            environment.remove(key);
    if (!server.host.isEmpty())
        environment.insert(QStringLiteral("PGHOST"), server.host);
    environment.insert(QStringLiteral("PGPORT"), QString::number(server.port));
    if (!server.user.isEmpty())
        environment.insert(QStringLiteral("PGUSER"), server.user);
    if (!server.password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), server.password);
    // Matches connect_timeout=10 in the program's own connect options.
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    return environment;
}

PgToolRun runPgTool(const QString &tool, const QStringList &arguments, const DbConnectionInfo &server)
{
    PgToolRun run;
    const QString program = findPgTool(tool);
    if (program.isEmpty()) {
        run.error = QStringLiteral("%1 is not installed").arg(tool);
        return run;
    }
    QProcess process;
    QProcessEnvironment environment = pgToolEnvironment(server);
    // With the process prefix in its application_name, the tool's session is left out by
    // otherPgSessions like the program's other connections.
    environment.insert(QStringLiteral("PGAPPNAME"), pgApplicationName(tool));
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        run.error = process.errorString();
        return run;
    }
    // A tool that reads standard input sees its end at once instead of waiting.
    process.closeWriteChannel();
    // A dump of a large database takes long; the caller runs this off the user-interface thread.
    process.waitForFinished(-1);
    run.output = process.readAllStandardOutput();
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // Checked before the exit code, because after a crash the exit code tells nothing.
    if (process.exitStatus() != QProcess::NormalExit) {
        run.error = QStringLiteral("%1 ended abnormally. %2").arg(tool, errors);
        return run;
    }
    if (process.exitCode() != 0) {
        run.error = QStringLiteral("%1 failed (%2): %3").arg(tool).arg(process.exitCode()).arg(errors);
        return run;
    }
    run.ok = true;
    return run;
}

bool isLocalServerAddress(const QString &serverAddress, const QList<QHostAddress> &localAddresses)
{
    if (serverAddress.trimmed().isEmpty())
        return true; // a Unix-domain socket: the server is on this computer
    // inet_server_addr() may carry a prefix length ("10.0.0.5/32").
    const QHostAddress address(serverAddress.section(QLatin1Char('/'), 0, 0).trimmed());
    // A text that is not an address counts as not local.
    if (address.isNull())
        return false;
    if (address.isLoopback())
        return true;
    for (const QHostAddress &local : localAddresses)
        if (local.isEqual(address, QHostAddress::TolerantConversion))
            return true;
    return false;
}

bool PgServerIsLocal(QSqlDatabase db)
{
    if (!db.isOpen() || db.driverName() != QLatin1String("QPSQL"))
        return false;
    QSqlQuery query(db);
    // Over a Unix-domain socket the server reports null, which toString turns into an empty text
    // and so counts as local.
    if (!query.exec(QStringLiteral("select inet_server_addr()::text")) || !query.next())
        return false;
    return isLocalServerAddress(query.value(0).toString(), QNetworkInterface::allAddresses());
}

FileStepResult PgDump(const DbConnectionInfo &database, const QString &target)
{
    FileStepResult result;
    // Refuses before any program runs.
    if (database.database.trimmed().isEmpty()) {
        result.error = QStringLiteral("the connection names no database");
        return result;
    }
    // --no-password makes pg_dump fail instead of prompting when the password in PGPASSWORD is
    // missing or wrong. The name is passed through pgDatabaseConnInfo, so a name holding '=' or
    // blanks stays a database name.
    const PgToolRun run = runPgTool(QStringLiteral("pg_dump"),
                                    {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                                     QStringLiteral("--file=") + target, QStringLiteral("--dbname=") + pgDatabaseConnInfo(database.database)},
                                    database);
    result.ok = run.ok;
    result.error = run.error;
    return result;
}

} // namespace core
