#include "attendance/forms/report/TemplateReport.h"

#include "attendance/forms/report/FrmReportPreview.h"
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
    if (tmpl && request.adjust)
        request.adjust(*tmpl);
    LayoutResult result;
    if (tmpl) {
        LayoutRequest layout;
        layout.tmpl = &*tmpl;
        layout.data = request.data;
        layout.values = request.values;
        result = layoutReport(layout);
        error = result.error;
        error.file = request.path;
    }
    if (error) {
        core::ShowInfoBox(core::MsgCaption1, templateErrorText(error), 2);
        return false;
    }
    if (show) {
        show(std::move(result.report));
    } else {
        TFrmReportPreview preview(std::move(result.report), parent);
        preview.exec();
    }
    return true;
}

} // namespace attendance
