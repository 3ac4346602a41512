#pragma once

#include "core/forms/FileChooser.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportData.h"

#include <QByteArray>
#include <functional>

class QWidget;

namespace core {
class JobProgressWindow;
}

namespace attendance {

// A report printed from a template file.
struct TemplateReportRequest {
    QString path;        // the template file ("Reports/frReport5.frf" made absolute); empty: the built-in only
    QByteArray builtIn;  // written to the path when no file is there
    const platform::report::ReportDataSource *data = nullptr;
    platform::report::ValueCallback values;
    // Changes the loaded template before the layout (fonts by object name, day headers ...).
    std::function<void(platform::report::ReportTemplate &)> adjust;
    // Lays a long report out on the long-work runner (the values callback then runs on its worker);
    // unset: right away on this thread.
    core::JobProgressWindow *jobs = nullptr;
    QString caption = {}; // the progress window's title while the layout runs; empty: the template's name
};

// Closes the long-work progress window once a report's layout job has ended: the preview or the
// failure's message follows, and the window has nothing more to show.
void closeLayoutProgress();

// Loads (or first writes) the template, lays the rows out and shows the preview. A template file
// that cannot be written or read or is not ours (foreign, cut short, a bad value) gives the message
// naming the file, and the built-in template is used; a field or variable nobody knows gives the
// message naming the file and the object, and nothing is shown. `show` replaces the preview
// (tests). Returns whether the report was made, or with `jobs` whether its layout was posted.
bool previewTemplateReport(const TemplateReportRequest &request, QWidget *parent,
                           const std::function<void(platform::report::PreparedReport)> &show = {});

} // namespace attendance
