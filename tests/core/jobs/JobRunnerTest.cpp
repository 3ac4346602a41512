// The job runner: work on its own worker thread with its own database connection, progress that
// arrives in order, Stop between items, the end handed over on the user-interface thread, a
// bounded shutdown; and the progress window that follows a job.

#include "core/jobs/JobRunner.h"
#include "core/database/DbConnection.h"
#include "core/dialogs/OperatorUi.h"
#include "core/jobs/CallJob.h"
#include "core/jobs/JobContext.h"
#include "core/jobs/JobProgressWindow.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>

using namespace core;

namespace {

// Wraps callJob so tests can pass a work function and an optional end handler, which is null by
// default.
std::unique_ptr<Job> job(CallJob::Work work, CallJob::Done done = nullptr)
{
    return callJob(std::move(work), std::move(done));
}

class JobRunnerTest : public ::testing::Test {
protected:
    // Waits until the runner has handed the job's end over.
    bool waitFinished(QSignalSpy &spy) { return !spy.isEmpty() || spy.wait(20000); }

    // Constructed without a name; the first test expects its worker thread to be named job-worker.
    JobRunner runner;
};

TEST_F(JobRunnerTest, ProgressArrivesInOrderAndTheEndLastOnTheUserInterfaceThread)
{
    QStringList seen;
    // These handlers run as the signals arrive from the worker; the test expects them in the order
    // the job reported, with the end last.
    QObject::connect(&runner, &JobRunner::progressText, [&](const QString &t) { seen << "text " + t; });
    QObject::connect(&runner, &JobRunner::progressLine, [&](const QString &l) { seen << "line " + l; });
    QObject::connect(&runner, &JobRunner::progressPercent, [&](int p) { seen << QStringLiteral("%1 %").arg(p); });
    QThread *workThread = nullptr;
    QThread *doneThread = nullptr;
    int result = 0; // made on the worker, read at the end
    QSignalSpy finished(&runner, &JobRunner::finished);

    // post returns true only when the runner takes the job.
    ASSERT_TRUE(runner.post(job(
        [&](JobContext &c) {
            workThread = QThread::currentThread();
            for (int i = 1; i <= 50; ++i) {
                c.progressText(QString::number(i));
                c.progressPercent(i * 2);
                c.progressPercent(i * 2); // said twice, sent once
                c.progressLine(QString::number(i));
                result += i;
            }
        },
        [&](const JobEnd &end) {
            doneThread = QThread::currentThread();
            seen << QStringLiteral("end %1").arg(result);
            EXPECT_FALSE(end.stopped);
            EXPECT_TRUE(end.error.isEmpty());
            EXPECT_FALSE(runner.isBusy()) << "the runner takes a new job from the hand-over on";
        })));
    // The runner counts as busy from the moment post accepts the job, before it ends.
    EXPECT_TRUE(runner.isBusy());
    EXPECT_FALSE(runner.post(job([](JobContext &) {}))) << "one job at a time";
    ASSERT_TRUE(waitFinished(finished));

    QStringList expected;
    for (int i = 1; i <= 50; ++i)
        expected << QStringLiteral("text %1").arg(i) << QStringLiteral("%1 %").arg(i * 2) << QStringLiteral("line %1").arg(i);
    // The sum of 1 through 50 is 50 × 51 / 2 = 1275, so the end handler saw every addition the
    // worker made.
    expected << QStringLiteral("end 1275");
    // Per item: text, one percent (the repeat is dropped), then the line, which gives 150 reports
    // before the end.
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(doneThread, qApp->thread());
    EXPECT_NE(workThread, qApp->thread());
    EXPECT_EQ(workThread->objectName(), QStringLiteral("job-worker"));
    EXPECT_FALSE(runner.isBusy());
}

TEST_F(JobRunnerTest, StopEndsTheJobBetweenItems)
{
    // Stop is asked while item 3 is under way: item 3 completes, item 4 never starts.
    QSemaphore item3Goes;
    QStringList lines;
    // This handler runs when "start 3" arrives; it asks for Stop before letting item 3 go on, so
    // the job's check before item 4 already sees it.
    QObject::connect(&runner, &JobRunner::progressLine, [&](const QString &line) {
        lines << line;
        if (line == QLatin1String("start 3")) {
            runner.requestStop();
            item3Goes.release();
        }
    });
    QSignalSpy finished(&runner, &JobRunner::finished);
    ASSERT_TRUE(runner.post(job([&](JobContext &c) {
        for (int i = 1; i <= 10; ++i) {
            if (c.stopRequested())
                return;
            c.progressLine(QStringLiteral("start %1").arg(i));
            // Waits up to ten seconds; if the release never came, the extra line makes the
            // comparison below fail instead of the test hanging.
            if (i == 3 && !item3Goes.tryAcquire(1, 10000))
                c.progressLine(QStringLiteral("never released"));
            c.progressLine(QStringLiteral("done %1").arg(i));
        }
    })));
    ASSERT_TRUE(waitFinished(finished));
    EXPECT_EQ(lines, (QStringList{"start 1", "done 1", "start 2", "done 2", "start 3", "done 3"}));
    // The stopped flag is read from the JobEnd carried as the first argument of finished.
    EXPECT_TRUE(finished.at(0).at(0).value<JobEnd>().stopped);

    // The next job starts without the old Stop.
    bool stoppedAtStart = true;
    // Clearing the spy lets waitFinished wait for this second job's end and not return on the
    // first.
    finished.clear();
    ASSERT_TRUE(runner.post(job([&](JobContext &c) { stoppedAtStart = c.stopRequested(); })));
    ASSERT_TRUE(waitFinished(finished));
    EXPECT_FALSE(stoppedAtStart);
}

TEST_F(JobRunnerTest, AnExceptionEndsTheJobWithItsText)
{
    std::optional<JobEnd> ended;
    QSignalSpy finished(&runner, &JobRunner::finished);
    // The exception's what() text is expected to arrive as end.error.
    ASSERT_TRUE(runner.post(job([](JobContext &) { throw std::runtime_error("disk full"); },
                                [&](const JobEnd &end) { ended = end; })));
    ASSERT_TRUE(waitFinished(finished));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->error, QStringLiteral("disk full"));
    EXPECT_FALSE(runner.isBusy());
}

