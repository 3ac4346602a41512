#include "attendance/forms/StatisticsCommand.h"

#include "attendance/engine/SqlAttendanceRepository.h"
#include "core/database/DataModule.h"
#include "attendance/forms/AttendanceCommandNames.h"
#include "core/forms/MainFrame.h"
#include "core/operators/LoginUser.h"
#include "personnel/forms/MainDeptTrees.h"
#include "platform/memtable/MemTableModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace attendance {

namespace {

// The statistics results page of the statistics tab.
constexpr int kResultsPage = 3;
constexpr int kFirstAnalysisPage = 0;

// The commands that only make sense once a run has filled the result tables.
const QStringList &resultCommands()
{
    static const QStringList names = {cmd::S_Report, cmd::S_ExportData, cmd::S_SaveResult};
    return names;
}

QTableView *statisticsGrid()
{
    auto *grid = new QTableView;
    grid->setObjectName(QStringLiteral("cxGrid4"));
    grid->setModel(new platform::MemTableModel(&core::DM->MemStat, grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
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

DeptSelection statisticsDeptSelection(const core::MainFrame &window)
{
    personnel::MainDeptTrees *trees = personnel::MainDeptTrees::of(window);
    if (!trees)
        return {};
    return comboDeptSelection(trees->statistics(), window.statisticsBar().department);
}

void installStatisticsCommand(core::MainFrame &window, StatisticsCommandSources sources)
{
    const auto runStatistics = [&window, sources] {
        if (!core::DM)
            return;
        const core::StatisticsBar bar = window.statisticsBar();
        StatRunRequest request;
        request.from = bar.from->date();
        request.to = bar.to->date();
        request.personIndex = qMax(0, bar.person->currentIndex());
        request.personItem = bar.person->currentText();
        request.dept = sources.deptSelection ? sources.deptSelection() : statisticsDeptSelection(window);
        request.operatorDeptList = core::LoginUser.DeptList;

        StatRunHooks hooks;
        hooks.prepareCommands = [&window](bool) {
            window.showPage(core::PageSlot::Results, kFirstAnalysisPage);
            for (const QString &name : resultCommands())
                window.command(name)->setEnabled(false);
        };
        hooks.setRibbonEnabled = [&window](bool enabled) { window.setRibbonEnabled(enabled); };

        SqlAttendanceRepository repository(core::DM->ADOConnection1());
        StatisticsRun run(repository, ResultTables::of(*core::DM), hooks);
        if (sources.stages)
            run.setStages(sources.stages());
        run.execute(request);
    };
    window.registerPage({core::PageSlot::Results, kResultsPage, statisticsGrid(), {}, {{cmd::S_Check, runStatistics}}});
}

} // namespace attendance
