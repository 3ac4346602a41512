// The main window's department trees and device groups as personnel installs them: showing the
// window builds the trees for the logged-on operator and fills the device groups, the trees follow
// the operator's own rights and departments when the operators page changes them, and the device
// groups follow the language.

#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "core/operators/OwnOperatorChanges.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/MainDeptTrees.h"
#include "support/QtPrinters.h"
#include "support/forms/MainWindowTest.h"

#include <QComboBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace personnel;

// "name(id)[state]" of every node, children in braces.
QString shape(const DeptTreeModel &tree, const QModelIndex &parent = QModelIndex())
{
    QStringList parts;
    for (int r = 0; r < tree.rowCount(parent); ++r) {
        const QModelIndex i = tree.index(r, 0, parent);
        // A root with id 1 and state 1 and one leaf reads "Name(1)[1]{Leaf(2)[2]}".
        QString text = i.data().toString() + QStringLiteral("(%1)[%2]").arg(tree.deptId(i)).arg(tree.state(i));
        // Only nodes with children get braces, so leaves end at their state.
        if (tree.rowCount(i) > 0)
            text += QLatin1Char('{') + shape(tree, i) + QLatin1Char('}');
        parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

// "shown=stored" of the device-group tree's nodes, the root first.
QStringList groupNodes(const QTreeWidget *tree)
{
    QStringList nodes;
    const QTreeWidgetItem *root = tree->topLevelItem(0);
    // An empty tree gives an empty list.
    if (!root)
        return nodes;
    nodes << root->text(0);
    for (int i = 0; i < root->childCount(); ++i)
        nodes << root->child(i)->text(0) + QLatin1Char('=') + root->child(i)->data(0, DeviceGroupNameRole).toString();
    return nodes;
}

// The main window has its trees installed and is logged on as the shipped administrator. Sales and
// Stores are added under department 1, and a 'Gate' group is added. The operator's own departments
// are set to {2}.
class MainDeptTreesTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        installed = &InstallDeptTrees(*window);
        ASSERT_NO_FATAL_FAILURE(startUp()); // no login hook: the shipped administrator
        exec(QStringLiteral("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, 'Sales', 1)"));
        exec(QStringLiteral("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (3, 'Stores', 1)"));
        exec(QStringLiteral("INSERT INTO DeviceGroup (devicegroupname) VALUES ('Gate')"));
        setOwnDepts({2});
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        // A test changes the language, so the globals are loaded again for later tests.
        core::LoadLanguageGlobals();
    }
    void exec(const QString &sql)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        // A failing statement is reported with its SQL and the database error.
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    void setOwnDepts(const std::set<int> &depts)
    {
        ASSERT_TRUE(core::OperatorStore(core::DM->ADOConnection1()).setOperatorDepts(core::LoginUser.OPid, depts));
    }
    MainDeptTrees &trees() { return *installed; }

    MainDeptTrees *installed = nullptr;
};

TEST_F(MainDeptTreesTest, ShowingTheWindowBuildsTheTreesForTheOperator)
{
    window->show();
    // In this tree the operator's own department 2 has state 2 and the others have 1.
    const QString marked = QStringLiteral("总公司(1)[1]{Sales(2)[2] Stores(3)[1]}");
    EXPECT_EQ(window->personnelArea().departments->model(), &trees().personnel());
    EXPECT_EQ(shape(trees().personnel()), marked);
    EXPECT_EQ(shape(trees().records()), marked);
    EXPECT_EQ(shape(trees().statistics()), marked);
    EXPECT_EQ(window->statisticsBar().department->model(), &trees().statistics());
    // The records bar's department combo points at the records tree's root.
    EXPECT_EQ(comboDeptNode(window->recordsBar().department), trees().records().index(0, 0));
    EXPECT_FALSE(core::MainState.DeptTreesDirty);

    // A tab change rebuilds only trees marked dirty.
    exec(QStringLiteral("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (4, 'North', 0)"));
    // North has parent 0, so it joins at the top level. Without the dirty flag the hook leaves the
    // trees as they were.
    core::runHook(core::startupHooks().refreshDeptTrees);
    EXPECT_EQ(shape(trees().personnel()), marked);
    core::MainState.DeptTreesDirty = true;
    core::runHook(core::startupHooks().refreshDeptTrees);
    // With the flag set, the same hook rebuilds the tree and North appears.
    EXPECT_EQ(shape(trees().personnel()), marked + QStringLiteral(" North(4)[1]"));
}

