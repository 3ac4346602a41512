#pragma once

#include "terminals/commands/CommandContext.h"
#include "terminals/worker/TerminalWorker.h"

namespace terminals {

// The command functions' report on a worker job: memo lines and the gauge go to the progress
// window (unless quiet), Stop is the job's.
class JobCommandReport : public ICommandReport {
public:
    JobCommandReport(TerminalJobContext &job, bool quiet) : m_job(job), m_quiet(quiet) {}

    void line(const QString &memoLine) override
    {
        if (!m_quiet)
            m_job.line(memoLine);
    }
    void gaugeStart(int maximum) override
    {
        m_position = 0;
        if (m_quiet)
            return;
        m_job.range(maximum);
        m_job.position(0);
    }
    void gaugeAdvance(int steps) override
    {
        m_position += steps;
        if (!m_quiet)
            m_job.position(m_position);
    }
    bool stopRequested() override { return m_job.stopRequested(); }

private:
    TerminalJobContext &m_job;
    bool m_quiet;
    int m_position = 0;
};

} // namespace terminals
