// Whether an open file holds this program's tables: "none of this program's tables" only for a file
// that was read and has none; a file that could not be read says why (here: locked by another
// program), so that the operator is not sent after the wrong fault.

#include "core/database/ConnectFailure.h"
#include "core/database/DbConnection.h"
#include "support/SqliteFileEdit.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QSqlDatabase>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace core;

TEST(HoldsOurTables, AFileThatCannotBeReadKeepsItsCause)
{
    const testsupport::TempProgramFolder folder;
    DbConnectionInfo info;
    info.database = folder.file(QStringLiteral("made.db"));
    ASSERT_TRUE(openDatabase(info, QStringLiteral("made"), MissingSqliteFile::Create).ok);
    closeDatabase(QStringLiteral("made"));
    // In rollback mode a writer's exclusive lock keeps every reader out.
    const QString ours = testsupport::changedCopy(info.database, folder.file(QStringLiteral("ours.db")),
                                                  {QStringLiteral("PRAGMA journal_mode=DELETE")});
    const QString theirs = testsupport::sqliteFileWith(folder.file(QStringLiteral("theirs.db")),
                                                       {QStringLiteral("create table Visitors(Name text)")});
    struct Case {
        const char *what;
        QString file;
        bool locked;
        bool holds;
        ConnectFailure failure;
    };
    const Case cases[] = {
        {"ours", ours, false, true, ConnectFailure::None},
        {"another program's", theirs, false, false, ConnectFailure::NotOurs},
        {"ours, locked by another program", ours, true, false, ConnectFailure::Busy},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sqlite3 *holder = nullptr;
        if (c.locked) {
            ASSERT_EQ(sqlite3_open(QFile::encodeName(c.file).constData(), &holder), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read"));
            setExistingSqliteFile(db, c.file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=50"));
            ASSERT_TRUE(db.open());
            QString error;
            ConnectFailure failure = ConnectFailure::None;
            EXPECT_EQ(holdsOurTables(db, &error, &failure), c.holds) << error.toStdString();
            EXPECT_EQ(failure, c.failure) << error.toStdString();
        }
        closeDatabase(QStringLiteral("read"));
        sqlite3_close(holder);
    }
}

} // namespace