TEST_F(MainDeptTreesTest, TheTreesFollowTheOperatorsOwnRightsAndDepartments)
{
    window->show();
    core::OwnOperatorChanges *changes = core::OwnOperatorChanges::instance();

    core::LoginUser.Powers[3] |= 0x100; // the leaving-staff right
    emit changes->rightsChanged();
    const QString leaving = QStringLiteral(" 离职人员(-1)[2]");
    for (const DeptTreeModel *tree : {&trees().personnel(), &trees().records(), &trees().statistics()})
        EXPECT_EQ(shape(*tree), QStringLiteral("总公司(1)[1]{Sales(2)[2] Stores(3)[1]}") + leaving);
    // The leaving-staff node is added only when the right changes, so the root and that node make
    // two rows.
    emit changes->rightsChanged(); // unchanged right: no second node
    EXPECT_EQ(trees().personnel().rowCount(), 2);

    // Owning {1,3} swaps the states of the nodes: 1 and 3 get 2, and Sales gets 1.
    setOwnDepts({1, 3});
    emit changes->deptsChanged();
    for (const DeptTreeModel *tree : {&trees().personnel(), &trees().records(), &trees().statistics()})
        EXPECT_EQ(shape(*tree), QStringLiteral("总公司(1)[2]{Sales(2)[1] Stores(3)[2]}") + leaving);

    core::LoginUser.Powers[3] &= ~0x100;
    // Taking the right away removes the leaving-staff node from all three trees.
    emit changes->rightsChanged();
    for (const DeptTreeModel *tree : {&trees().personnel(), &trees().records(), &trees().statistics()})
        EXPECT_EQ(shape(*tree), QStringLiteral("总公司(1)[2]{Sales(2)[1] Stores(3)[2]}"));
    // After the rebuilds the statistics combo still points at a valid node.
    EXPECT_TRUE(comboDeptNode(window->statisticsBar().department).isValid());
}

TEST_F(MainDeptTreesTest, DeviceGroupsShowTheirNamesInTheLanguageAndKeepTheStoredOnes)
{
    window->show();
    QTreeWidget *groups = window->terminalListPanel().deviceGroups;
    // The shipped groups show names in the language while keeping their stored names; the added
    // Gate shows exactly as it was stored.
    EXPECT_EQ(groupNodes(groups), (QStringList{"全部设备组", "设备组1=DeviceGroup1", "设备组2=DeviceGroup2", "设备组3=DeviceGroup3",
                                               "设备组4=DeviceGroup4", "设备组5=DeviceGroup5", "Gate=Gate"}));

    // A language change renames only the shown texts; the stored names stay the same.
    core::ChangeLanguage(window->attIni(), QStringLiteral("English"));
    EXPECT_EQ(groupNodes(groups), (QStringList{"All Device Group", "DeviceGroup1=DeviceGroup1", "DeviceGroup2=DeviceGroup2",
                                               "DeviceGroup3=DeviceGroup3", "DeviceGroup4=DeviceGroup4",
                                               "DeviceGroup5=DeviceGroup5", "Gate=Gate"}));
    core::ChangeLanguage(window->attIni(), QStringLiteral("Chinese"));
    EXPECT_EQ(groups->topLevelItem(0)->child(0)->text(0), QStringLiteral("设备组1"));

    // The add-terminal combo: the item index is the group's place, the data its stored name.
    QComboBox combo;
    // Six items, the five shipped groups plus Gate, with no root item. Index 1 is therefore the
    // second group.
    FillDeviceGroups(&combo, core::DM->ADOConnection1());
    ASSERT_EQ(combo.count(), 6);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("设备组2"));
    EXPECT_EQ(combo.itemData(1).toString(), QStringLiteral("DeviceGroup2"));
    EXPECT_EQ(combo.itemText(5), QStringLiteral("Gate"));
}

} // namespace
