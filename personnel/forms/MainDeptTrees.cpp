/*
 * Binds the main window's three department trees to their views and keeps them current. The
 * personnel tree is shown in a tree view, while the records and statistics trees drop down inside
 * combos that keep their chosen node in a dynamic property. RefreshDeptTrees rebuilds from the
 * database only while the shared dirty flag is set, then limits the trees to the operator's
 * departments. The statistics tree is filled by copying the records tree in checkOperatorDepts.
 * The leaving-staff node lives as the last top-level row of each tree and is added, removed or
 * retranslated there, and InstallDeptTrees ties all this to start-up hooks, operator changes and
 * language changes.
 */
#include "personnel/forms/MainDeptTrees.h"

#include "core/database/DataModule.h"
#include "core/forms/MainFrame.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OwnOperatorChanges.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/trees/DeviceGroups.h"

#include <QComboBox>
#include <QDynamicPropertyChangeEvent>
#include <QTreeView>
#include <QTreeWidget>

namespace personnel {

namespace {

// The property in which a tree combo keeps its chosen node.
constexpr char kDeptNode[] = "deptNode";

// Tells of the new node each time a tree combo's choice changes.
class DeptNodeWatch : public QObject {
public:
    // Parented to context, so the watch and its filter on the combo end when context is destroyed.
    DeptNodeWatch(QComboBox *combo, QObject *context, std::function<void()> then)
        : QObject(context), m_then(std::move(then))
    {
        combo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Storing a new value under kDeptNode sends the combo a DynamicPropertyChange event, so a
        // press in the drop-down and the reset to the first node in useDeptTreeInCombo both reach
        // then.
        if (event->type() == QEvent::DynamicPropertyChange
            && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == kDeptNode)
            m_then();
        // The event is never consumed here; the combo still receives it.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_then;
};

QSqlDatabase database()
{
    // With no data module this is a default, invalid connection.
    return core::DM ? core::DM->ADOConnection1() : QSqlDatabase();
}

bool endsWithLeavingNode(const DeptTreeModel &tree)
{
    // An empty tree gives last = -1 and so false; the leaving-staff node counts only when it is
    // the last top-level row.
    const int last = tree.rowCount() - 1;
    return last >= 0 && tree.deptId(tree.index(last, 0)) == DeptTreeModel::LeavingStaffId;
}

} // namespace

MainDeptTrees::MainDeptTrees(core::MainFrame &window) : QObject(window.frameWidget()), m_window(window)
{
    // The personnel tree goes straight into the window's tree view; the other two drop down inside
    // combos.
    window.personnelArea().departments->setModel(&m_personnel);
    useDeptTreeInCombo(window.recordsBar().department, &m_records);
    useDeptTreeInCombo(window.statisticsBar().department, &m_statistics);
}

void MainDeptTrees::RefreshDeptTrees()
{
    // While the flag is clear the trees and the view's selection are left as they are.
    if (!core::MainState.DeptTreesDirty)
        return;
    QSqlDatabase db = database();
    // Only these two are built from the database; statistics is copied from records inside
    // checkOperatorDepts, so that call must follow both builds.
    BuildDeptTree(m_personnel, db, LeavingNode::WithRight);
    BuildDeptTree(m_records, db, LeavingNode::WithRight);
    checkOperatorDepts();
    // Expanded first, then the node the model reports as selected, if any, becomes current.
    m_window.personnelArea().departments->expandAll();
    if (m_personnel.selectedNode().isValid())
        m_window.personnelArea().departments->setCurrentIndex(m_personnel.selectedNode());
    // Cleared only after the rebuild; buildDeptTrees forces another one by setting it again.
    core::MainState.DeptTreesDirty = false;
}

void MainDeptTrees::checkOperatorDepts()
{
    QSqlDatabase db = database();
    CheckOperatorDepts(core::LoginUser.OPName, m_personnel, db);
    CheckOperatorDepts(core::LoginUser.OPName, m_records, db);
    // The copy is taken after records was limited to the operator's departments, and both combos
    // are then reset to their first node.
    m_statistics.copyFrom(m_records);
    useDeptTreeInCombo(m_window.recordsBar().department, &m_records);
    useDeptTreeInCombo(m_window.statisticsBar().department, &m_statistics);
}

void MainDeptTrees::syncLeavingStaffNode()
{
    // Power mask 4 bit 8 decides whether the node belongs; the personnel tree alone is checked for
    // the current state.
    const bool wanted = core::LoginUser.hasPower(4, 8);
    if (wanted == endsWithLeavingNode(m_personnel))
        return;
    // Adding appends the node at the end of each tree; removing takes a tree's last row only when
    // that row is the leaving-staff node.
    for (DeptTreeModel *tree : {&m_personnel, &m_records, &m_statistics}) {
        if (wanted)
            tree->addNode(QModelIndex(), core::GetLangText("Resource", "LeaveStaff", "离职人员"), DeptTreeModel::LeavingStaffId, 2);
        else if (endsWithLeavingNode(*tree))
            tree->removeRow(tree->rowCount() - 1);
    }
    // A combo that showed the leaving staff shows its first node instead.
    for (QComboBox *combo : {m_window.recordsBar().department, m_window.statisticsBar().department})
        if (!comboDeptNode(combo).isValid())
            useDeptTreeInCombo(combo, static_cast<DeptTreeModel *>(combo->model()));
}

void MainDeptTrees::retranslate()
{
    // Only the last top-level row is renamed, the place where syncLeavingStaffNode keeps the node.
    for (DeptTreeModel *tree : {&m_personnel, &m_records, &m_statistics})
        if (endsWithLeavingNode(*tree))
            tree->item(tree->rowCount() - 1)->setText(core::GetLangText("Resource", "LeaveStaff", "离职人员"));
}

void useDeptTreeInCombo(QComboBox *combo, DeptTreeModel *tree)
{
    auto *view = qobject_cast<QTreeView *>(combo->view());
    // A new view and press handler are made only when the combo does not yet show this model in a
    // tree view, so repeated calls reuse them instead of stacking handlers.
    if (!view || combo->model() != tree) {
        combo->setModel(tree);
        view = new QTreeView(combo);
        view->setHeaderHidden(true);
        combo->setView(view);
        // The chosen node may sit at any depth: the combo shows it through its root index.
        QObject::connect(view, &QTreeView::pressed, combo, [combo, view](const QModelIndex &index) {
            // A combo picks by row under its root index, so the root moves to the pressed node's
            // parent, the row is chosen, and the root goes back to the top so the drop-down shows
            // the whole tree. Example: row 2 under department A becomes current index 2 with root
            // A, then the root returns.
            combo->setRootModelIndex(index.parent());
            combo->setCurrentIndex(index.row());
            combo->setRootModelIndex(QModelIndex());
            view->setCurrentIndex(index);
            // A persistent index follows its node through inserts and removals and turns invalid
            // only when its row is removed.
            combo->setProperty(kDeptNode, QVariant::fromValue(QPersistentModelIndex(index)));
        });
    }
    view->expandAll();
    const QModelIndex first = tree->index(0, 0);
    combo->setRootModelIndex(QModelIndex());
    // An empty tree leaves the combo with no current item and an invalid stored node.
    combo->setCurrentIndex(first.isValid() ? 0 : -1);
    combo->setProperty(kDeptNode, QVariant::fromValue(QPersistentModelIndex(first)));
}

QModelIndex comboDeptNode(const QComboBox *combo)
{
    // Invalid when the property was never set or its node was removed.
    return combo->property(kDeptNode).value<QPersistentModelIndex>();
}

void onDeptNodeChosen(QComboBox *combo, QObject *context, std::function<void()> then)
{
    // The watch is owned by context and deleted with it.
    new DeptNodeWatch(combo, context, std::move(then));
}

void FillDeviceGroups(QComboBox *combo, QSqlDatabase db)
{
    // Each item's text is the display name, and its data under Qt::UserRole, which equals
    // DeviceGroupNameRole, is the stored name.
    combo->clear();
    for (const QString &name : DeviceGroupNames(db))
        combo->addItem(DeviceGroupDisplayName(name), name);
}

void FillDeviceGroups(QTreeWidget *tree, QSqlDatabase db)
{
    tree->clear();
    // One root holds every group; RetranslateDeviceGroups relies on it being top-level item 0.
    auto *root = new QTreeWidgetItem(QStringList{DeviceGroupRootText()});
    tree->addTopLevelItem(root);
    for (const QString &name : DeviceGroupNames(db)) {
        auto *group = new QTreeWidgetItem(QStringList{DeviceGroupDisplayName(name)});
        group->setData(0, DeviceGroupNameRole, name);
        root->addChild(group);
    }
    tree->expandAll();
}

void RetranslateDeviceGroups(QTreeWidget *tree)
{
    QTreeWidgetItem *root = tree->topLevelItem(0);
    if (!root)
        return;
    root->setText(0, DeviceGroupRootText());
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem *group = root->child(i);
        // Children without a stored name keep their text.
        const QVariant stored = group->data(0, DeviceGroupNameRole);
        if (stored.isValid())
            group->setText(0, DeviceGroupDisplayName(stored.toString()));
    }
}

void RetranslateDeviceGroups(QComboBox *combo)
{
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant stored = combo->itemData(i, DeviceGroupNameRole);
        if (stored.isValid())
            combo->setItemText(i, DeviceGroupDisplayName(stored.toString()));
    }
}

