#include "core/database/SqliteFiles.h"

#include "core/database/DbConnection.h"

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

} // namespace core
