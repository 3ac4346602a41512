#include "core/database/DbConnection.h"

#include "core/database/DriverHandle.h"
#include "core/database/FileFaultAt.h"
#include "core/database/FolderRule.h"
#include "core/database/LeftoverFiles.h"
#include "core/database/PgSessions.h"
#include "core/database/RootDepartment.h"
#include "core/database/SqlScript.h"
#include "core/database/SqliteJournalCheck.h"
#include "core/database/SqliteJournalImage.h"
#include "core/database/SqliteSideFiles.h"
#include "core/database/TrustedScript.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <cerrno>
#include <sqlite3.h>

namespace core {

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Only regular files are made owner-only: chmod on anything else (a device node, a link's target
// that is not a file) would change what is not ours. Group and other lose their rights; the
// owner's are kept as the operator set them (a file made read-only stays read-only). Narrowing
// hides that another user could write the database: who could is read first and returned, with
// whether the chmod took (it does not on root's file opened by another user).
QList<DatabaseFileOpenToOthers> makeOwnerOnly(const QString &dbFile)
{
    std::optional<FileFault> wasOpen = fileFaultAt(dbFile);
    if (wasOpen && wasOpen->kind != FileFault::Kind::OthersMayWrite)
        wasOpen.reset();
    bool narrowed = true;
    constexpr auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QFileInfo f(dbFile + suffix);
        if (f.isFile() && (f.permissions() & others) && !QFile::setPermissions(f.filePath(), f.permissions() & owner)
            && suffix.isEmpty())
            narrowed = false;
    }
    if (!wasOpen)
        return {};
    return {DatabaseFileOpenToOthers{*wasOpen, narrowed}};
}

// Creates an empty owner-only file, so that SQLite gives its -wal and -shm files the same mode.
bool createEmptyFile(const QString &path, QString *error)
{
    MakeOwnFolder(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) {
        *error = f.errorString();
        return false;
    }
    return true;
}

bool exec(QSqlDatabase &db, const QString &sql, QString *error, ConnectFailure *failure = nullptr)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *error = q.lastError().text();
    if (failure)
        *failure = sqliteConnectFailure(q.lastError());
    return false;
}

// Whether the file opened read-only (as its journal's rollback would leave it when `beforeJournal`,
// SqliteJournalImage) has this program's tables.
bool probeSqliteFile(const QString &path, bool beforeJournal, DbOpenResult &result)
{
    const QString name = QStringLiteral("palvenora-probe-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ours = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        setExistingSqliteFile(db, path, QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"), true);
        if (beforeJournal)
            db.setDatabaseName(db.databaseName() + QStringLiteral("&vfs=") + QLatin1String(sqliteJournalImageVfs()));
        if (!db.open()) {
            result.error = db.lastError().text();
            result.failure = sqliteConnectFailure(db.lastError());
        } else if (exec(db, QStringLiteral("select count(*) from sqlite_master"), &result.error, &result.failure)) {
            // The file reads as a database: what is missing is this program's tables.
            ours = isOurDatabase(db, &result.error);
            if (!ours)
                result.failure = ConnectFailure::NotOurs;
        }
    }
    closeDatabase(name);
    return ours;
}

// A rollback journal beside the file: what a writer killed in its transaction leaves.
bool hasJournal(const QString &path)
{
    const QFileInfo journal(path + QStringLiteral("-journal"));
    return journal.isFile() && !journal.isSymLink() && journal.size() > 0;
}

// Rolls back the hot journal of a file of ours. Where the journal cannot be rolled back or removed
// (the file, the journal or the folder read-only) the cause is read-only, not SQLite's I/O error.
bool rollBackJournal(const QString &path, DbOpenResult &result)
{
    const QString name = QStringLiteral("palvenora-rollback-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        setExistingSqliteFile(db, path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            result.error = db.lastError().text();
            result.failure = sqliteConnectFailure(db.lastError());
        } else if (!exec(db, QStringLiteral("select count(*) from sqlite_master"), &result.error, &result.failure)) {
            const int cause = sqlite3_system_errno(sqliteHandleOf(db));
            if (cause == EACCES || cause == EPERM || cause == EROFS)
                result.failure = ConnectFailure::ReadOnly;
        }
    }
    closeDatabase(name);
    return result.failure == ConnectFailure::None;
}

