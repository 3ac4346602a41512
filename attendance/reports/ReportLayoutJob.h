#pragma once

#include "core/jobs/Job.h"
#include "platform/report/ReportLayout.h"

#include <functional>
#include <memory>

namespace core {
class JobProgressWindow;
}

namespace attendance {

// Lays a report out on the long-work runner, so that a whole company's pages are made while the
// window stays responsive. The rows are copied before the job is posted; `layout` runs on the
// worker with them and a Stop test, and must itself use nothing the user-interface thread changes.
// `done` gets the pages (or the template error, or `cancelled` after Stop) on the user-interface
// thread, with `failure` the text of anything else that ended the job (empty when none).
using ReportLayoutFn = std::function<platform::report::LayoutResult(const platform::report::ReportDataSource &rows,
                                                                    const std::function<bool()> &cancelled)>;
using ReportLayoutDone = std::function<void(platform::report::LayoutResult result, const QString &failure)>;

// Posts the layout under `caption`; false when the runner is busy (nothing is done then).
bool postReportLayout(core::JobProgressWindow &jobs, const QString &caption, const platform::report::ReportDataSource &rows,
                      ReportLayoutFn layout, ReportLayoutDone done);

} // namespace attendance
