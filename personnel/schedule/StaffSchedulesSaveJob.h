#pragma once

#include "core/jobs/Job.h"
#include "personnel/schedule/StaffSchedules.h"

#include <QStringList>
#include <functional>

namespace core {
class JobProgress;
}

namespace personnel {

// The texts of the save, read on the user-interface thread when the job is made.
struct StaffSchedulesSaveTexts {
    QString title;   // Information7
    QString done;    // Information8
    QString stopped; // CommProcess3
    static StaffSchedulesSaveTexts current();
};

// Saving the assignment dialog over the selected people as long work with Stop, each person in his
// own transaction (ApplyScheduleTo), so Stop never cuts one in half. A person's failure is written
// as a progress line and the loop goes on. `ended` gets, on the user-interface thread, whether the
// save ran to the end.
class StaffSchedulesSaveJob final : public core::Job {
public:
    StaffSchedulesSaveJob(QStringList userids, ScheduleCopy copy, std::function<void(bool completed)> ended = {});
    void run(core::JobContext &context) override;
    // The work itself on a connection of the caller's thread; true when it ran to the end.
    bool run(QSqlDatabase db, core::JobProgress &progress);
    void finished(const core::JobEnd &end) override;

private:
    QStringList m_userids;
    ScheduleCopy m_copy;
    std::function<void(bool)> m_ended;
    StaffSchedulesSaveTexts m_texts;
    bool m_completed = false;
};

} // namespace personnel