// An existing file is looked at read-only first, so that a file of another program (or a device, or
// an empty file) is refused exactly as it was: no journal mode, no mode bits, no schema.
bool checkExistingSqliteFile(const QString &path, DbOpenResult &result)
{
    const QFileInfo fi(path);
    if (!fi.isFile()) {
        result.error = QStringLiteral("%1 is not a regular file").arg(path);
        result.failure = ConnectFailure::NotAFile;
        return false;
    }
    if (fi.size() == 0) {
        result.error = QStringLiteral("%1 is empty: not a database of this program").arg(path);
        result.failure = ConnectFailure::EmptyFile;
        return false;
    }
    if (probeSqliteFile(path, false, result))
        return true;
    // A journal left by a killed restore is rolled back only by a read-write open, and a read-only
    // one is refused for it. The file as it stands may be torn (the restore remade every table), so
    // whether it is ours is read from it as the rollback leaves it; only then is it rolled back.
    if (result.failure != ConnectFailure::ReadOnly || !hasJournal(path) || !probeSqliteFile(path, true, result))
        return false;
    result = DbOpenResult{};
    return rollBackJournal(path, result);
}

// Whether the folders on the way to the SQLite file pass FolderRule; when they do not, the
// refusal as the operator is told it.
bool foldersPass(const FolderRuleResult &rule, DbOpenResult &result)
{
    if (rule.passes())
        return true;
    result.error = rule.technical();
    switch (rule.fault) {
    case FolderRuleResult::Fault::OthersMayWrite: result.failure = ConnectFailure::FolderOpenToOthers; break;
    case FolderRuleResult::Fault::AnotherOwner: result.failure = ConnectFailure::FolderOfAnotherUser; break;
    default: result.failure = ConnectFailure::NoAccess; return false;
    }
    result.files = rule.said();
    return false;
}

// A new database is made from sql/: its folders, sql/ and the creation script are judged together
// before anything is made, so that one refusal names every one that fails, the database's first.
bool newDatabaseMayBeMade(const FolderRuleResult &rule, DbOpenResult &result)
{
    const TrustFaults scripts = creationScriptFaults(true);
    const bool foldersSaid =
        rule.fault == FolderRuleResult::Fault::OthersMayWrite || rule.fault == FolderRuleResult::Fault::AnotherOwner;
    if (scripts.empty() || (!rule.passes() && !foldersSaid))
        return foldersPass(rule, result);
    if (rule.passes()) {
        result.error = scripts.technical();
        result.failure = creationScriptFailure(scripts);
        result.files = scripts.encoded();
        return false;
    }
    result.error = rule.technical() + QLatin1Char('\n') + scripts.technical();
    result.failure = ConnectFailure::CannotMakeDatabase;
    result.files = newDatabaseFaultsSaid(rule.faults, scripts);
    return false;
}

// The journal check's refusal as the operator is told it: another user's journal by its owner, one
// of the user's own by what is wrong with it.
DbOpenResult journalRefused(const SqliteJournalCheck &journal)
{
    DbOpenResult result;
    if (journal.ownersOwn && journal.fault != SqliteJournalCheck::Fault::AnotherOwner) {
        result.error = QStringLiteral("the journal %1 cannot be one of this program's (%2)")
                           .arg(journal.journal, journalFaultWord(journal.fault));
        result.failure = ConnectFailure::UnusableJournal;
        result.files = {journal.journal, journalFaultWord(journal.fault)};
        return result;
    }
    result.error =
        QStringLiteral("the journal %1 (owner %2) was not made by this program").arg(journal.journal, journal.owner);
    result.failure = ConnectFailure::ForeignJournal;
    result.files = {journal.journal, journal.owner};
    return result;
}

// The refusal of files of another user's, every one named with its owner, in err.log's words with
// the mend the box gives.
DbOpenResult anotherUsersFilesRefused(const QString &path, const QList<SqliteFileOfAnotherUser> &theirs)
{
    DbOpenResult result;
    result.sqliteFile = path;
    result.failure = ConnectFailure::FileOfAnotherUser;
    result.files = anotherUsersFilesSaid(path, theirs);
    QStringList said;
    for (const SqliteFileOfAnotherUser &f : theirs)
        said << QStringLiteral("%1 belongs to another user, %2%3")
                    .arg(f.path, f.owner,
                         f.readable ? QString()
                                    : QStringLiteral(" (this user may not read it: ask its owner or root for a copy)"));
    const std::optional<QString> mend = databaseReplaceLine(path);
    result.error = said.join(QStringLiteral("; ")) + QStringLiteral("; nothing was opened")
        + (mend ? QStringLiteral("; with the program closed, run as the user who runs it: ") + *mend
                : QStringLiteral("; its name holds a control character: rename it first"));
    return result;
}

