#include "attendance/forms/StatisticsCommand.h"

#include "attendance/engine/SqlAttendanceRepository.h"
#include "core/database/DataModule.h"
#include "attendance/forms/AttendanceCommandNames.h"
#include "attendance/forms/GridLayouts.h"
#include "core/forms/MainFrame.h"
#include "core/operators/LoginUser.h"
#include "personnel/forms/MainDeptTrees.h"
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

// The statistics result page: the grid and the side panel's group "管理记录" with the column
// buttons (handled by installGridLayouts).
QWidget *statisticsPage()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(statisticsGrid(), 1);
    auto *group = new QGroupBox(QStringLiteral("管理记录"));
    group->setObjectName(QStringLiteral("cxGroupBox46"));
    auto *buttons = new QVBoxLayout(group);
    for (const auto &[name, text] : {std::pair{"Button46", "数据列"}, std::pair{"Button47", "显示全部数据列"}}) {
        auto *button = new QPushButton(QString::fromUtf8(text));
        button->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(button);
    }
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

} // namespace

DeptSelection statisticsDeptSelection(const core::MainFrame &window)
{
    DeptSelection selection;
    personnel::MainDeptTrees *trees = personnel::MainDeptTrees::of(window);
    if (!trees)
        return selection;
    const personnel::DeptTreeModel &tree = trees->statistics();
    const QModelIndex node = personnel::comboDeptNode(window.statisticsBar().department);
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
        hooks.statColumnsBuilt = [&window](const StatColumns &) { LoadGridLayouts(window.frameWidget(), 1); };

        SqlAttendanceRepository repository(core::DM->ADOConnection1());
        StatisticsRun run(repository, ResultTables::of(*core::DM), hooks);
        if (sources.stages)
            run.setStages(sources.stages());
        run.execute(request);
        // The grid's model is reset when the run gives the tables back, which shows every column
        // again: the stored choice is applied once more.
        LoadGridLayouts(window.frameWidget(), 1);
    };
    window.registerPage({core::PageSlot::Results, kResultsPage, statisticsPage(), {}, {{cmd::S_Check, runStatistics}}});
}

} // namespace attendance
