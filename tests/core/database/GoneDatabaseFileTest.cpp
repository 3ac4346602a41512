// Every connection the program opens to its SQLite database beside the data module's own (worker
// threads, long work, the record download's store, the backup) opens the file that is there and
// never makes one: when the database file has gone, each fails with the reason and no file
// appears. SQLite only: a PostgreSQL database is never created by opening it.

#include "core/database/DataModule.h"
#include "core/database/DbConnection.h"
#include "core/database/SqliteFiles.h"
#include "core/jobs/CallJob.h"
#include "core/jobs/JobContext.h"
#include "core/jobs/JobRunner.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace core;

namespace {

struct Opened {
    bool ok = false;
    QString error;
};

// Opens a connection the way one of the program's openers does, the database's file being `file`.
struct OpenerCase {
    const char *name;
    std::function<Opened(const DbConnectionInfo &info, const QString &file)> open;
    std::function<void(const DbConnectionInfo &info)> prepare = {}; // while the file is there
};

// A connection on a thread of its own, as the terminal worker and the terminal server's store open
// theirs.
Opened onThreadDatabase(const DbConnectionInfo &info)
{
    Opened opened;
    QThread *worker = QThread::create([&] {
        ThreadDatabase db(info);
        opened = {db.isOpen(), db.error()};
    });
    worker->setObjectName(QStringLiteral("TerminalWorker"));
    worker->start();
    EXPECT_TRUE(worker->wait(10000));
    delete worker;
    return opened;
}

// A job's connection on the long-work runner.
Opened inALongWorkJob(const DbConnectionInfo &info)
{
    Opened opened;
    JobRunner runner(QStringLiteral("gone-file-test"));
    QSignalSpy finished(&runner, &JobRunner::finished);
    EXPECT_TRUE(runner.post(callJob([&opened](JobContext &context) {
                                QSqlDatabase db = context.database();
                                opened = {db.isValid() && db.isOpen(), context.databaseError()};
                            }),
                            info));
    EXPECT_TRUE(finished.wait(10000));
    return opened;
}

// The record download's store thread opens a second connection beside the exchange's one.
Opened besideAnOpenConnection(const DbConnectionInfo &, const QString &)
{
    const QString sibling = QStringLiteral("gone-file-sibling");
    const DbOpenResult r = openSiblingDatabase(QStringLiteral("gone-file-other"), sibling);
    if (r.ok)
        closeDatabase(sibling);
    return {r.ok, r.error};
}

Opened backedUp(const DbConnectionInfo &, const QString &file)
{
    const FileStepResult r = VacuumInto(file, file + QStringLiteral(".copy"));
    return {r.ok, r.error};
}

const OpenerCase kOpeners[] = {
    {"a worker thread's connection",
     [](const DbConnectionInfo &info, const QString &) { return onThreadDatabase(info); }},
    {"a long-work job's connection",
     [](const DbConnectionInfo &info, const QString &) { return inALongWorkJob(info); }},
    {"the download store's second connection", besideAnOpenConnection,
     [](const DbConnectionInfo &info) {
         EXPECT_TRUE(openDatabase(info, QStringLiteral("gone-file-other"), MissingSqliteFile::Refuse).ok);
     }},
    {"the backup's copy", backedUp},
};

void removeDatabaseFiles(const QString &file)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
}

TEST(GoneDatabaseFile, EveryOtherOpenerFailsAndMakesNoFile)
{
    for (const OpenerCase &opener : kOpeners) {
        SCOPED_TRACE(opener.name);
        testsupport::TempProgramFolder folder;
        const QString file = folder.file(QStringLiteral("DB/Palvenora.db"));
        DbConnectionInfo info;
        {
            TDM dm;
            ASSERT_TRUE(dm.Connect(defaultConnectionString())) << dm.lastError().toStdString();
            info = dm.connectionInfo();
        }
        ASSERT_EQ(info.sqliteFilePath(), file);

        // Working while the file is there.
        if (opener.prepare)
            opener.prepare(info);
        EXPECT_TRUE(opener.open(info, file).ok) << "the file is there";
        QFile::remove(file + QStringLiteral(".copy"));

        // The file goes while the program runs (the other connection stays open on what it had).
        removeDatabaseFiles(file);
        const Opened after = opener.open(info, file);
        EXPECT_FALSE(after.ok);
        EXPECT_FALSE(after.error.isEmpty()) << "the reason is given";
        EXPECT_FALSE(QFileInfo::exists(file)) << "no empty database in its place";
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".copy")));
        closeDatabase(QStringLiteral("gone-file-other"));
        removeDatabaseFiles(file);
    }
}

// The rule itself: a file is opened only when it is there, whatever its name holds.
TEST(GoneDatabaseFile, AnExistingFileIsOpenedWhateverItsNameHolds)
{
    testsupport::TempProgramFolder folder;
    for (const char *name : {"DB/plain.db", "DB/with space.db", "DB/odd?#%25name.db"}) {
        SCOPED_TRACE(name);
        const QString file = folder.file(QString::fromUtf8(name));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gone-file-rule"));
            setExistingSqliteFile(db, file);
            EXPECT_FALSE(db.open()) << "missing";
            EXPECT_FALSE(QFileInfo::exists(file));
        }
        closeDatabase(QStringLiteral("gone-file-rule"));

        DbConnectionInfo info;
        info.database = file;
        ASSERT_TRUE(openDatabase(info, QStringLiteral("gone-file-new"), MissingSqliteFile::Create).ok)
            << "a new database the operator names is still made";
        closeDatabase(QStringLiteral("gone-file-new"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gone-file-rule"));
            setExistingSqliteFile(db, file);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("select count(*) from Userinfo")) && q.next()) << "the file made above";
        }
        closeDatabase(QStringLiteral("gone-file-rule"));
    }
}

} // namespace