DbOpenResult openSqlite(const DbConnectionInfo &info, const QString &connectionName, MissingSqliteFile missing)
{
    DbOpenResult result;
    // The path is resolved once, and every open below is given what it resolved to: a link changed
    // meanwhile changes nothing.
    const QString given = info.sqliteFilePath();
    FolderRuleResult rule = checkFileFolders(given);
    const QString path = rule.resolved;
    result.sqliteFile = path;
    // Only a file that did not exist is made here (the operator named a new one, or the first start).
    // A link at the name whose target is missing is not such a file: the name as given is looked at,
    // since the resolved path is the missing target itself.
    const bool fresh = !QFileInfo::exists(path) && !QFileInfo(given).isSymLink() && !QFileInfo(path).isSymLink();
    if (fresh && missing == MissingSqliteFile::Refuse) {
        result.error = QStringLiteral("the database file %1 does not exist").arg(path);
        result.failure = QFileInfo(QFileInfo(path).absolutePath()).isDir() ? ConnectFailure::FileMissing
                                                                           : ConnectFailure::FolderMissing;
        return result;
    }
    // SQLite reads whatever lies beside the file as part of it: where another user may put files
    // there, nothing is opened and nothing in the folder changes.
    if (fresh ? !newDatabaseMayBeMade(rule, result) : !foldersPass(rule, result))
        return result;
    // Whoever owns the file or a file beside it may change it whenever they like: nothing opens it,
    // nor makes a new file beside another user's -wal, which SQLite would read into it.
    if (const QList<SqliteFileOfAnotherUser> theirs = sqliteFilesOfAnotherUser(path); !theirs.isEmpty())
        return anotherUsersFilesRefused(path, theirs);
    // Opening rolls back a hot journal: one that this program cannot have left is refused before
    // SQLite opens anything, and stays as it is with the database and whatever it names.
    if (!fresh) {
        if (const SqliteJournalCheck journal = checkSqliteJournal(path); !journal.acceptable) {
            DbOpenResult refused = journalRefused(journal);
            refused.sqliteFile = path;
            return refused;
        }
    }
    // The -wal and -shm that looking at the file makes go again when it is refused.
    const SqliteSideFiles sideFiles(path);
    if (fresh) {
        // Folders made just now are looked at too before the file is made in them.
        if (!MakeOwnFolder(QFileInfo(path).absolutePath()) || !foldersPass(rule = checkFileFolders(path), result)) {
            if (result.failure == ConnectFailure::None) {
                result.error = QStringLiteral("cannot create the folder %1").arg(QFileInfo(path).absolutePath());
                result.failure = ConnectFailure::NoAccess;
            }
            return result;
        }
        if (!createEmptyFile(path, &result.error)) {
            result.failure = ConnectFailure::NoAccess;
            return result;
        }
    } else if (const QStringList files = unwritableSqliteSideFiles(path); !files.isEmpty()) {
        // The database would open and no save would succeed.
        result.error = QStringLiteral("read-only: %1").arg(files.join(QStringLiteral(", ")));
        result.failure = ConnectFailure::ReadOnly;
        result.files = files;
        return result;
    } else if (!checkExistingSqliteFile(path, result)) {
        sideFiles.removeMade();
        return result;
    }

    // The file is there now (checked, or made just above): should it go before the open, the open
    // fails rather than make it again.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    setExistingSqliteFile(db, path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    const auto giveUp = [&] {
        db.close();
        sideFiles.removeMade();
        if (fresh)
            QFile::remove(path); // nothing again next time, not a half-made database
        return result;
    };
    if (!db.open()) {
        result.error = db.lastError().text();
        result.failure = sqliteConnectFailure(db.lastError());
        return giveUp();
    }
    // SQLite opens a file it may not write read-only without a word; the first save would fail.
    if (sqlite3 *handle = sqliteHandleOf(db); handle && sqlite3_db_readonly(handle, "main") == 1) {
        result.error = QStringLiteral("the database file %1 is read-only").arg(path);
        result.failure = ConnectFailure::ReadOnly;
        return giveUp();
    }
    // Nothing is written to a file that is not ours, the journal mode (bytes 18 and 19 of its header)
    // included: an existing file is read first.
    const auto ours = [&] { return holdsOurTables(db, &result.error, &result.failure); };
    if (!fresh && !ours())
        return giveUp();
    if (!exec(db, QStringLiteral("PRAGMA journal_mode=WAL"), &result.error, &result.failure)
        || !exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"), &result.error, &result.failure)
        || !exec(db, QStringLiteral("PRAGMA busy_timeout=5000"), &result.error, &result.failure))
        return giveUp();
    if (fresh) {
        if (!createSchema(db, &result.error, &result.failure, &result.files)) {
            if (result.failure == ConnectFailure::None)
                result.failure = ConnectFailure::Other;
            return giveUp();
        }
        result.created = true;
        if (!ours())
            return giveUp();
    }
    result.wasOpenToOthers = makeOwnerOnly(path);
    result.ok = true;
    return result;
}

