#pragma once

#include "core/jobs/Job.h"

#include <functional>
#include <memory>

namespace core {

// A job made of two functions: the work on the worker thread and the hand-over on the
// user-interface thread. For work whose whole state fits in the two closures.
class CallJob final : public Job {
public:
    using Work = std::function<void(JobContext &)>;
    using Done = std::function<void(const JobEnd &)>;

    CallJob(Work work, Done done) : m_work(std::move(work)), m_done(std::move(done)) {}

    void run(JobContext &context) override { m_work(context); }
    void finished(const JobEnd &end) override
    {
        if (m_done)
            m_done(end);
    }

private:
    Work m_work;
    Done m_done;
};

inline std::unique_ptr<Job> callJob(CallJob::Work work, CallJob::Done done = nullptr)
{
    return std::make_unique<CallJob>(std::move(work), std::move(done));
}

} // namespace core
