/*
 * Turns a template report request into a shown preview. reportTemplate picks the template file, or
 * falls back to the built-in JSON and tells the operator why. previewTemplateReport then runs the
 * caller's adjust hook on the template, lays the rows out, and hands the prepared report to the
 * caller's show callback or to a modal preview dialog. When the request has both a job window and
 * a data source, the layout is posted to the long-work runner, and its completion closes the
 * progress window before the shared finish step runs. Otherwise layout and finish run at once on
 * the calling thread.
 */
#include "attendance/forms/report/TemplateReport.h"

#include "attendance/forms/report/FrmReportPreview.h"
#include "attendance/reports/ReportLayoutJob.h"
#include "attendance/reports/ReportMessages.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FrmProcess.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/TemplateFile.h"

namespace attendance {

namespace {

// The template of the file, or the built-in one (after telling why) when the file cannot be
// written or read or is not a template of ours; nullopt when neither can be used.
std::optional<platform::report::ReportTemplate> reportTemplate(const TemplateReportRequest &request)
{
    using namespace platform::report;
    // This error record is for the file attempt only; the built-in parse below keeps its own, so
    // each message names the failure that really happened.
    TemplateError error;
    if (!request.path.isEmpty()) {
        if (std::optional<ReportTemplate> tmpl = loadOrCreateTemplate(request.path, request.builtIn, error))
            return tmpl;
        // With no built-in text to fall back on, the file's failure is the only message and no
        // template is returned.
        if (request.builtIn.isEmpty()) {
            core::ShowInfoBox(core::MsgCaption1, templateErrorText(error), 2);
            return std::nullopt;
        }
        // The file's failure and the note that the built-in is used go out as one message; control
        // then falls through to the built-in parse.
        core::ShowInfoBox(core::MsgCaption1,
                          templateErrorText(error) + QLatin1Char('\n')
                              + core::GetLangText("Resource", "ReportBuiltInUsed", "本次使用内置的报表模板。"),
                          2);
    }
    TemplateError builtInError;
    // An empty path skips the file step and comes straight here; the path is still passed along to
    // the parse.
    std::optional<ReportTemplate> builtIn = templateFromJson(request.builtIn, request.path, builtInError);
    if (!builtIn)
        core::ShowInfoBox(core::MsgCaption1, templateErrorText(builtInError), 2);
    return builtIn;
}

} // namespace

void closeLayoutProgress()
{
    // Acts only when the shared progress form exists and is showing, so a second call, or a call
    // after the window has closed, does nothing.
    if (core::FrmProcess && core::FrmProcess->isVisible())
        core::FrmProcess->S_ExitClick();
}

bool previewTemplateReport(const TemplateReportRequest &request, QWidget *parent,
                           const std::function<void(platform::report::PreparedReport)> &show)
{
    using namespace platform::report;
    std::optional<ReportTemplate> tmpl = reportTemplate(request);
    if (!tmpl)
        return false;
    // adjust changes tmpl before the layout lambda copies it, so the layout sees the changed
    // template.
    if (request.adjust)
        request.adjust(*tmpl);
    const QString path = request.path;
    // Shared by both paths and captured by value, so it outlives this call when the layout is
    // posted. A cancelled layout ends silently with false. The error is stamped with the template
    // path before it is tested, so its text names the file. A non-empty failure text wins over the
    // layout's own error.
    auto finish = [path, parent, show](LayoutResult result, const QString &failure) {
        if (result.cancelled)
            return false;
        result.error.file = path;
        if (!failure.isEmpty() || result.error) {
            core::ShowInfoBox(core::MsgCaption1, failure.isEmpty() ? templateErrorText(result.error) : failure, 2);
            return false;
        }
        if (show) {
            show(std::move(result.report));
        } else {
            TFrmReportPreview preview(std::move(result.report), parent);
            preview.exec();
        }
        return true;
    };
    // Keeps its own copies of the template and the values callback, because a posted job runs
    // after this function has returned; r.tmpl points into the lambda's copy.
    auto layout = [tmpl = *tmpl, values = request.values](const ReportDataSource *rows, const std::function<bool()> &cancelled) {
        LayoutRequest r;
        r.tmpl = &tmpl;
        r.data = rows;
        r.values = values;
        r.cancelled = cancelled;
        return layoutReport(r);
    };
    // Posting needs both a runner and rows. On this path the return value is postReportLayout's
    // result, which tells whether the layout was posted, not whether the report was made.
    if (request.jobs && request.data)
        return postReportLayout(
            *request.jobs, request.caption.isEmpty() ? tmpl->name : request.caption, *request.data,
            [layout](const ReportDataSource &rows, const std::function<bool()> &cancelled) { return layout(&rows, cancelled); },
            [finish](LayoutResult result, const QString &failure) {
                // The progress window is closed before finish, so the preview or the failure
                // message does not appear behind it.
                closeLayoutProgress();
                finish(std::move(result), failure);
            });
    // The synchronous path passes request.data even when it is null, and an empty cancel callback,
    // so this layout cannot be cancelled.
    return finish(layout(request.data, {}), QString());
}

} // namespace attendance
