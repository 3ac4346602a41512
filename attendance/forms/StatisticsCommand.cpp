#include "attendance/forms/StatisticsCommand.h"

#include "attendance/engine/CalcTables.h"
#include "attendance/engine/StatColumns.h"
#include "attendance/engine/StatisticsJob.h"
#include "attendance/forms/AttendanceCommandNames.h"
#include "attendance/forms/GridLayouts.h"
#include "attendance/forms/results/AnalysisPageWidgets.h"
#include "attendance/forms/results/ResultPages.h"
#include "core/database/DataModule.h"
#include "core/dialogs/DateRangeCheck.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/HeaderFit.h"
#include "core/forms/MainFrame.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/SectionTexts.h"
#include "core/operators/LoginUser.h"
#include "core/startup/AppState.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/params/AttParams.h"
#include "platform/memtable/MemTableModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace attendance {

namespace {

// The statistics result grid's model (it shows MemStat).
platform::MemTableModel *statisticsModel(const core::MainFrame &window, QTableView **view = nullptr)
{
    auto *grid = window.frameWidget()->findChild<QTableView *>(QStringLiteral("cxGrid4"));
    if (view)
        *view = grid;
    return grid ? qobject_cast<platform::MemTableModel *>(grid->model()) : nullptr;
}

// The statistics results page of the statistics tab.
constexpr int kResultsPage = 3;
constexpr int kFirstAnalysisPage = 0;

QTableView *statisticsGrid(TMemStat &memStat)
{
    auto *grid = new QTableView;
    grid->setObjectName(QStringLiteral("cxGrid4"));
    grid->setModel(new platform::MemTableModel(&memStat, grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    keepHiddenColumns(grid); // a total changed by hand resets the model
    core::keepSectionsFitToCaptions(grid->horizontalHeader());
    return grid;
}

// The statistics result page: the grid and the side panel's group "管理记录" with the column
// buttons (handed with the grid to `layouts`), export and print preview of the grid.
QWidget *statisticsPage(core::MainFrame &window, TMemStat &memStat, GridLayouts *layouts)
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QTableView *grid = statisticsGrid(memStat);
    layout->addWidget(grid, 1);
    auto *group = new QGroupBox(QStringLiteral("管理记录"));
    group->setObjectName(QStringLiteral("cxGroupBox46"));
    auto *buttons = new QVBoxLayout(group);
    for (const auto &[name, text] : {std::pair{"Button46", "数据列"}, std::pair{"Button47", "显示全部数据列"},
                                     std::pair{"Button48", "导出数据"}, std::pair{"Button49", "打印预览"}}) {
        auto *button = new QPushButton(QString::fromUtf8(text));
        button->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(button);
    }
    QObject::connect(group->findChild<QPushButton *>(QStringLiteral("Button48")), &QPushButton::clicked, group,
                     [&window] { window.command(cmd::S_ExportData)->trigger(); });
    QObject::connect(group->findChild<QPushButton *>(QStringLiteral("Button49")), &QPushButton::clicked, group,
                     [&window] { window.command(cmd::R_CurrentReport)->trigger(); });
    if (layouts)
        layouts->addGrid(kStatisticsGrid, grid, group->findChild<QPushButton *>(QStringLiteral("Button46")),
                         group->findChild<QPushButton *>(QStringLiteral("Button47")));
    buttons->addStretch(1);
    layout->addWidget(group);
    return page;
}

// Marked: checked (2) or the chosen one among siblings (4).
bool marked(const personnel::DeptTreeModel &tree, const QModelIndex &node)
{
    const int state = tree.state(node);
    return state == 2 || state == 4;
}

void collectMarkedBelow(const personnel::DeptTreeModel &tree, const QModelIndex &node, QList<int> &ids)
{
    for (int row = 0; row < tree.rowCount(node); ++row) {
        const QModelIndex child = tree.index(row, 0, node);
        if (marked(tree, child))
            ids << tree.deptId(child);
        collectMarkedBelow(tree, child, ids);
    }
}

// The columns of the grid's table (MemStat).
QStringList memStatColumnNames(const platform::MemTableModel &model)
{
    QStringList names;
    for (int f = 0; f < model.table()->fieldCount(); ++f)
        names << model.table()->fieldDef(f).name;
    return names;
}

// Before the run: the first analysis page shown, the commands that need results disabled.
ResultCommandStates prepareCommands(core::MainFrame &window, const StatRunRequest &request)
{
    window.showPage(core::PageSlot::Results, kFirstAnalysisPage);
    // A range of more than 30 days fills no month datasets.
    return prepareResultCommands(window, !isLongRange(dayFromDate(request.from), dayFromDate(request.to)));
}

// When the run has ended: the results the run made handed to the calculation's tables (their grids
// reset), the ribbon enabled, and what went wrong told. A run discarded because another logon came
// in the meantime leaves the pages as the re-login closed them and tells nothing.
void finishRun(core::MainFrame &window, CalcTables &calcTables, const StatisticsResult &result, ResultTableSet &tables,
               const ResultCommandStates &before, const GridLayouts *layouts)
{
    if (result.discarded) {
        window.setRibbonEnabled(true);
        return;
    }
    if (result.columns) {
        tables.handOver(ResultTables::of(calcTables));
        showStatisticsColumns(window);
        // The grid's model is reset with the new tables, which shows every column again: the
        // stored choice of columns is applied to them.
        if (layouts)
            layouts->load(1);
        finishCommands(window);
    } else {
        before.restore(); // nobody chosen, or a failure before the tables: the old results stay usable
    }
    window.setRibbonEnabled(true);
    switch (result.outcome) {
    case StatisticsRun::Outcome::NoPeople:
        core::ShowInfoBox(core::infoCaption(), core::resourceText("NoUser", "选择的部门没有员工，请重新选择！"), 1);
        break;
    case StatisticsRun::Outcome::Failed:
        core::ShowInfoBox(core::infoCaption(), result.failure, 2);
        break;
    case StatisticsRun::Outcome::NotStarted:
    case StatisticsRun::Outcome::Completed:
    case StatisticsRun::Outcome::Stopped:
        break;
    }
}

} // namespace

DeptSelection comboDeptSelection(const personnel::DeptTreeModel &tree, const QComboBox *combo)
{
    DeptSelection selection;
    const QModelIndex node = personnel::comboDeptNode(combo);
    if (!node.isValid())
        return selection;
    if (!node.parent().isValid()) {
        selection.kind = node.row() == 0 ? DeptSelection::Kind::FirstRoot : DeptSelection::Kind::OtherRoot;
        selection.deptId = tree.deptId(node);
        return selection;
    }
    selection.kind = DeptSelection::Kind::Node;
    selection.deptId = tree.deptId(node);
    selection.checked = marked(tree, node);
    collectMarkedBelow(tree, node, selection.checkedBelow);
    return selection;
}

DeptSelection statisticsDeptSelection(personnel::MainDeptTrees *trees, const core::MainFrame &window)
{
    if (!trees)
        return {};
    return comboDeptSelection(trees->statistics(), window.statisticsBar().department);
}

void InstallStatisticsCommand(core::MainFrame &window, core::JobProgressWindow &jobs, CalcTables &calcTables,
                              const StatisticsCommandSources &sources)
{
    const auto runStatistics = [&window, &jobs, &calcTables, sources] {
        if (!core::DM || jobs.runner().isBusy() || core::OpRunning)
            return;
        const core::StatisticsBar bar = window.statisticsBar();
        StatRunRequest request;
        request.from = bar.from->date();
        request.to = bar.to->date();
        request.personId = chosenPersonId(bar.person->currentIndex(), bar.person->currentText());
        request.departmentIds = departmentIds(
            sources.deptSelection ? sources.deptSelection() : statisticsDeptSelection(sources.deptTrees, window),
            core::LoginUser.DeptList);
        if (!core::DateRangeInOrder(request.from, request.to) || !request.validRange())
            return;
        if (core::AskSure(core::confirmCaption(), core::resourceText("AskStatAtt", "确定要进行考勤统计分析吗？")) != 1)
            return;
        if (!core::DM->connected()) { // nothing for a worker to connect to
            core::ShowInfoBox(core::infoCaption(), dbFailureText(core::DM->lastError()), 2);
            return;
        }

        StatRunSnapshot snapshot = StatRunSnapshot::take();
        const QString caption = snapshot.progress.caption;
        const ResultCommandStates before = prepareCommands(window, request);
        auto job = std::make_unique<StatisticsJob>(
            request, std::move(snapshot),
            [&window, &calcTables, before, layouts = sources.gridLayouts](const StatisticsResult &result,
                                                                           ResultTableSet &tables) {
                finishRun(window, calcTables, result, tables, before, layouts);
            });
        if (sources.stages)
            job->setStages(sources.stages());
        // Its rows are of the departments of the operator logged on now: after "Log on again" they
        // are nobody's to see.
        job->setWanted([logon = core::MainState.Logons] { return core::MainState.Logons == logon; });
        job->replaceResultsOf(ResultTables::of(calcTables));
        window.setRibbonEnabled(false);
        if (!jobs.post(caption, std::move(job), core::DM->connectionInfo())) {
            window.setRibbonEnabled(true);
            before.restore();
        }
    };
    QWidget *page = statisticsPage(window, calcTables.MemStat, sources.gridLayouts);
    window.registerPage({core::PageSlot::Results, kResultsPage, page, {}, {{cmd::S_Check, runStatistics}}});
    window.addLanguageStep([&window] {
        if (platform::MemTableModel *model = statisticsModel(window))
            for (const StatGridColumn &column : StatGridColumns(memStatColumnNames(*model), personnel::StatRules))
                model->setCaption(column.field, column.caption);
    });
}

void showStatisticsColumns(core::MainFrame &window)
{
    QTableView *grid = nullptr;
    platform::MemTableModel *model = statisticsModel(window, &grid);
    if (!model)
        return;
    const std::vector<StatGridColumn> columns = StatGridColumns(memStatColumnNames(*model), personnel::StatRules);
    QStringList fields;
    QStringList dataCaptions;
    for (const StatGridColumn &column : columns) {
        fields << column.field;
        if (column.namedByData)
            dataCaptions << column.caption;
    }
    grid->setProperty("dataTexts", dataCaptions); // the names of shifts, leave classes, work codes
    model->setColumns(fields);
    for (int c = 0; c < int(columns.size()); ++c) {
        model->setCaption(columns[std::size_t(c)].field, columns[std::size_t(c)].caption);
        grid->setColumnWidth(c, columns[std::size_t(c)].width);
    }
    core::fitSectionsToCaptions(grid->horizontalHeader());
}

} // namespace attendance
