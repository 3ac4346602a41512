// The -wal and -shm a look at a refused database made go again, and only those: not the ones that
// were there before, not while a connection still has the database open (they may be its), never a
// -wal that holds anything.

#include "core/database/SqliteSideFiles.h"
#include "core/database/DbConnection.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

using namespace core;

namespace {

struct SideFilesCase {
    const char *name;
    // What happens between the note and the removal; `database` is in WAL mode with nothing beside it.
    std::function<void(const QString &database)> meanwhile;
    bool walStays;
    bool shmStays;
};

// A read-only look, as the start's: it leaves the -wal and -shm it made.
void lookReadOnly(const QString &database, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    setExistingSqliteFile(db, database, QStringLiteral("QSQLITE_OPEN_READONLY"), true);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from Notes")));
}

const SideFilesCase kCases[] = {
    {"made by a look now closed",
     [](const QString &database) {
         lookReadOnly(database, QStringLiteral("look"));
         closeDatabase(QStringLiteral("look"));
     },
     false, false},
    {"made by a connection still open",
     [](const QString &database) { lookReadOnly(database, QStringLiteral("still-open")); }, true, true},
    {"a -wal with a writer's last transactions",
     [](const QString &database) {
         QFile wal(database + QStringLiteral("-wal"));
         ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
         wal.write(QByteArray(4096, 'w'));
     },
     true, false},
};

TEST(SqliteSideFiles, OnlyWhatTheLookMadeGoesAgain)
{
    for (const SideFilesCase &c : kCases) {
        SCOPED_TRACE(c.name);
        testsupport::TempProgramFolder folder;
        const QString database = folder.file(QStringLiteral("DB/Notes.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            db.setDatabaseName(database);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
            ASSERT_TRUE(q.exec(QStringLiteral("create table Notes (x int)")));
        }
        closeDatabase(QStringLiteral("make"));
        ASSERT_FALSE(QFileInfo::exists(database + QStringLiteral("-wal")));

        const SqliteSideFiles noted(database);
        c.meanwhile(database);
        noted.removeMade();
        EXPECT_EQ(QFileInfo::exists(database + QStringLiteral("-wal")), c.walStays);
        EXPECT_EQ(QFileInfo::exists(database + QStringLiteral("-shm")), c.shmStays);
        closeDatabase(QStringLiteral("still-open"));

        // What was there when noted stays, whatever it holds.
        lookReadOnly(database, QStringLiteral("look"));
        closeDatabase(QStringLiteral("look"));
        ASSERT_TRUE(QFileInfo::exists(database + QStringLiteral("-shm")));
        SqliteSideFiles(database).removeMade();
        EXPECT_TRUE(QFileInfo::exists(database + QStringLiteral("-wal")));
        EXPECT_TRUE(QFileInfo::exists(database + QStringLiteral("-shm")));
    }
}

} // namespace
