#pragma once

#include "core/jobs/JobProgress.h"

#include <QList>
#include <QStringList>

namespace testsupport {

// What long work reports, as the progress window would show it; Stop is pressed at the given check.
class RecordingProgress : public core::JobProgress {
public:
    QString text;
    QStringList lines;
    QList<int> percents;
    int stopAtCheck = 0; // 0: never
    mutable int checks = 0;

    void progressText(const QString &t) override { text = t; }
    void progressLine(const QString &line) override { lines << line; }
    void progressPercent(int percent) override { percents << percent; }
    bool stopRequested() const override { return stopAtCheck > 0 && ++checks >= stopAtCheck; }
};

} // namespace testsupport
