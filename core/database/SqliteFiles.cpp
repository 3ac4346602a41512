#include "core/database/SqliteFiles.h"

#include "core/database/DbConnection.h"
#include "core/database/FolderRule.h"
#include "core/database/SqliteInterrupt.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <sqlite3.h>
#include <sys/stat.h>

namespace core {

namespace {

// A connection of its own to one existing SQLite file, removed when it goes out of scope.
class FileConnection {
public:
    explicit FileConnection(const QString &file)
        : m_name(QStringLiteral("palvenora-file-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        // The database in place: SQLite reads what lies beside it as part of it.
        const FolderRuleResult folders = checkFileFolders(file);
        if (!folders.passes()) {
            m_error = folders.technical();
            m_folderFaults = folders.faults;
            return;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        setExistingSqliteFile(db, folders.resolved, QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            m_error = db.lastError().text();
    }
    ~FileConnection() { closeDatabase(m_name); }

    bool isOpen() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    const QList<FolderFault> &folderFaults() const { return m_folderFaults; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    QString m_error;
    QList<FolderFault> m_folderFaults;
};

QString sqlTextLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

FileStepResult VacuumInto(const QString &source, const QString &target, const std::function<bool()> &stopRequested)
{
    FileStepResult result;
    if (!QFileInfo(source).isFile()) {
        result.error = QStringLiteral("the database file %1 does not exist").arg(source);
        return result;
    }
    FileConnection connection(source);
    if (!connection.isOpen()) {
        result.error = connection.error();
        result.folderFaults = connection.folderFaults();
        return result;
    }
    if (QFile made(target); !QFileInfo::exists(target)
        && !made.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        result.error = QStringLiteral("cannot create %1: %2").arg(target, made.errorString());
        return result;
    }
    QSqlDatabase db = connection.db();
    const QVariant handle = db.driver()->handle();
    const SqliteInterruptOnStop interrupt(
        handle.isValid() ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr, stopRequested);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("VACUUM INTO ") + sqlTextLiteral(target))) {
        // An interrupt can end it anywhere, its opening of the target included, each saying other words.
        result.error = stopRequested && stopRequested() ? QStringLiteral("interrupted") : query.lastError().text();
        return result;
    }
    // Owner-only whatever the database's own mode: a live file others may write must not give a
    // copy they may change or read.
    if (::chmod(QFile::encodeName(target).constData(), 0600) != 0) {
        result.error = QStringLiteral("cannot make %1 owner-only").arg(target);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace core