MainDeptTrees &InstallDeptTrees(core::MainFrame &window)
{
    // Parented to the window's frame widget; the hook lambdas hold plain pointers to it.
    auto *trees = new MainDeptTrees(window);
    core::StartupHooks &hooks = core::startupHooks();
    hooks.refreshDeptTrees = [trees] { trees->RefreshDeptTrees(); };
    hooks.buildDeptTrees = [trees] {
        // Setting the flag first makes this hook rebuild every time, unlike refreshDeptTrees.
        core::MainState.DeptTreesDirty = true;
        trees->RefreshDeptTrees();
    };
    // The hook captures this tree widget once and refills it from the current connection each time
    // it runs.
    QTreeWidget *groups = window.terminalListPanel().deviceGroups;
    hooks.fillDeviceGroups = [groups] { FillDeviceGroups(groups, database()); };

    core::OwnOperatorChanges *changes = core::OwnOperatorChanges::instance();
    // Changes to the operator's own rights move the leaving-staff node; changes to the operator's
    // departments rerun the check and reset the combos.
    QObject::connect(changes, &core::OwnOperatorChanges::rightsChanged, trees, &MainDeptTrees::syncLeavingStaffNode);
    QObject::connect(changes, &core::OwnOperatorChanges::deptsChanged, trees, &MainDeptTrees::checkOperatorDepts);
    QObject::connect(core::LanguageNotifier::instance(), &core::LanguageNotifier::languageChanged, groups,
                     [groups] { RetranslateDeviceGroups(groups); });
    QObject::connect(core::LanguageNotifier::instance(), &core::LanguageNotifier::languageChanged, trees,
                     &MainDeptTrees::retranslate);
    return *trees;
}

} // namespace personnel
