// The terminal worker thread and the user-interface side of a job: own thread and database
// connection, progress reaching the progress window, Stop between items, refusal while busy or
// closing, cancellation at exit, and a real exchange with a simulated terminal from the worker.

#include "../link/LinkTestSupport.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FormsOperatorUi.h"
#include "core/forms/FrmProcess.h"
#include "core/shutdown/ClosingFlag.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <future>

using namespace terminals;

namespace {

// Exercises TerminalWorker through TerminalJobRunner, with a scripted operator interface recording
// the progress window. A job's run function executes on the worker thread and talks back only
// through its TerminalJobContext: step, line, position, range, online, wait and stopRequested. The
// runner relays these to the progress window and to its busyChanged, machineOnline and finished
// signals. The tests share two global flags: core::OpRunning is set while a job runs, and clearing
// it stands for the Stop button. core::Closing makes the runner and the worker refuse jobs and
// ends a job's waits. Tear-down shuts the worker down and resets both flags so no test leaks them
// into the next.
class Worker : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The worker thread is stopped before its runner and the flags go, so no job outlives the
        // test.
        worker.shutdown(5000);
        core::Closing = false;
        core::OpRunning = false;
    }
    // QSignalSpy::wait waits for a new emission, and a short job can finish before the wait
    // starts. An emission already caught therefore counts as finished.
    bool waitFinished(QSignalSpy &spy, int ms = 5000) { return !spy.isEmpty() || spy.wait(ms); }

    testsupport::ScriptedOperatorUi ui;
    TerminalWorker worker;
    TerminalJobRunner runner{worker};
};

TEST_F(Worker, JobRunsOnItsOwnThreadWithItsOwnConnection)
{
    testsupport::SchemaDatabase schema(testsupport::Backend::Sqlite);
    ASSERT_TRUE(schema.ok()) << schema.error().toStdString();
    QThread *jobThread = nullptr;
    QString connection;
    int rows = -1;
    TerminalJob job;
    // The job gets the schema's connection details, and ctx.database() opens its own connection
    // inside the worker thread.
    job.database = schema.info();
    job.run = [&](TerminalJobContext &ctx) {
        jobThread = QThread::currentThread();
        QSqlDatabase db = ctx.database();
        connection = db.connectionName();
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("select count(*) from FingerClient")) && q.next())
            rows = q.value(0).toInt();
    };
    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    ASSERT_TRUE(runner.start(QStringLiteral("job"), 0, std::move(job)));
    ASSERT_TRUE(waitFinished(finished));
    EXPECT_NE(jobThread, QThread::currentThread());
    EXPECT_EQ(connection, QStringLiteral("palvenora-terminal-worker"));
    EXPECT_EQ(rows, 0);
    // A zero count proves the query ran on the fresh schema. The named connection is removed when
    // the job ends, so it no longer exists here.
    EXPECT_FALSE(QSqlDatabase::contains(connection)) << "closed at the end of the job, on its thread";
}

