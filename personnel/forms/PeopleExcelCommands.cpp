/*
 * Binds the export and import ribbon commands to jobs posted on the given progress window's
 * runner. Export takes person ids from the personnel grid in view order, mapping through one proxy
 * layer, and falls back to the people of the operator's departments. Import posts two jobs in
 * turn: a sheet read that checks the rows and reports whether existing people match, then, from
 * that read's finished callback, the overwrite question and the import job. The ribbon is disabled
 * while a job runs and enabled again in its finished callback or at once when posting fails.
 */
#include "personnel/forms/PeopleExcelCommands.h"

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/forms/MainFrame.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/SectionTexts.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "personnel/excel/PeopleExcelJobs.h"
#include "personnel/excel/PeopleImport.h"
#include "personnel/excel/PeopleSheetRead.h"
#include "personnel/excel/PeopleWorkbook.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/params/AttParams.h"
#include "personnel/people/CustomFields.h"
#include "personnel/people/PeopleTableModel.h"

#include <QAbstractProxyModel>
#include <QFileInfo>
#include <QTableView>

namespace personnel {

namespace {

QSqlDatabase db()
{
    // With no data module this is an invalid connection; export checks the data module before it
    // gets here.
    return core::DM ? core::DM->ADOConnection1() : QSqlDatabase();
}

// The people the personnel grid lists, in its order.
QStringList gridPeople(const QTableView *grid)
{
    QStringList ids;
    // No grid, no model, or a model that is neither a PeopleTableModel nor a proxy over one all
    // give an empty list, which sends export to the department fallback.
    if (!grid || !grid->model())
        return ids;
    const QAbstractItemModel *model = grid->model();
    const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model);
    // Only one proxy layer is unwrapped.
    const auto *people = qobject_cast<const PeopleTableModel *>(proxy ? proxy->sourceModel() : model);
    if (!people)
        return ids;
    for (int row = 0; row < model->rowCount(); ++row) {
        // Each view row is mapped to its source row, so the ids follow the grid's filtering and
        // order.
        const int source = proxy ? proxy->mapToSource(proxy->index(row, 0)).row() : row;
        ids << people->person(source).Userid;
    }
    return ids;
}

void S_ExportUserClick(core::MainFrame &window, core::JobProgressWindow &jobs, const PeopleExcelSeams &seams)
{
    // A busy runner, another running operation or no data module makes the click do nothing.
    if (jobs.runner().isBusy() || core::OpRunning || !core::DM)
        return;
    const QString path = core::askExportPath(window.frameWidget(), seams.chooseSaveFile,
                                             core::resourceText("Savedialog1.Filter3", "Excel文件 (*.xlsx)|*.xlsx"), QStringLiteral(".xlsx"));
    if (path.isEmpty())
        return;
    QStringList ids = gridPeople(window.personnelArea().people);
    // An empty grid exports everyone in the operator's departments instead.
    if (ids.isEmpty())
        ids = peopleOfDepartments(db(), core::LoginUser.DeptList);
    if (ids.isEmpty()) {
        core::ShowInfoBox(core::MsgCaption1, core::resourceText("NoUser", "选择的部门没有员工，请重新选择！"), 1);
        return;
    }

    PeopleJobTexts texts = PeopleJobTexts::current();
    texts.title = core::resourceText("ExportUser", "导出人员资料");
    const QString caption = texts.title;
    // The sheet headings include the custom fields parsed from BasePar.CustomField.
    auto job = std::make_unique<PeopleExportJob>(ids, path, peopleSheetHeadings(BasePar.CustomField), std::move(texts),
                                                 [&window](const PeopleExportResult &) { window.setRibbonEnabled(true); });
    // Disabled before posting; if post refuses the job, the ribbon is enabled again here at once.
    window.setRibbonEnabled(false);
    if (!jobs.post(caption, std::move(job), core::DM->connectionInfo()))
        window.setRibbonEnabled(true);
}

// Stores the rows read: asks the overwrite question once, before the first row is stored.
void importSheet(core::MainFrame &window, core::JobProgressWindow &jobs, const PeopleExcelSeams &seams, const QString &path,
                 platform::spreadsheet::SheetRows rows, const QStringList &customFieldNames, bool hasExistingPeople)
{
    // Called from the read job's finished callback, so the data module is checked again.
    if (!core::DM)
        return;
    PeopleImportOptions options;
    options.operatorDeptList = core::LoginUser.DeptList;
    options.customFieldNames = customFieldNames;
    // The question is asked only when the read found people already stored; otherwise overwrite
    // keeps its default, and only an answer of 1 turns it on.
    if (hasExistingPeople)
        options.overwrite =
            core::AskSure(core::MsgCaption2, core::resourceText("ImportUserProcess3", "发现考勤号相同的人员，是否进行覆盖？")) == 1;

    PeopleJobTexts texts = PeopleJobTexts::current();
    texts.title = core::resourceText("ImportUser", "导入人员资料");
    const QString caption = texts.title;
    auto job = std::make_unique<PeopleImportJob>(std::move(rows), std::move(options), std::move(texts),
                                                 [&window, seams, path](const PeopleImportResult &result) {
                                                     window.setRibbonEnabled(true);
                                                     // The log entry is written only for an import that
                                                     // was not stopped; the people list is requeried
                                                     // either way whenever the seam is set.
                                                     if (!result.stopped)
                                                         core::AddOpLog(core::FormatLangText(
                                                             core::resourceText("WriteOPLog10", "由文件“ %s ”导入员工"), {path}));
                                                     if (seams.requeryPeople)
                                                         seams.requeryPeople();
                                                 });
    window.setRibbonEnabled(false);
    if (!jobs.post(caption, std::move(job), core::DM->connectionInfo()))
        window.setRibbonEnabled(true);
}

void S_ImportUserClick(core::MainFrame &window, core::JobProgressWindow &jobs, const PeopleExcelSeams &seams)
{
    if (jobs.runner().isBusy() || core::OpRunning || !core::DM)
        return;
    const QString path = core::askOpenPath(window.frameWidget(), seams.chooseOpenFile,
                                           core::resourceText("Opendialog1.Filter3", "Excel 文件 (*.xlsx *.xls)|*.xlsx;*.xls"));
    if (path.isEmpty())
        return;
    // Any answer but 1 ends the command before a file is read.
    if (core::AskSure(core::MsgCaption2,
                      core::resourceText("ImportUserProcess1", "导入人员资料前，需要保证部门资料已建立完善！\r\n确定要继续导入人员资料吗？"))
        != 1)
        return;
    // The sheet is read and checked on the runner; the overwrite question and the import follow.
    const QStringList customFieldNames = ParseCustomFieldNames(BasePar.CustomField);
    PeopleSheetTexts readTexts = PeopleSheetTexts::current();
    readTexts.title = core::resourceText("ImportUser", "导入人员资料");
    const QString caption = readTexts.title;
    // The read's limits depend on the number of custom field names, and the same names are
    // captured for the import that follows.
    auto read = std::make_unique<PeopleSheetReadJob>(
        path, peopleSheetLimits(int(customFieldNames.size())), std::move(readTexts),
        [&window, &jobs, seams, path, customFieldNames](PeopleSheetRead &sheet) {
            // The ribbon comes back between the two jobs; importSheet disables it again for the
            // import.
            window.setRibbonEnabled(true);
            // With no rows, a stopped read shows nothing and any other failure shows its cause.
            if (!sheet.rows) {
                if (!sheet.stopped)
                    core::ShowInfoBox(core::MsgCaption1, sheet.cause, 1);
                return;
            }
            // The rows are moved into the import job.
            importSheet(window, jobs, seams, path, std::move(*sheet.rows), customFieldNames, sheet.hasExistingPeople);
        });
    window.setRibbonEnabled(false);
    if (!jobs.post(caption, std::move(read), core::DM->connectionInfo()))
        window.setRibbonEnabled(true);
}

} // namespace

void InstallPeopleExcelCommands(core::MainFrame &window, core::JobProgressWindow &jobs, const PeopleExcelSeams &seams)
{
    // Seams is captured by value in each lambda, while window and jobs are captured by reference.
    window.bindCommands({{cmd::S_ExportUser, [&window, &jobs, seams] { S_ExportUserClick(window, jobs, seams); }},
                         {cmd::S_ImportUser, [&window, &jobs, seams] { S_ImportUserClick(window, jobs, seams); }}});
}

} // namespace personnel
