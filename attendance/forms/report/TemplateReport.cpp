#include "attendance/forms/report/TemplateReport.h"

#include "attendance/forms/report/FrmReportPreview.h"
#include "attendance/reports/ReportLayoutJob.h"
#include "attendance/reports/ReportMessages.h"
#include "core/dialogs/OperatorUi.h"
#include "core/language/LanguageGlobals.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/TemplateFile.h"

namespace attendance {

bool previewTemplateReport(const TemplateReportRequest &request, QWidget *parent,
                           const std::function<void(platform::report::PreparedReport)> &show)
{
    using namespace platform::report;
    TemplateError error;
    std::optional<ReportTemplate> tmpl = loadOrCreateTemplate(request.path, request.builtIn, error);
    if (!tmpl) {
        core::ShowInfoBox(core::MsgCaption1, templateErrorText(error), 2);
        return false;
    }
    if (request.adjust)
        request.adjust(*tmpl);
    const QString path = request.path;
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
    auto layout = [tmpl = *tmpl, values = request.values](const ReportDataSource *rows, const std::function<bool()> &cancelled) {
        LayoutRequest r;
        r.tmpl = &tmpl;
        r.data = rows;
        r.values = values;
        r.cancelled = cancelled;
        return layoutReport(r);
    };
    if (request.jobs && request.data)
        return postReportLayout(
            *request.jobs, tmpl->name, *request.data,
            [layout](const ReportDataSource &rows, const std::function<bool()> &cancelled) { return layout(&rows, cancelled); },
            [finish](LayoutResult result, const QString &failure) { finish(std::move(result), failure); });
    return finish(layout(request.data, {}), QString());
}

} // namespace attendance
