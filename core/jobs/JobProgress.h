#pragma once

#include <QString>

namespace core {

// What long work reports while it runs and how it learns of Stop. The job runner hands one to
// every job (JobContext); a test may run the same work with one of its own.
class JobProgress {
public:
    virtual ~JobProgress() = default;

    virtual void progressText(const QString &text) = 0; // the current step
    virtual void progressLine(const QString &line) = 0; // a line of the log
    virtual void progressPercent(int percent) = 0;      // 0 ... 100
    // Stop was asked for: the work ends at its next item boundary; the item under way completes.
    virtual bool stopRequested() const = 0;
};

// Progress that nobody watches and nobody stops: the work run straight through, where no operator
// is (benchmarks, a synchronous call).
class SilentJobProgress : public JobProgress {
public:
    void progressText(const QString &) override {}
    void progressLine(const QString &) override {}
    void progressPercent(int) override {}
    bool stopRequested() const override { return false; }
};

} // namespace core
