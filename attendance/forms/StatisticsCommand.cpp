#include "attendance/forms/StatisticsCommand.h"

#include "attendance/engine/SqlAttendanceRepository.h"
#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/forms/MainDeptTrees.h"
#include "core/forms/Ribbon.h"
#include "core/operators/LoginUser.h"
#include "platform/memtable/MemTableModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace attendance {

namespace {

// The commands that only make sense once a run has filled the result tables.
const char *const kResultCommands[] = {"S_Report", "S_ExportData", "S_SaveResult"};

QTableView *statisticsGrid(core::TFrmMain &window)
{
    QWidget *page = window.PageControl1->findChild<QWidget *>(QStringLiteral("TabSheet4"));
    if (!page)
        return nullptr;
    auto *grid = new QTableView(page);
    grid->setObjectName(QStringLiteral("cxGrid4"));
    grid->setModel(new platform::MemTableModel(&core::DM->MemStat, grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto *layout = qobject_cast<QVBoxLayout *>(page->layout());
    if (!layout) {
        layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(grid);
    return grid;
}

// Marked: checked (2) or the chosen one among siblings (4).
bool marked(const core::DeptTreeModel &tree, const QModelIndex &node)
{
    const int state = tree.state(node);
    return state == 2 || state == 4;
}

void collectMarkedBelow(const core::DeptTreeModel &tree, const QModelIndex &node, QList<int> &ids)
{
    for (int row = 0; row < tree.rowCount(node); ++row) {
        const QModelIndex child = tree.index(row, 0, node);
        if (marked(tree, child))
            ids << tree.deptId(child);
        collectMarkedBelow(tree, child, ids);
    }
}

} // namespace

DeptSelection statisticsDeptSelection(const core::TFrmMain &window)
{
    DeptSelection selection;
    core::MainDeptTrees *trees = core::MainDeptTrees::of(window);
    if (!trees)
        return selection;
    const core::DeptTreeModel &tree = trees->statistics();
    const QModelIndex node = core::comboDeptNode(window.E_Dept2);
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

void installStatisticsCommand(core::TFrmMain &window, StatisticsCommandSources sources)
{
    statisticsGrid(window);
    window.setCommandHandler(QStringLiteral("S_Check"), [&window, sources] {
        if (!core::DM)
            return;
        StatRunRequest request;
        request.from = window.E_From2->date();
        request.to = window.E_To2->date();
        request.personIndex = qMax(0, window.E_User2->currentIndex());
        request.personItem = window.E_User2->currentText();
        request.dept = sources.deptSelection ? sources.deptSelection() : statisticsDeptSelection(window);
        request.operatorDeptList = core::LoginUser.DeptList;

        StatRunHooks hooks;
        hooks.prepareCommands = [&window](bool) {
            window.PageControl1->setCurrentIndex(0);
            for (const char *name : kResultCommands)
                if (QAction *action = window.command(QString::fromLatin1(name)))
                    action->setEnabled(false);
        };
        hooks.setRibbonEnabled = [&window](bool enabled) { window.dxRibbon1->setEnabled(enabled); };

        SqlAttendanceRepository repository(core::DM->ADOConnection1());
        StatisticsRun run(repository, ResultTables::of(*core::DM), hooks);
        if (sources.stages)
            run.setStages(sources.stages());
        run.execute(request);
    });
}

} // namespace attendance
