/*
 * Prints and exports the grid shown on the main window's results page. activeGrid accepts only
 * results pages 0-3. analysisGrid takes the first table view on that page whose model is a
 * MemTableModel holding a table, and gridColumnsOf reads its columns in on-screen order. Printing
 * lays out a report from those columns and the table's rows, either through the job runner or on
 * this thread, then shows the result. Exporting writes the same columns to an .xlsx file.
 * InstallGridReports binds the three commands and starts the menu and export disabled.
 */
#include "attendance/forms/report/GridReportCommands.h"

#include "attendance/forms/AttendanceCommandNames.h"
#include "attendance/forms/report/FrmReportPreview.h"
#include "attendance/forms/report/TemplateReport.h"
#include "attendance/reports/GridExport.h"
#include "attendance/reports/ReportLayoutJob.h"
#include "attendance/reports/ReportMessages.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/MainFrame.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/rights/HasRight.h"
#include "platform/memtable/MemTableModel.h"
#include "platform/report/ReportFonts.h"

#include <QHeaderView>
#include <QTableView>

namespace attendance {

namespace {

// Results pages 0-3 are the analysis pages; at any other index both commands do nothing.
constexpr int kAnalysisPages = 4;

// nullptr both when the model is not a MemTableModel and when it holds no table.
platform::AbstractMemTable *tableOf(const QTableView &grid)
{
    auto *model = qobject_cast<platform::MemTableModel *>(grid.model());
    return model ? model->table() : nullptr;
}

QTableView *activeGrid(const core::MainFrame &window, int &code)
{
    // code is set even when no grid is returned.
    code = window.currentPage(core::PageSlot::Results);
    if (code < 0 || code >= kAnalysisPages)
        return nullptr;
    return analysisGrid(window, code);
}

} // namespace

QTableView *analysisGrid(const core::MainFrame &window, int code)
{
    QWidget *page = window.page(core::PageSlot::Results, code);
    if (!page)
        return nullptr;
    // findChildren searches recursively; the first view whose model yields a table wins, and views
    // without one are skipped.
    for (QTableView *view : page->findChildren<QTableView *>())
        if (tableOf(*view))
            return view;
    return nullptr;
}

std::vector<GridColumn> gridColumnsOf(const QTableView &grid)
{
    std::vector<GridColumn> columns;
    const auto *model = qobject_cast<const platform::MemTableModel *>(grid.model());
    const platform::AbstractMemTable *table = tableOf(grid);
    const QHeaderView *header = grid.horizontalHeader();
    // Walks visual positions and maps each one to its logical column, so moved columns come out as
    // shown. Example: logical column 3 dragged to the front is emitted first.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        const int field = model ? model->fieldOfColumn(column) : -1;
        // Columns not bound to a table field are left out, and all columns are left out when there
        // is no table.
        if (!table || field < 0)
            continue;
        const platform::FieldDef def = table->fieldDef(field);
        // Hidden columns stay in the list with visible false; each entry carries the header text,
        // the width in pixels and the field's name and type.
        columns.push_back({def.name, grid.model()->headerData(column, Qt::Horizontal).toString(),
                           grid.columnWidth(column), !grid.isColumnHidden(column), def.type});
    }
    return columns;
}

QString analysisPageTitle(int code)
{
    switch (code) {
    case 0:
        return core::GetLangText("FrmMain", "TabSheet1.Caption", "考勤记录分析");
    case 1:
        return core::GetLangText("FrmMain", "TabSheet2.Caption", "排班分析");
    case 2:
        return core::GetLangText("FrmMain", "TabSheet3.Caption", "请假/公出分析");
    case 3:
        return core::GetLangText("FrmMain", "TabSheet4.Caption", "统计结果");
    default:
        return QString();
    }
}