TEST_F(Worker, ProgressReachesTheWindowWhileTheInterfaceStaysAlive)
{
    QSignalSpy busy(&runner, &TerminalJobRunner::busyChanged);
    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    QSignalSpy online(&runner, &TerminalJobRunner::machineOnline);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);

    TerminalJob job;
    // The text is taken into the job's snapshot at posting, with the given default. The worker
    // reads it back through ctx.texts(), which is why every progress line ends with that default.
    job.texts.take(QStringLiteral("Message"), QStringLiteral("Msg42"), QStringLiteral("连接不到机器"));
    job.run = [](TerminalJobContext &ctx) {
        for (int i = 1; i <= 3; ++i) {
            ctx.step(QStringLiteral("item %1").arg(i));
            ctx.line(QStringLiteral("[t]T%1").arg(i) + ctx.texts().text(QStringLiteral("Message"), QStringLiteral("Msg42")));
            ctx.position(i);
            // Item 2 is reported offline, so the second machineOnline emission carries false.
            ctx.online(i, i != 2);
            // Three waits of 60 ms give the 10 ms user-interface timer time to fire well over
            // three times, unless the user-interface thread were blocked.
            ctx.wait(60);
        }
    };
    ASSERT_TRUE(runner.start(QStringLiteral("Title"), 3, std::move(job)));
    EXPECT_TRUE(core::OpRunning);
    EXPECT_TRUE(runner.busy());
    ASSERT_TRUE(waitFinished(finished));

    EXPECT_TRUE(ui.progressShown);
    EXPECT_EQ(ui.progressSteps, 3);
    EXPECT_EQ(ui.progressCaptionText, QStringLiteral("Title"));
    EXPECT_EQ(ui.progressLines, (QStringList{QStringLiteral("[t]T1连接不到机器"), QStringLiteral("[t]T2连接不到机器"),
                                             QStringLiteral("[t]T3连接不到机器")}));
    EXPECT_EQ(ui.progressPositionValue, 3);
    // The final step text comes from the runner, not from the job. It is the completion text,
    // while a stopped job gets the other text, as the next test checks.
    EXPECT_EQ(ui.progressStepText, QStringLiteral("操作完成"));
    EXPECT_TRUE(ui.progressEnded);
    EXPECT_FALSE(core::OpRunning);
    EXPECT_FALSE(runner.busy());
    // busyChanged fires exactly twice: true at start and false at the end. finished carries false
    // because no stop was asked for.
    ASSERT_EQ(busy.size(), 2);
    EXPECT_TRUE(busy[0][0].toBool());
    EXPECT_FALSE(busy[1][0].toBool());
    ASSERT_EQ(online.size(), 3);
    EXPECT_FALSE(online[1][1].toBool());
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_GT(ticks, 3) << "the user-interface thread ran its timer during the job";
}

TEST_F(Worker, StopEndsTheJobBetweenItems)
{
    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    std::atomic<int> done{0};
    TerminalJob job;
    job.run = [&](TerminalJobContext &ctx) {
        for (int i = 0; i < 100 && !ctx.stopRequested(); ++i) {
            ctx.line(QString::number(i));
            ctx.wait(20);
            // stopRequested is only checked before each item, so the item under way finishes. With
            // a 20 ms wait per item, far fewer than 100 run.
            ++done; // the item in progress always completes
        }
    };
    // The progress window's Stop clears OpRunning.
    QObject::connect(&worker, &TerminalWorker::progressLine, [](const QString &) { core::OpRunning = false; });
    ASSERT_TRUE(runner.start(QStringLiteral("Title"), 0, std::move(job)));
    ASSERT_TRUE(waitFinished(finished));
    // finished carries true for a job that ended on a stop.
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_LT(done, 100);
    EXPECT_EQ(ui.progressStepText, QStringLiteral("操作被终止"));
}