class JobRunnerDatabaseTest : public ::testing::TestWithParam<testsupport::Backend> {};

TEST_P(JobRunnerDatabaseTest, TheWorkerHasItsOwnConnectionClosedWhenTheJobEnds)
{
    PALVENORA_REQUIRE_BACKEND(GetParam());
    testsupport::SchemaDatabase s(GetParam());
    ASSERT_TRUE(s.ok()) << s.error().toStdString();
    QSqlQuery insert(s.db());
    // Two rows are inserted through the test's own connection, so the worker's count should read
    // 2.
    ASSERT_TRUE(insert.exec(QStringLiteral("Insert into Userinfo (Userid, Name) values ('1', 'One'), ('2', 'Two')")));

    // The runner's name is expected to appear in the worker's connection name as
    // palvenora-statistics-test.
    JobRunner runner(QStringLiteral("statistics-test"));
    QString name;
    bool open = false;
    int people = -1;
    QSignalSpy finished(&runner, &JobRunner::finished);
    ASSERT_TRUE(runner.post(job([&](JobContext &c) {
                                QSqlDatabase db = c.database();
                                name = db.connectionName();
                                open = db.isOpen();
                                QSqlQuery q(db);
                                if (q.exec(QStringLiteral("Select count(*) from Userinfo")) && q.next())
                                    people = q.value(0).toInt();
                            }),
                            s.info()));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(name, QStringLiteral("palvenora-statistics-test"));
    EXPECT_NE(name, s.connectionName());
    EXPECT_TRUE(open);
    EXPECT_EQ(people, 2);
    EXPECT_FALSE(QSqlDatabase::contains(name)) << "closed when the job ended";
    EXPECT_TRUE(s.db().isOpen()) << "the user-interface thread's connection is left alone";

    // Posted without settings, or with settings that do not open: no connection, and the reason.
    DbConnectionInfo nowhere;
    // A path under /proc, where no database file can be created.
    nowhere.database = QStringLiteral("/proc/palvenora-nowhere/Palvenora.db");
    const struct {
        const char *what;
        std::optional<DbConnectionInfo> settings;
        bool reasonGiven;
    } cases[] = {{"no settings", std::nullopt, false}, {"a database that cannot be made", nowhere, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString error = QStringLiteral("unset");
        bool valid = true;
        finished.clear();
        ASSERT_TRUE(runner.post(job([&](JobContext &context) {
                                    valid = context.database().isValid();
                                    error = context.databaseError();
                                }),
                                c.settings));
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_FALSE(valid);
        // Printing the error shows which reason came back when the check fails.
        EXPECT_EQ(!error.isEmpty(), c.reasonGiven) << error.toStdString();
    }
}

// Each test runs once for SQLite and once for PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Databases, JobRunnerDatabaseTest,
                         ::testing::Values(testsupport::Backend::Sqlite, testsupport::Backend::Postgres),
                         testsupport::BackendParamName);

