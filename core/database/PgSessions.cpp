/*
 * Names this process's PostgreSQL connections with one random per-process prefix and uses that
 * prefix to list every other client session on the same database. pgConnectOptions builds on
 * pgApplicationName, which builds on pgApplicationPrefix, so all connections made with these
 * options share the same mark that otherPgSessions leaves out.
 */
#include "core/database/PgSessions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace core {

namespace {

// The server keeps the first 63 bytes of an application_name.
constexpr qsizetype kMaxApplicationName = 63;

} // namespace

QString pgApplicationPrefix()
{
    // A function-local static is built on the first call and kept for the rest of the process.
    // Id128 gives 32 hex digits without braces, and the first 12 of them are used.
    static const QString prefix =
        QStringLiteral("palvenora/") + QUuid::createUuid().toString(QUuid::Id128).left(12) + QLatin1Char('/');
    return prefix;
}

QString pgApplicationName(const QString &connectionName)
{
    QString name = connectionName;
    // The 10 characters removed are exactly the length of the matched start, so a name such as
    // "<that start>main" keeps only "main" after the prefix.
    if (name.startsWith(QLatin1String("palvenora-")))
        name.remove(0, 10);
    for (QChar &c : name) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        // A space, ';' or '=' becomes '_', so the name cannot split the semicolon-separated option
        // text.
        if (!plain)
            c = QLatin1Char('_');
    }
    // This cuts by characters. Every character here is ASCII, so 63 characters are 63 bytes.
    return (pgApplicationPrefix() + name).left(kMaxApplicationName);
}

QString pgConnectOptions(const QString &connectionName)
{
    return QStringLiteral("connect_timeout=10;application_name=") + pgApplicationName(connectionName);
}

std::optional<std::vector<PgSession>> otherPgSessions(QSqlDatabase db, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "select pid, coalesce(usename, ''), coalesce(application_name, ''),"
        " coalesce(client_hostname, host(client_addr), '') from pg_stat_activity"
        " where datname = current_database() and pid <> pg_backend_pid() and backend_type = 'client backend'"
        " and left(coalesce(application_name, ''), ?) <> ? order by pid"));
    // Compares the first prefix-length characters of each application_name with the prefix, which
    // leaves out every connection of this process whatever name follows. pg_backend_pid() leaves
    // out the asking connection itself.
    q.addBindValue(int(pgApplicationPrefix().size()));
    q.addBindValue(pgApplicationPrefix());
    if (!q.exec()) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    std::vector<PgSession> sessions;
    while (q.next())
        sessions.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return sessions;
}

} // namespace core