TEST_F(Worker, TheProgressWindowsGaugeIsFullWhenTheJobCompletesAndStaysPutAfterStop)
{
    struct Case {
        const char *job;
        int startSteps;   // what the starter knows: the checked terminals of a terminal-wide batch, else 0
        int learnedSteps; // what the job learns (a download's record count); 0: nothing learned
        std::vector<int> positions;
        bool stop;
        int percent;      // the gauge when the window offers Close
    };
    const Case cases[] = {
        {"one terminal's clock: no gauge reports", 0, 0, {}, false, 100},
        {"three terminals, one unreachable, not counted", 3, 0, {1, 2}, false, 100},
        {"a download of 40 records in batches", 0, 40, {25, 40}, false, 100},
        {"a download with nothing new", 0, 0, {0}, false, 100},
        {"a download stopped after 10 of 40", 0, 40, {10}, true, 25},
    };
    core::FormsOperatorUi forms;
    // Uses the real progress window here, so its gauge and label can be read; the scripted
    // interface is put back at the end.
    core::setOperatorUi(&forms);
    // The progress window's Stop clears OpRunning; here the job's "stop" line presses it.
    QObject::connect(&worker, &TerminalWorker::progressLine, [](const QString &text) {
        if (text == QLatin1String("stop"))
            core::OpRunning = false;
    });
    for (const Case &c : cases) {
        QSignalSpy finished(&runner, &TerminalJobRunner::finished);
        TerminalJob job;
        job.run = [&c](TerminalJobContext &ctx) {
            if (c.learnedSteps > 0)
                ctx.range(c.learnedSteps);
            for (int position : c.positions)
                ctx.position(position);
            if (c.stop) {
                ctx.line(QStringLiteral("stop"));
                // Spins until wait returns false, so these jobs end only through the stop their
                // line pressed.
                while (ctx.wait(20)) {
                }
            }
        };
        ASSERT_TRUE(runner.start(QStringLiteral("Title"), c.startSteps, std::move(job))) << c.job;
        ASSERT_TRUE(waitFinished(finished)) << c.job;
        const QProgressBar *gauge = core::FrmProcess->Gauge1;
        // The percentage is value × 100 / maximum. For the stopped download, range 40 and position
        // 10 give 10 × 100 / 40 = 25. Every completed case reads 100, even with no range reported
        // or with fewer positions than steps.
        EXPECT_EQ(gauge->value() * 100 / gauge->maximum(), c.percent) << c.job;
        EXPECT_EQ(core::FrmProcess->Label1->text(), c.stop ? QStringLiteral("操作被终止") : QStringLiteral("操作完成")) << c.job;
        // Closing the window lets the next case open a fresh one.
        core::FrmProcess->S_Exit->click();
    }
    core::setOperatorUi(&ui);
}

TEST_F(Worker, RefusedWhileBusyAndOnceClosing)
{
    std::promise<void> release;
    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    TerminalJob job;
    job.run = [released = release.get_future().share()](TerminalJobContext &) { released.wait(); };
    // The job is copied, not moved, which its shared future allows; it blocks until released,
    // holding the worker busy.
    ASSERT_TRUE(runner.start(QStringLiteral("first"), 0, job));
    EXPECT_FALSE(runner.start(QStringLiteral("second"), 0, TerminalJob{}));
    EXPECT_FALSE(worker.post(TerminalJob{}));
    // The refused start did not open a progress window: the caption is still the first job's.
    EXPECT_EQ(ui.progressCaptionText, QStringLiteral("first"));
    release.set_value();
    ASSERT_TRUE(waitFinished(finished));

    core::Closing = true;
    EXPECT_FALSE(runner.start(QStringLiteral("third"), 0, TerminalJob{}));
    // A start refused while closing never sets OpRunning.
    EXPECT_FALSE(core::OpRunning);
    EXPECT_EQ(ui.progressCaptionText, QStringLiteral("first"));
}

TEST_F(Worker, ALinkStillClosingDoesNotRefuseTheNextJobWhichRunsAfterIt)
{
    std::promise<void> release;
    QStringList ran;      // written on the worker thread only, read after shutdown
    QList<int> finishes;  // how many jobs had run at each jobFinished
    QObject::connect(&worker, &TerminalWorker::jobFinished, &worker,
                     [&](bool) { finishes << int(ran.size()); }, Qt::DirectConnection);
    TerminalJob closing;
    closing.run = [&ran, released = release.get_future().share()](TerminalJobContext &) {
        released.wait();
        ran << QStringLiteral("close");
    };
    ASSERT_TRUE(worker.postCleanUp(std::move(closing)));
    // A clean-up job does not make the worker busy, so an ordinary job can still be posted behind
    // it.
    EXPECT_FALSE(worker.isBusy());
    TerminalJob next;
    next.run = [&ran](TerminalJobContext &) { ran << QStringLiteral("next"); };
    ASSERT_TRUE(worker.post(std::move(next)));
    EXPECT_TRUE(worker.isBusy());
    EXPECT_FALSE(worker.post(TerminalJob{})) << "a posted job still makes the worker busy";
    release.set_value();
    ASSERT_TRUE(worker.shutdown(5000));
    // The jobs run in posting order, and the posted job waits until the clean-up is released. Only
    // one jobFinished comes, after both jobs ran.
    EXPECT_EQ(ran, (QStringList{QStringLiteral("close"), QStringLiteral("next")}));
    EXPECT_EQ(finishes, QList<int>{2}) << "only the posted job reports its end";
}

