#include "core/database/SqliteFiles.h"

#include "core/database/DbConnection.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>

namespace core {

namespace {

// A connection of its own to one SQLite file, removed when it goes out of scope.
class FileConnection {
public:
    explicit FileConnection(const QString &file)
        : m_name(QStringLiteral("palvenora-file-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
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

// The tables of the oldest schema the upgrade brings up to date: a backup made by any version of
// this program holds them.
const char *const kOldestSchemaTables[] = {
    "AccessGroup", "AccessTime", "BasePara",   "CheckLog",      "Checkinout", "DefineField",   "Dept",
    "FingerClient", "Holiday",   "LeaveClass", "OPGroup",       "OPLog",      "OPinfo",        "OpClient",
    "OpDept",      "Schedule",   "Schtime",    "Statitems",     "Status",     "TimeTable",     "UserAutoClass",
    "UserFinger",  "UserLeave",  "UserPower",  "UserTempshift", "Userinfo",   "Usershift",     "WorkCode",
    "Z_MemAbnor",  "Z_MemRecord", "Z_MemUClass"};

// The only views any version of this program makes; it makes no triggers.
const char *const kOurViews[] = {"V_Class", "V_Record", "V_UserClient"};

bool holdsOnlyOurSchema(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view', 'trigger')"))) {
        *error = query.lastError().text();
        return false;
    }
    QSet<QString> tables;
    while (query.next()) {
        const QString type = query.value(0).toString();
        const QString name = query.value(1).toString();
        if (type == QLatin1String("table")) {
            tables.insert(name.toLower());
            continue;
        }
        const bool ourView = type == QLatin1String("view")
            && std::any_of(std::begin(kOurViews), std::end(kOurViews),
                           [&](const char *v) { return name.compare(QLatin1String(v), Qt::CaseInsensitive) == 0; });
        if (!ourView) {
            *error = QStringLiteral("the database holds the %1 %2, which this program never makes").arg(type, name);
            return false;
        }
    }
    for (const char *table : kOldestSchemaTables)
        if (!tables.contains(QString::fromLatin1(table).toLower())) {
            *error = QStringLiteral("not a database of this program: the table %1 is missing").arg(QLatin1String(table));
            return false;
        }
    return true;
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
    if (!isOurDatabase(db, &result.error) || !holdsOnlyOurSchema(db, &result.error))
        return result;
    result.ok = true;
    return result;
}

} // namespace core
