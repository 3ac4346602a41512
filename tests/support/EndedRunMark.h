#pragma once

// The run mark of a process that ran on this computer and has ended: what a killed run's copies
// carry once nothing of it runs any more.

#include "core/database/LeftoverFiles.h"

#include <QProcess>
#include <QString>

namespace testsupport {

inline QString endedRunMark()
{
    QProcess ended;
    ended.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    if (!ended.waitForStarted())
        return {};
    const QString mark = core::RunMarkOf(ended.processId());
    ended.kill();
    ended.waitForFinished();
    // Once reaped, the process has no mark: a run's end is what the sweep looks for.
    return core::RunMarkOf(ended.processId()).isEmpty() ? mark : QString();
}

} // namespace testsupport