TEST_F(Worker, ExchangeWithATerminalAndClosingEndsItsWaits)
{
    simterminal::SimHost host;
    // The simulated terminal's number 4 matches MachineNo in the job below.
    auto terminal = linktest::simTerminal(4);
    simterminal::SimTcpServer *server = host.startTcpServer(terminal);
    ASSERT_NE(server, nullptr);

    TerminalJob job;
    job.session = linktest::fastOptions();
    // This long time-out makes the test depend on Closing ending the wait, not on the time-out
    // running out.
    job.session.env.timings.netRespTimeoutMs = 30000; // would take minutes unless cancelled
    const quint16 port = server->port();
    job.run = [port](TerminalJobContext &ctx) {
        TMachineInfo m;
        m.ClientNumber = 5;
        m.MachineNo = 4;
        m.Address = QStringLiteral("127.0.0.1");
        m.CommPort = port;
        TerminalSession session(m, ctx.sessionOptions());
        // The first ReadModel is answered; the fault added below silences the next one, which is
        // the second request counted.
        const bool ok = session.ConnectMachine() && session.Command(cmd::ReadModel);
        ctx.online(m.ClientNumber, ok);
        ctx.line(QStringLiteral("silence"));
        session.Command(cmd::ReadModel);
    };
    terminal->addFault({cmd::ReadModel, simterminal::SimFault::Silence, 0, 2, -1});
    QSignalSpy online(&runner, &TerminalJobRunner::machineOnline);
    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    ASSERT_TRUE(runner.start(QStringLiteral("read"), 1, std::move(job)));
    // Once the unanswered request is out, the program closes: the worker's wait ends at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return linktest::countOf(*terminal, cmd::ReadModel) == 2; }, 5000));
    // Set only once the second request has reached the terminal, so the closing flag lands while
    // the session waits for a reply.
    core::Closing = true;
    ASSERT_TRUE(waitFinished(finished, 5000));
    ASSERT_EQ(online.size(), 1);
    EXPECT_EQ(online[0][0].toInt(), 5);
    EXPECT_TRUE(online[0][1].toBool());
    // The session makes no further attempt or reconnect once closing.
    EXPECT_EQ(linktest::countOf(*terminal, cmd::ReadModel), 2) << "no attempt after closing";
}

TEST_F(Worker, ShutdownCancelsTheRunningJob)
{
    TerminalJob job;
    // The 60 s wait ends when shutdown cancels it, well inside the 5 s shutdown limit.
    job.run = [](TerminalJobContext &ctx) { ctx.wait(60000); };
    ASSERT_TRUE(worker.post(std::move(job)));
    EXPECT_TRUE(worker.shutdown(5000));
    EXPECT_FALSE(worker.post(TerminalJob{})) << "the thread is gone";
}

TEST(TextSnapshot, KeepsTextsTakenAtPosting)
{
    TextSnapshot texts;
    // A key no language file has, so the built-in text is what any current language gives.
    texts.take(QStringLiteral("Message"), QStringLiteral("SnapshotProbe"), QStringLiteral("default"));
    // Section and key are looked up without regard to case. A key never taken returns the default
    // passed to text, here "x".
    EXPECT_EQ(texts.text(QStringLiteral("message"), QStringLiteral("SNAPSHOTPROBE")), QStringLiteral("default"));
    EXPECT_EQ(texts.text(QStringLiteral("Message"), QStringLiteral("Other"), QStringLiteral("x")), QStringLiteral("x"));
}

} // namespace