DbOpenResult openPostgres(const DbConnectionInfo &info, const QString &connectionName)
{
    DbOpenResult result;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(info.host);
    db.setPort(info.port);
    db.setDatabaseName(info.database);
    db.setUserName(info.user);
    db.setPassword(info.password);
    db.setConnectOptions(pgConnectOptions(connectionName));
    if (!db.open()) {
        result.error = db.lastError().text();
        result.failure = postgresConnectFailure(db.lastError());
        return result;
    }
    // Notices ("view does not exist, skipping") are not for the operator's console.
    QString ignored;
    exec(db, QStringLiteral("SET client_min_messages TO WARNING"), &ignored);
    if (!isOurDatabase(db, &result.error)) {
        result.failure = ConnectFailure::NotOurs;
        db.close();
        return result;
    }
    result.ok = true;
    return result;
}

// A connection already pointed by setExistingSqliteFile (or at an in-memory database).
bool isSqliteUri(const QSqlDatabase &db)
{
    return db.connectOptions().contains(QLatin1String("QSQLITE_OPEN_URI")) || db.databaseName().isEmpty()
        || db.databaseName() == QLatin1String(":memory:");
}

// The file a QSQLITE connection opens (as setExistingSqliteFile wrote it): empty for an in-memory
// database or another driver.
QString sqliteFileOf(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QSQLITE"))
        return {};
    QString name = db.databaseName();
    if (name.isEmpty() || name == QLatin1String(":memory:"))
        return {};
    if (!db.connectOptions().contains(QLatin1String("QSQLITE_OPEN_URI")) || !name.startsWith(QLatin1String("file:")))
        return name;
    name = name.mid(5);
    if (const qsizetype query = name.indexOf(QLatin1Char('?')); query >= 0) {
        if (name.mid(query).contains(QLatin1String("mode=memory")))
            return {};
        name.truncate(query);
    }
    return name.replace(QLatin1String("%3F"), QLatin1String("?"))
        .replace(QLatin1String("%23"), QLatin1String("#"))
        .replace(QLatin1String("%25"), QLatin1String("%"));
}

} // namespace

