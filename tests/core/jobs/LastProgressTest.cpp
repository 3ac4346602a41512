// testsupport::LastProgress, which a backup or restore test reads when it gives up waiting: the
// job's progress is taken over on the test's thread while it pumps events, not on the worker's.

#include "core/jobs/CallJob.h"
#include "core/jobs/JobContext.h"
#include "core/jobs/JobRunner.h"
#include "support/BackupRestoreRuns.h"
#include "support/EndBound.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(LastProgressTest, TakesTheProgressOverOnTheTestsThreadOnly)
{
    QSemaphore reported;
    QSemaphore held; // the job, until the test has looked
    core::JobRunner runner(QStringLiteral("last-progress-test"));
    const testsupport::LastProgress progress(runner);
    const auto letGo = qScopeGuard([&] { held.release(); }); // before the runner waits for its thread
    ASSERT_TRUE(runner.post(core::callJob([&](core::JobContext &c) {
        c.progressText(QStringLiteral("copying"));
        c.progressLine(QStringLiteral("table Userinfo"));
        c.progressPercent(40);
        reported.release();
        held.acquire();
    })));
    ASSERT_TRUE(reported.tryAcquire(1, testsupport::kHungAfterMs));

    const auto taken = [&] { return progress.said(runner).ends_with(R"("copying", "table Userinfo", 40 %)"); };
    EXPECT_FALSE(taken()) << "the worker's reports wait for the test's thread: " << progress.said(runner);
    EXPECT_TRUE(QTest::qWaitFor(taken, testsupport::kHungAfterMs)) << progress.said(runner);
}

} // namespace