TEST(JobRunnerShutdown, ShutdownWhileAJobRunsIsBoundedAndDeliversNothing)
{
    // A job that goes on until it is stopped ends at once.
    {
        JobRunner runner;
        QSemaphore started;
        bool delivered = false;
        ASSERT_TRUE(runner.post(job(
            [&](JobContext &c) {
                started.release();
                // Spins until Stop, so only shutdown's stop request can end the job.
                while (!c.stopRequested())
                    QThread::yieldCurrentThread();
            },
            [&](const JobEnd &) { delivered = true; })));
        ASSERT_TRUE(started.tryAcquire(1, 10000));
        // Returns true when the worker ended within ten seconds.
        EXPECT_TRUE(runner.shutdown(10000));
        // Delivers any queued events, so an end handed over after shutdown would set delivered
        // here.
        QCoreApplication::processEvents();
        EXPECT_FALSE(delivered) << "nothing reaches a window that is going away";
        // After shutdown the runner refuses new jobs.
        EXPECT_FALSE(runner.post(job([](JobContext &) {})));
    }
    // A job that does not look at Stop: the wait gives up in time; the thread ends with the job.
    {
        JobRunner runner;
        QSemaphore started, release;
        ASSERT_TRUE(runner.post(job([&](JobContext &) {
            started.release();
            // Ignores Stop and waits up to 20 seconds for the release.
            release.tryAcquire(1, 20000);
        })));
        ASSERT_TRUE(started.tryAcquire(1, 10000));
        // Fifty milliseconds is too short for a job that ignores Stop, so shutdown is expected to
        // report failure.
        EXPECT_FALSE(runner.shutdown(50));
        // Lets the job return, so the runner's destruction does not wait out the twenty seconds.
        release.release();
    } // the destructor waits for the job
}

// What the operator sees of a job through the program's progress window.
class JobProgressWindowTest : public ::testing::Test {
protected:
    // OpRunning is a global flag that posting through the window sets, so it is reset around every
    // test.
    void SetUp() override { OpRunning = false; }
    void TearDown() override { OpRunning = false; }

    // Stands in for the operator: it records what the progress window shows and can press Stop.
    testsupport::ScriptedOperatorUi ui;
    JobRunner runner;
    // Declared after runner so that the runner exists when the window is built on it.
    JobProgressWindow window{runner};
};

TEST_F(JobProgressWindowTest, TheWindowOpensWithTheFirstReportAndStopReachesTheJob)
{
    QSemaphore stopSeen;
    bool windowEndedFirst = false;
    QSignalSpy finished(&runner, &JobRunner::finished);
    QObject::connect(&runner, &JobRunner::progressLine, [&](const QString &line) {
        // Pressing Stop in the window is expected to reach the job as stopRequested.
        if (line == QLatin1String("waiting for Stop"))
            ui.pressStop();
    });
    ASSERT_TRUE(window.post(
        QStringLiteral("Long work"),
        job(
            [&](JobContext &c) {
                c.progressText(QStringLiteral("step"));
                c.progressPercent(40);
                c.progressLine(QStringLiteral("waiting for Stop"));
                while (!c.stopRequested())
                    QThread::yieldCurrentThread();
                c.progressLine(QStringLiteral("stopped"));
            },
            [&](const JobEnd &end) {
                // True only if the window had already ended and cleared OpRunning when the end
                // handler ran.
                windowEndedFirst = ui.progressEnded && !OpRunning;
                EXPECT_TRUE(end.stopped);
            })));
    // Set by the window's post while the job runs.
    EXPECT_TRUE(OpRunning);
    EXPECT_FALSE(window.post(QStringLiteral("Second"), job([](JobContext &) {}))) << "one long operation at a time";
    ASSERT_TRUE(finished.wait(20000));

    EXPECT_TRUE(ui.progressShown);
    // The window is expected to show a scale of 100 steps, matching the percent the job reports.
    EXPECT_EQ(ui.progressSteps, 100);
    EXPECT_EQ(ui.progressCaptionText, QStringLiteral("Long work"));
    EXPECT_EQ(ui.progressStepText, QStringLiteral("step"));
    EXPECT_EQ(ui.progressPositionValue, 40);
    EXPECT_EQ(ui.progressLines, (QStringList{"waiting for Stop", "stopped"}));
    EXPECT_TRUE(windowEndedFirst) << "the window offers Close before the job hands its result over";
    EXPECT_FALSE(OpRunning);
}

TEST_F(JobProgressWindowTest, AJobThatReportsNothingShowsNoWindow)
{
    bool done = false;
    QSignalSpy finished(&runner, &JobRunner::finished);
    ASSERT_TRUE(window.post(QStringLiteral("Quiet"), job([](JobContext &) {}, [&](const JobEnd &) { done = true; })));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(done);
    EXPECT_FALSE(ui.progressShown);
    EXPECT_FALSE(OpRunning);

    OpRunning = true; // another long operation (a terminal job) runs
    // Refused because another long operation is marked as running, and the runner never gets the
    // job.
    EXPECT_FALSE(window.post(QStringLiteral("Refused"), job([](JobContext &) {})));
    EXPECT_FALSE(runner.isBusy());
}

} // namespace