void setExistingSqliteFile(QSqlDatabase &db, const QString &path, const QString &options, bool readOnly)
{
    // The path is given as the folder rule resolved it: cleaning it here would take "up/.." away as
    // text, where the kernel goes up from wherever the link "up" leads.
    QString file = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    // In a URI "%", "?" and "#" would be read as escapes, the query and the fragment.
    file.replace(QLatin1Char('%'), QLatin1String("%25"))
        .replace(QLatin1Char('?'), QLatin1String("%3F"))
        .replace(QLatin1Char('#'), QLatin1String("%23"));
    db.setDatabaseName(QStringLiteral("file:") + file
                       + (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
    QStringList all = options.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (!all.contains(QLatin1String("QSQLITE_OPEN_URI")))
        all.prepend(QStringLiteral("QSQLITE_OPEN_URI"));
    db.setConnectOptions(all.join(QLatin1Char(';')));
}

const QStringList &ourTableNames()
{
    static const QStringList names = {QStringLiteral("Checkinout"), QStringLiteral("Userinfo"),
                                      QStringLiteral("FingerClient")};
    return names;
}

bool isOurDatabase(QSqlDatabase &db, QString *error)
{
    for (const char *probe :
         {"select Userid, Checktime from Checkinout where 1=0", "select Userid, Name from Userinfo where 1=0",
          "select ClientNumber from FingerClient where 1=0"}) {
        QString e;
        if (!exec(db, QString::fromLatin1(probe), &e)) {
            if (error)
                *error = QStringLiteral("not a database of this program: ") + e;
            return false;
        }
    }
    return true;
}

bool holdsOurTables(QSqlDatabase &db, QString *error, ConnectFailure *failure)
{
    // A file that cannot be read at all (locked, read-only, an I/O error) says so; only a file that
    // reads and has none of our tables is another program's.
    if (!exec(db, QStringLiteral("select count(*) from sqlite_master"), error, failure)) {
        const int cause = sqlite3_system_errno(sqliteHandleOf(db));
        if (cause == EACCES || cause == EPERM || cause == EROFS)
            *failure = ConnectFailure::ReadOnly;
        else if (*failure == ConnectFailure::None)
            *failure = ConnectFailure::Other;
        return false;
    }
    if (isOurDatabase(db, error))
        return true;
    *failure = ConnectFailure::NotOurs;
    return false;
}

QString creationScriptPath(bool sqlite)
{
    return platform::appFile(sqlite ? QStringLiteral("sql/createdb_sqlite.sql") : QStringLiteral("sql/createdb.sql"));
}

TrustFaults creationScriptFaults(bool sqlite)
{
    const QString script = creationScriptPath(sqlite);
    // The script is judged even where sql/ fails, so that both are said at once.
    TrustFaults faults = folderTrustFaults(QFileInfo(script).absolutePath());
    FileFault fault;
    if (!readTrustedFile(script, &fault))
        faults.files << fault;
    return faults;
}

DbOpenResult openDatabase(const DbConnectionInfo &info, const QString &connectionName, MissingSqliteFile missing)
{
    if (QSqlDatabase::contains(connectionName))
        closeDatabase(connectionName);
    DbOpenResult result =
        info.isSqlite() ? openSqlite(info, connectionName, missing) : openPostgres(info, connectionName);
    if (!result.ok) {
        QSqlDatabase::removeDatabase(connectionName);
        if (result.failure == ConnectFailure::None)
            result.failure = ConnectFailure::Other;
    }
    return result;
}

DbOpenResult openSiblingDatabase(const QString &otherConnection, const QString &connectionName)
{
    DbOpenResult result;
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(otherConnection, connectionName);
        if (db.driverName() == QLatin1String("QSQLITE") && !isSqliteUri(db))
            setExistingSqliteFile(db, db.databaseName(), db.connectOptions());
        // The file's folders are looked at again before each open: they may have changed since. The
        // open is given what the rule resolved, so a link changed after the look changes nothing.
        const QString file = sqliteFileOf(db);
        if (db.driverName() == QLatin1String("QPSQL"))
            db.setConnectOptions(pgConnectOptions(connectionName));
        FolderRuleResult rule;
        if (!file.isEmpty()) {
            rule = checkFileFolders(file);
            result.sqliteFile = rule.resolved;
            setExistingSqliteFile(db, rule.resolved, db.connectOptions(),
                                  db.databaseName().contains(QLatin1String("?mode=ro")));
        }
        if (!file.isEmpty() && !foldersPass(rule, result)) {
            // refused: nothing is opened
        } else if (!db.open()) {
            result.error = db.lastError().text();
        } else if (db.driverName() == QLatin1String("QSQLITE")) {
            result.ok = exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"), &result.error)
                && exec(db, QStringLiteral("PRAGMA busy_timeout=5000"), &result.error);
        } else {
            result.ok = exec(db, QStringLiteral("SET client_min_messages TO WARNING"), &result.error);
        }
    }
    if (!result.ok)
        closeDatabase(connectionName);
    return result;
}

void closeDatabase(const QString &connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool createSchema(QSqlDatabase &db, QString *error, ConnectFailure *failure, QStringList *files)
{
    const QString script = creationScriptPath(db.driverName() == QLatin1String("QSQLITE"));
    TrustFaults faults;
    const std::optional<QByteArray> text = readTrustedScript(script, &faults);
    if (!text) {
        if (error)
            *error = faults.technical();
        if (failure)
            *failure = creationScriptFailure(faults);
        if (files)
            *files = faults.encoded();
        return false;
    }
    const ScriptRunResult r = runSqlStatements(db, splitSqlScript(QString::fromUtf8(*text)), true);
    if (!r.ok) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QFileInfo(script).fileName(), r.error);
        return false;
    }
    return nameRootDepartment(db, error);
}

QString threadConnectionName()
{
    QThread *t = QThread::currentThread();
    const QString name = t->objectName();
    if (!name.isEmpty())
        return QStringLiteral("palvenora-") + name;
    return QStringLiteral("palvenora-thread-%1").arg(reinterpret_cast<quintptr>(t), 0, 16);
}

ThreadDatabase::ThreadDatabase(const DbConnectionInfo &info) : m_name(threadConnectionName())
{
    m_result = openDatabase(info, m_name, MissingSqliteFile::Refuse);
}

ThreadDatabase::~ThreadDatabase()
{
    closeDatabase(m_name);
}

QSqlDatabase ThreadDatabase::database() const
{
    return QSqlDatabase::database(m_name, false);
}

} // namespace core
