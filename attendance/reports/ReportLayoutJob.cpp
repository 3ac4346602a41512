/*
 * Wraps a report layout function as a job for the progress window. When constructed, the job
 * copies the rows into a snapshot. On the worker it shows a please-wait text and runs the layout
 * on that snapshot. When the job finishes, it hands the result and any failure text to the done
 * callback. postReportLayout builds the job and returns whether the window accepted it.
 */
#include "attendance/reports/ReportLayoutJob.h"

#include "core/jobs/JobContext.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/language/LanguageTexts.h"

namespace attendance {

namespace {

class ReportLayoutJob final : public core::Job {
public:
    ReportLayoutJob(const platform::report::ReportDataSource &rows, ReportLayoutFn layout, ReportLayoutDone done)
        : m_rows(rows), m_layout(std::move(layout)), m_done(std::move(done)),
          m_making(core::GetLangText("Resource", "ReportMaking", "正在生成报表，请稍候..."))
    {
    }

    void run(core::JobContext &context) override
    {
        context.progressText(m_making);
        // The Stop test asks the job context each time the layout calls it.
        m_result = m_layout(m_rows, [&context] { return context.stopRequested(); });
    }

    void finished(const core::JobEnd &end) override
    {
        // A stop reported by the runner marks the result cancelled, even when the layout returned
        // without noticing it.
        m_result.cancelled = m_result.cancelled || end.stopped;
        m_done(std::move(m_result), end.error);
    }

private:
    // The rows are held by value, so the layout reads this snapshot and not rows the
    // user-interface thread may change.
    platform::report::SnapshotSource m_rows;
    ReportLayoutFn m_layout;
    ReportLayoutDone m_done;
    QString m_making;
    platform::report::LayoutResult m_result;
};

} // namespace

bool postReportLayout(core::JobProgressWindow &jobs, const QString &caption, const platform::report::ReportDataSource &rows,
                      ReportLayoutFn layout, ReportLayoutDone done)
{
    return jobs.post(caption, std::make_unique<ReportLayoutJob>(rows, std::move(layout), std::move(done)));
}

} // namespace attendance