void printAnalysisGrid(core::MainFrame &window, const GridReportSeams &seams)
{
    int code = -1;
    QTableView *grid = activeGrid(window, code);
    if (!grid)
        return;
    // title and columns are copied into the layout lambda, since the job may finish after this
    // function has returned.
    const QString title = analysisPageTitle(code);
    const std::vector<GridColumn> columns = gridColumnsOf(*grid);
    // Runs on completion in both paths. A cancelled layout shows nothing. A runner failure text
    // takes precedence over the layout's own error. Otherwise the seam, or a modal preview, shows
    // the report. window is captured by reference and must outlive the job.
    auto show = [&window, seams](platform::report::LayoutResult result, const QString &failure) {
        if (result.cancelled)
            return;
        if (!failure.isEmpty() || result.error) {
            core::ShowInfoBox(core::MsgCaption1, failure.isEmpty() ? templateErrorText(result.error) : failure, 2);
            return;
        }
        if (seams.showPreview) {
            seams.showPreview(std::move(result.report), window.frameWidget());
            return;
        }
        TFrmReportPreview preview(std::move(result.report), window.frameWidget());
        preview.setFileChooser(seams.chooseExportFile);
        preview.exec();
    };
    // tableOf cannot be null here, because analysisGrid only returns views for which it found a
    // table.
    const platform::report::MemTableSource rows(*tableOf(*grid));
    if (seams.jobs) {
        postReportLayout(
            *seams.jobs, title, rows,
            [title, columns](const platform::report::ReportDataSource &copy, const std::function<bool()> &cancelled) {
                return layoutGridPrint(title, columns, copy, nullptr, cancelled);
            },
            [show](platform::report::LayoutResult result, const QString &failure) {
                // The progress window closes before any message or preview appears.
                closeLayoutProgress();
                show(std::move(result), failure);
            });
        return;
    }
    // Without a job runner the layout runs synchronously with an empty failure text, so only
    // result.error can report a problem.
    show(layoutGridPrint(title, columns, rows), QString());
}

void exportAnalysisGrid(core::MainFrame &window, const GridReportSeams &seams)
{
    int code = -1;
    QTableView *grid = activeGrid(window, code);
    if (!grid)
        return;
    // Non-null for the same reason as in printing.
    platform::AbstractMemTable *table = tableOf(*grid);
    const QString path = core::askExportPath(window.frameWidget(), seams.chooseExportFile,
                                       core::GetLangText("Resource", "Savedialog1.Filter3", "Excel文件 (*.xlsx)|*.xlsx"),
                                       QStringLiteral(".xlsx"));
    if (path.isEmpty())
        return;
    bool customAbsence = false;
    // Only on page 1, over a TMemUClass table, and only when the absence texts are custom, are
    // those texts filled in before export; exportColumns is told whether that happened.
    if (code == 1) {
        const AbsenceTexts texts = AbsenceTexts::read(window.attIni());
        auto *schedule = dynamic_cast<TMemUClass *>(table);
        if (texts.custom() && schedule) {
            fillNoworkReport(*schedule, texts);
            customAbsence = true;
        }
    }
    QString error;
    // The columns come from the grid as shown, and the sheet title is the page caption.
    if (!writeGridXlsx(*table, exportColumns(gridColumnsOf(*grid), customAbsence), path, analysisPageTitle(code), &error)) {
        core::ShowInfoBox(core::MsgCaption1,
                          core::FormatLangText(core::GetLangText("Resource", "GridExportError", "导出失败：%s"), {error}), 2);
        return;
    }
    core::ShowInfoBox(core::MsgCaption1,
                      core::FormatLangText(core::GetLangText("Resource", "OutFile", "记录已成功导出到“ %s ”"), {path}), 1);
}

void InstallGridReports(core::MainFrame &window, const GridReportSeams &seams)
{
    platform::report::InstallFontSubstitutions(); // once, here on the user-interface thread
    window.bindCommands({
        {cmd::S_Report, [] {}}, // a menu: its items do the work
        {cmd::R_CurrentReport,
         [&window, seams] {
             // Bound with CommandRight::Free, this command checks the S_Report right itself before
             // printing.
             if (core::CheckRight(cmd::S_Report))
                 printAnalysisGrid(window, seams);
         },
         core::CommandRight::Free},
        {cmd::S_ExportData, [&window, seams] { exportAnalysisGrid(window, seams); }},
    });
    // Both need results: the end of a run or a reload enables them.
    for (const QString &name : {cmd::S_Report, cmd::S_ExportData})
        window.command(name)->setEnabled(false);
}

} // namespace attendance
