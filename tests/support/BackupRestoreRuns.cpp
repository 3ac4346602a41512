#include "support/BackupRestoreRuns.h"

#include "core/jobs/JobRunner.h"

#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace testsupport {

namespace {
constexpr int kWaitMs = 120000;
}

core::BackupReport backUpWaiting(platform::IniFile &ini, const core::BackupRequest &request)
{
    std::optional<core::BackupReport> report;
    {
        core::JobRunner runner(QStringLiteral("backup-test"));
        core::BackupDatabase(runner, ini, request, [&](const core::BackupReport &done) { report = done; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return report.has_value(); }, kWaitMs)) << "the backup did not end";
    } // a backup still running is waited for and never reported
    return report.value_or(core::BackupReport{});
}

core::RestoreOutcome restoreWaiting(const core::DbConnectionInfo &database, const core::RestoreEnvironment &env)
{
    std::optional<core::RestoreOutcome> outcome;
    {
        core::JobRunner runner(QStringLiteral("restore-test"));
        core::RestoreDatabase(runner, database, env, [&](core::RestoreOutcome done) { outcome = done; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs)) << "the restore did not end";
    }
    return outcome.value_or(core::RestoreOutcome::Failed);
}

} // namespace testsupport
