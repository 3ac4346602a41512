/*
 * Builds the three databases of AliceDatabase in order: opens `database` under its own connection
 * name, creating the SQLite file if it is missing, inserts Alice, and closes that connection; then
 * it copies the file through changedCopy twice, each copy with its own statements applied.
 */
#include "support/AliceDatabase.h"

#include "core/database/DbConnection.h"
#include "support/SqliteFileEdit.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace testsupport {

AliceDatabase makeAliceDatabase(const QString &database, const QString &scratch)
{
    core::DbConnectionInfo info;
    info.database = database;
    const QString made = QStringLiteral("alice-made");
    // Create lets the test name a path that does not exist yet; a failed open is recorded as a
    // test failure, but the steps below still run.
    const core::DbOpenResult opened = core::openDatabase(info, made, core::MissingSqliteFile::Create);
    EXPECT_TRUE(opened.ok) << opened.error.toStdString();
    {
        QSqlQuery q(QSqlDatabase::database(made));
        EXPECT_TRUE(q.exec(QStringLiteral("insert into Userinfo(Userid, Name, Deptid) values('1', 'Alice', 1)")));
    }
    // Closed before copying, so changedCopy reads a file with no connection of ours still open on
    // it.
    core::closeDatabase(made);
    AliceDatabase alice;
    alice.ours =
        changedCopy(database, scratch + QStringLiteral("/ours.db"), {QStringLiteral("PRAGMA journal_mode=DELETE")});
    // Made from ours rather than from database, so the two copies share the rollback journal mode
    // and differ only in Alice's name.
    alice.renamed = changedCopy(alice.ours, scratch + QStringLiteral("/renamed.db"),
                                {QStringLiteral("update Userinfo set Name = 'Mallory' where Userid = '1'")});
    return alice;
}

} // namespace testsupport
