/*
 * Runs the assignment dialog's save as a job that can be stopped. The constructor captures the
 * people, the copy, the end callback and the texts. run applies ApplyScheduleTo to each person in
 * turn and reports each failure and the percent done as progress. It records in m_completed
 * whether the loop reached the last person. finished clears that flag on a job error and passes it
 * to the callback.
 */
#include "personnel/schedule/StaffSchedulesSaveJob.h"

#include "core/dialogs/ProgressRun.h"
#include "core/jobs/JobContext.h"
#include "core/language/LangTextTable.h"

namespace personnel {

namespace {

// Each entry names the field it fills and the section and key the text is read under.
constexpr core::LangTextEntry<StaffSchedulesSaveTexts> kSaveTexts[] = {
    {&StaffSchedulesSaveTexts::title, "Resource", "Information7", "员工排班"},
    {&StaffSchedulesSaveTexts::done, "Resource", "Information8", "保存员工排班记录完成！"},
    {&StaffSchedulesSaveTexts::stopped, "Resource", "CommProcess3", "操作被终止"},
};

} // namespace

StaffSchedulesSaveTexts StaffSchedulesSaveTexts::current()
{
    return core::loadLangTexts(kSaveTexts);
}

StaffSchedulesSaveJob::StaffSchedulesSaveJob(QStringList userids, ScheduleCopy copy, std::function<void(bool)> ended)
    : m_userids(std::move(userids)), m_copy(std::move(copy)), m_ended(std::move(ended)),
      m_texts(StaffSchedulesSaveTexts::current())
{
}

void StaffSchedulesSaveJob::run(core::JobContext &context)
{
    QSqlDatabase db = context.database();
    // A closed connection is only reported here: the loop still runs on it, so each person's
    // failure also appears as its own progress line.
    if (!db.isOpen())
        context.progressLine(core::ProgressMemoLine(QString(), context.databaseError()));
    run(db, context);
}

bool StaffSchedulesSaveJob::run(QSqlDatabase db, core::JobProgress &progress)
{
    progress.progressText(m_texts.title);
    progress.progressLine(core::ProgressMemoLine(m_texts.title, QStringLiteral("...")));
    const qsizetype total = m_userids.size();
    // The save counts as complete until a Stop is honoured. With no people the loop never runs, so
    // it stays complete and the division below never sees zero.
    m_completed = true;
    for (qsizetype i = 0; i < total; ++i) {
        if (const ScheduleResult r = ApplyScheduleTo(db, m_userids[i], m_copy); !r.ok())
            progress.progressLine(core::ProgressMemoLine(m_userids[i], QStringLiteral(": ") + r.error));
        // With 3 people the percents are 33, 66 and 100, computed in qsizetype before the cast.
        progress.progressPercent(int((i + 1) * 100 / total));
        // Stop after the last person changes nothing: the save is complete.
        if (i + 1 < total && progress.stopRequested()) {
            m_completed = false;
            break;
        }
    }
    const QString end = m_completed ? m_texts.done : m_texts.stopped;
    progress.progressLine(core::ProgressMemoLine(end, QString()));
    progress.progressText(end);
    return m_completed;
}

void StaffSchedulesSaveJob::finished(const core::JobEnd &end)
{
    // A job-level error turns a loop that ran to the end into false for the callback.
    if (!end.error.isEmpty())
        m_completed = false;
    if (m_ended)
        m_ended(m_completed);
}

} // namespace personnel
