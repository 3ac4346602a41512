/*
 * Runs the program's backup and restore to their end for tests, and prepares and checks databases
 * around them. backUpWaiting and restoreWaiting each make a JobRunner and start the job with a
 * callback that stores its result in a local optional. They then pump events until that result is
 * set or kHungAfterMs passes, while a LastProgress keeps the runner's last progress signals so
 * that a timeout can say where the job stood. The other helpers work on a QSqlDatabase directly:
 * they list user ids, write and check punches, and leave uncheckpointed writes in a backup's WAL
 * file.
 */
#include "support/BackupRestoreRuns.h"

#include "core/jobs/JobRunner.h"
#include "support/EndBound.h"
#include "support/QueryRows.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace testsupport {

LastProgress::LastProgress(core::JobRunner &runner)
{
    QObject::connect(&runner, &core::JobRunner::progressText, &m_here, [this](const QString &text) { m_text = text; });
    QObject::connect(&runner, &core::JobRunner::progressLine, &m_here, [this](const QString &line) { m_line = line; });
    QObject::connect(&runner, &core::JobRunner::progressPercent, &m_here, [this](int percent) { m_percent = percent; });
}

std::string LastProgress::said(const core::JobRunner &runner) const
{
    // kHungAfterMs / 60000 gives whole minutes, rounded down; m_percent is still -1 when the job
    // never sent a percent.
    return QStringLiteral("%1 after %2 min; last progress: \"%3\", \"%4\", %5 %")
        .arg(runner.isBusy() ? QStringLiteral("the job is still running") : QStringLiteral("the job has ended"))
        .arg(kHungAfterMs / 60000)
        .arg(m_text, m_line)
        .arg(m_percent)
        .toStdString();
}

core::BackupReport backUpWaiting(platform::IniFile &ini, const core::BackupRequest &request)
{
    std::optional<core::BackupReport> report;
    {
        core::JobRunner runner(QStringLiteral("backup-test"));
        const LastProgress progress(runner);
        // The callback writes into report by reference, and the runner is destroyed at the end of
        // this block, before the function returns.
        core::BackupDatabase(runner, ini, request, [&](const core::BackupReport &done) { report = done; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return report.has_value(); }, kHungAfterMs))
            << "the backup did not end: " << progress.said(runner);
    } // a backup still running is waited for and never reported
    // A run that never reported gives a default-constructed report; the EXPECT above has already
    // failed the test.
    return report.value_or(core::BackupReport{});
}

core::RestoreOutcome restoreWaiting(const core::DbConnectionInfo &database, const core::RestoreEnvironment &env)
{
    std::optional<core::RestoreOutcome> outcome;
    {
        core::JobRunner runner(QStringLiteral("restore-test"));
        const LastProgress progress(runner);
        core::RestoreDatabase(runner, database, env, [&](core::RestoreOutcome done) { outcome = done; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kHungAfterMs))
            << "the restore did not end: " << progress.said(runner);
    }
    // A restore that never reported counts as Failed.
    return outcome.value_or(core::RestoreOutcome::Failed);
}

QStringList userIds(const QSqlDatabase &db)
{
    return queryRows(db, QStringLiteral("select Userid from Userinfo order by Userid"));
}

void punchesAreKept(const QSqlDatabase &db)
{
    // Counted before the inserts, so that the count can be compared afterwards.
    const qsizetype people = userIds(db).size();
    QSqlQuery q(db);
    for (int i = 0; i < 10; ++i) {
        q.prepare(QStringLiteral("insert into Checkinout(Userid, Checktime, Sensorid) values('1', :t, 3)"));
        // The minute is zero-padded to two digits: i = 3 gives 2026-03-05 08:03:00, so the ten
        // punches fall from 08:00 to 08:09.
        q.bindValue(QStringLiteral(":t"), QStringLiteral("2026-03-05 08:%1:00").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // This marks every row of Checkinout as checked, not only the ten new ones.
    EXPECT_TRUE(q.exec(QStringLiteral("update Checkinout set Checked = 1")));
    EXPECT_EQ(queryRows(db, QStringLiteral("select count(*) from Checkinout where Checktime like '2026-03-05%'")),
              QStringList{QStringLiteral("10")})
        << "every punch is stored";
    EXPECT_EQ(userIds(db).size(), people) << "every person is kept";
}

void writeIntoItsLog(const QString &backup, const QString &connection, const QString &statement)
{
    // The connection is registered under the given name and is neither closed nor removed here.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(backup);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    // In WAL mode with automatic checkpoints off, the statement's pages stay in the -wal file
    // instead of moving into the main file; the size check at the end confirms that they got
    // there.
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
    ASSERT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
    ASSERT_GT(QFileInfo(backup + QStringLiteral("-wal")).size(), 0);
}

} // namespace testsupport
