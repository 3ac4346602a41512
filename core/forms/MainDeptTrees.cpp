/*
 * Keeps three department-tree models in step with the database and the login operator's rights:
 * one shown in the personnel area's tree view, and one each dropped down from the records and
 * statistics bars' combos. An object parented to the frame widget owns the models, and `of` finds
 * it again by its object name among the frame's direct children. RefreshDeptTrees rebuilds the
 * personnel and records trees only when MainState.DeptTreesDirty is set, then checkOperatorDepts
 * filters both and copies records into statistics. syncLeavingStaffNode adds or drops a trailing
 * leaving-staff node in all three, and each combo keeps its chosen node in a "deptNode" property.
 */
#include "core/forms/MainDeptTrees.h"

#include "core/database/DataModule.h"
#include "core/forms/MainFrame.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/startup/AppState.h"

#include <QComboBox>
#include <QTreeView>
#include <QTreeWidget>

namespace core {

namespace {

QSqlDatabase database()
{
    // With no DM the builders and checks get a default-constructed QSqlDatabase.
    return DM ? DM->ADOConnection1() : QSqlDatabase();
}

bool endsWithLeavingNode(const DeptTreeModel &tree)
{
    const int last = tree.rowCount() - 1;
    // The leaving-staff node counts only as the last top-level row; an empty tree gives last = -1
    // and counts as without it.
    return last >= 0 && tree.deptId(tree.index(last, 0)) == DeptTreeModel::LeavingStaffId;
}

} // namespace

MainDeptTrees::MainDeptTrees(MainFrame &window) : QObject(window.frameWidget()), m_window(window)
{
    setObjectName(QStringLiteral("MainDeptTrees"));
    window.personnelArea().departments->setModel(&m_personnel);
    useDeptTreeInCombo(window.recordsBar().department, &m_records);
    useDeptTreeInCombo(window.statisticsBar().department, &m_statistics);
}

MainDeptTrees *MainDeptTrees::of(const MainFrame &window)
{
    // Finds the object only through the name set in the constructor and its parent being
    // frameWidget(); gives null when no MainDeptTrees was made for this window.
    return window.frameWidget()->findChild<MainDeptTrees *>(QStringLiteral("MainDeptTrees"), Qt::FindDirectChildrenOnly);
}

void MainDeptTrees::RefreshDeptTrees()
{
    if (!MainState.DeptTreesDirty)
        return;
    QSqlDatabase db = database();
    BuildDeptTree(m_personnel, db, LeavingNode::WithRight);
    BuildDeptTree(m_records, db, LeavingNode::WithRight);
    // Must follow the builds: it filters the freshly built trees, and statistics is never built
    // itself, only copied from records.
    checkOperatorDepts();
    m_window.personnelArea().departments->expandAll();
    // Puts the personnel tree's selected node back into the view after the rebuild, when there is
    // one.
    if (m_personnel.selectedNode().isValid())
        m_window.personnelArea().departments->setCurrentIndex(m_personnel.selectedNode());
    // Cleared only after all steps, so a later call with the flag still clear skips the whole
    // rebuild.
    MainState.DeptTreesDirty = false;
}

void MainDeptTrees::checkOperatorDepts()
{
    QSqlDatabase db = database();
    CheckOperatorDepts(LoginUser.OPName, m_personnel, db);
    CheckOperatorDepts(LoginUser.OPName, m_records, db);
    m_statistics.copyFrom(m_records);
    // Rebinding resets each combo to its tree's first node; the stored persistent index could
    // otherwise point at a node the check removed.
    useDeptTreeInCombo(m_window.recordsBar().department, &m_records);
    useDeptTreeInCombo(m_window.statisticsBar().department, &m_statistics);
}

void MainDeptTrees::syncLeavingStaffNode()
{
    const bool wanted = LoginUser.hasPower(4, 8);
    // The personnel tree stands for all three: when it already agrees with the operator's power,
    // nothing is touched.
    if (wanted == endsWithLeavingNode(m_personnel))
        return;
    // Adding puts the node at top level in every tree; removing drops a tree's last row only when
    // that row is the leaving-staff node.
    for (DeptTreeModel *tree : {&m_personnel, &m_records, &m_statistics}) {
        if (wanted)
            tree->addNode(QModelIndex(), GetLangText("Resource", "LeaveStaff", "离职人员"), DeptTreeModel::LeavingStaffId, 2);
        else if (endsWithLeavingNode(*tree))
            tree->removeRow(tree->rowCount() - 1);
    }
    // A combo that showed the leaving staff shows its first node instead.
    for (QComboBox *combo : {m_window.recordsBar().department, m_window.statisticsBar().department})
        if (!comboDeptNode(combo).isValid())
            useDeptTreeInCombo(combo, static_cast<DeptTreeModel *>(combo->model()));
}

void useDeptTreeInCombo(QComboBox *combo, DeptTreeModel *tree)
{
    // Null while the combo still has its default list popup, so the first call for a combo always
    // installs a tree view.
    auto *view = qobject_cast<QTreeView *>(combo->view());
    // A combo already showing this tree in a tree view keeps its view and connection, so repeated
    // calls add no views or handlers and only re-expand and reset.
    if (!view || combo->model() != tree) {
        combo->setModel(tree);
        view = new QTreeView(combo);
        view->setHeaderHidden(true);
        combo->setView(view);
        // The chosen node may sit at any depth: the combo shows it through its root index.
        QObject::connect(view, &QTreeView::pressed, combo, [combo, view](const QModelIndex &index) {
            // QComboBox selects rows only under its root index: rooting it at the pressed node's
            // parent lets row() pick a node at any depth, e.g. the third child of a top node; the
            // root is then reset so the popup shows the whole tree.
            combo->setRootModelIndex(index.parent());
            combo->setCurrentIndex(index.row());
            combo->setRootModelIndex(QModelIndex());
            view->setCurrentIndex(index);
            // A persistent index follows its node when rows above it are inserted or removed, and
            // becomes invalid when the node itself goes.
            combo->setProperty("deptNode", QVariant::fromValue(QPersistentModelIndex(index)));
        });
    }
    view->expandAll();
    const QModelIndex first = tree->index(0, 0);
    combo->setRootModelIndex(QModelIndex());
    // An empty tree clears the combo (-1) and stores an invalid index, so comboDeptNode then
    // reports no node.
    combo->setCurrentIndex(first.isValid() ? 0 : -1);
    combo->setProperty("deptNode", QVariant::fromValue(QPersistentModelIndex(first)));
}

QModelIndex comboDeptNode(const QComboBox *combo)
{
    // Invalid when the property was never set or its node has been removed.
    return combo->property("deptNode").value<QPersistentModelIndex>();
}

void FillDeviceGroups(QComboBox *combo, QSqlDatabase db)
{
    // Cleared first, so filling twice does not duplicate the group names.
    combo->clear();
    combo->addItems(DeviceGroupNames(db));
}

void FillDeviceGroups(QTreeWidget *tree, QSqlDatabase db)
{
    tree->clear();
    // One top-level item with the language file's caption holds every group as a child.
    auto *root = new QTreeWidgetItem(QStringList{GetLangText("FrmMain", "cxTreeview2.Items[0].Text", "All Device Group")});
    tree->addTopLevelItem(root);
    for (const QString &name : DeviceGroupNames(db))
        root->addChild(new QTreeWidgetItem(QStringList{name}));
    tree->expandAll();
}

} // namespace core
