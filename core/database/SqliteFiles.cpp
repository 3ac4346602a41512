#include "core/database/SqliteFiles.h"

#include "core/database/DbConnection.h"
#include "core/database/SchemaCheck.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace core {

namespace {

// A connection of its own to one existing SQLite file, removed when it goes out of scope.
class FileConnection {
public:
    explicit FileConnection(const QString &file)
        : m_name(QStringLiteral("palvenora-file-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        setExistingSqliteFile(db, file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            m_error = db.lastError().text();
    }
    ~FileConnection() { closeDatabase(m_name); }

    bool isOpen() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    QString m_error;
};

QString sqlTextLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The first trigger of the database, if any: a trigger runs inside the program's own writes, the
// upgrade's among them, so it is refused before anything is written.
std::optional<SchemaEntry> firstTrigger(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name"))) {
        *error = query.lastError().text();
        return SchemaEntry{};
    }
    if (!query.next())
        return std::nullopt;
    return SchemaEntry{QStringLiteral("TRIGGER"), query.value(0).toString().toLower(),
                       normalisedSql(query.value(1).toString())};
}

} // namespace

FileStepResult VacuumInto(const QString &source, const QString &target)
{
    FileStepResult result;
    if (!QFileInfo(source).isFile()) {
        result.error = QStringLiteral("the database file %1 does not exist").arg(source);
        return result;
    }
    FileConnection connection(source);
    if (!connection.isOpen()) {
        result.error = connection.error();
        return result;
    }
    QSqlDatabase db = connection.db();
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("VACUUM INTO ") + sqlTextLiteral(target))) {
        result.error = query.lastError().text();
        return result;
    }
    result.ok = true;
    return result;
}

FileStepResult CheckSqliteDatabaseFile(const QString &file)
{
    FileStepResult result;
    if (!QFileInfo(file).isFile()) {
        result.error = QStringLiteral("%1 is not a file").arg(file);
        return result;
    }
    FileConnection connection(file);
    if (!connection.isOpen()) {
        result.error = connection.error();
        return result;
    }
    QSqlDatabase db = connection.db();
    {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA integrity_check"))) {
            result.error = query.lastError().text();
            return result;
        }
        QStringList problems;
        while (query.next())
            problems << query.value(0).toString();
        if (problems != QStringList{QStringLiteral("ok")}) {
            result.error = QStringLiteral("the database is damaged: ") + problems.join(QStringLiteral("; "));
            return result;
        }
    }
    if (!isOurDatabase(db, &result.error))
        return result;
    if (const std::optional<SchemaEntry> trigger = firstTrigger(db, &result.error)) {
        if (!trigger->kind.isEmpty()) {
            result.difference =
                SchemaDifference{SchemaDifference::Kind::Extra, trigger->kind, trigger->name, trigger->definition, {}};
            result.error = QStringLiteral("not this program's schema: ") + result.difference->describe();
        }
        return result;
    }
    bringSchemaUpToDate(db);
    DbConnectionInfo memory;
    const ReferenceSchemas references = makeReferenceSchemas(memory);
    if (!references.ok()) {
        result.error = QStringLiteral("the program's own schema cannot be made: ") + references.error;
        return result;
    }
    const SchemaComparison comparison = compareWithReferences(db, references);
    if (!comparison.matches) {
        result.difference = comparison.difference;
        result.error = comparison.difference
            ? QStringLiteral("not this program's schema: ") + comparison.difference->describe()
            : comparison.error;
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace core
