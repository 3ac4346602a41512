// What the main window shows after the operator's actions: the personnel tree names the list the
// grid shows after a department is renamed elsewhere and after people are downloaded from a
// terminal; the texts made from data (the leaving-staff node, the shipped device groups, the "all"
// entries of the person lists) follow a language switch at run time.

#include "AuditData.h"
#include "WiredProgram.h"

#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/settings/AttIni.h"
#include "core/settings/ConnectionString.h"
#include "core/startup/AppState.h"
#include "personnel/people/PeopleTableModel.h"
#include "personnel/trees/DeptTree.h"
#include "platform/IniFile.h"
#include "support/SchemaDatabase.h"
#include "support/forms/ChooseLanguage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testsupport::Backend;

constexpr int kJobMs = 30000;

QStringList listed(core::TFrmMain &window)
{
    QStringList ids;
    const auto *model = qobject_cast<personnel::PeopleTableModel *>(window.personnelArea().people->model());
    for (int r = 0; model && r < model->rowCount(); ++r)
        ids << model->person(r).Userid;
    return ids;
}

// The departments the tree draws as chosen: its current node and its selected ones.
QList<int> chosenDepts(core::TFrmMain &window)
{
    QTreeView *tree = window.personnelArea().departments;
    const auto *model = qobject_cast<personnel::DeptTreeModel *>(tree->model());
    QList<int> ids;
    if (tree->currentIndex().isValid())
        ids << model->deptId(tree->currentIndex());
    for (const QModelIndex &index : tree->selectionModel()->selectedIndexes())
        ids << model->deptId(index);
    return ids;
}

using TreeAndList = apptest::WiredProgramOnDatabase;

TEST_P(TreeAndList, TheTreeNamesTheDepartmentTheGridLists)
{
    PALVENORA_REQUIRE_BACKEND(GetParam());
    apptest::WiredProgram program(onThisDatabase());
    ASSERT_TRUE(program.start());
    ASSERT_EQ(core::DM->ADOConnection1().driverName(), GetParam() == Backend::Postgres ? "QPSQL" : "QSQLITE");
    apptest::AuditData data; // D2 with people 1 and 2, D3 with 3, a terminal in the list
    ASSERT_TRUE(data.fill(program));
    core::TFrmMain &window = program.window();
    core::MainState.DeptTreesDirty = true;
    window.ribbon().setCurrentTab(0);
    window.ribbon().setCurrentTab(1);

    // The operator clicks D2.
    QTreeView *tree = window.personnelArea().departments;
    const auto *model = qobject_cast<personnel::DeptTreeModel *>(tree->model());
    QModelIndex d2;
    for (const QModelIndex &node : model->allNodes())
        if (model->deptId(node) == 2)
            d2 = node;
    ASSERT_TRUE(d2.isValid());
    tree->scrollTo(d2);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(d2).center());
    ASSERT_EQ(listed(window), QStringList({"1", "2"}));
    ASSERT_EQ(chosenDepts(window), QList<int>({2, 2}));

    // D2 renamed on the departments page (which marks the trees for a rebuild); back on Personnel.
    QSqlQuery rename(core::DM->ADOConnection1());
    ASSERT_TRUE(rename.exec(QStringLiteral("UPDATE Dept SET DeptName = 'D2 renamed' WHERE Deptid = 2")))
        << rename.lastError().text().toStdString();
    core::MainState.DeptTreesDirty = true;
    window.ribbon().setCurrentTab(0);
    window.ribbon().setCurrentTab(1);
    EXPECT_EQ(listed(window), QStringList({"1", "2"}));
    EXPECT_EQ(chosenDepts(window), QList<int>({2, 2})) << "the tree draws what the grid lists";
    EXPECT_EQ(tree->currentIndex().data().toString(), QStringLiteral("D2 renamed"));

    // Download persons from the terminal; when its progress is closed the focus comes back to the tree.
    QTableView *grid = window.personnelArea().people;
    program.ui().setNextAnswer(true);
    window.command(QStringLiteral("S_DownUser"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([grid] { return !grid->isEnabled(); }, kJobMs));
    ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->isEnabled(); }, kJobMs));
    window.activateWindow();
    tree->setFocus(Qt::ActiveWindowFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(listed(window), QStringList({"1", "2"}));
    EXPECT_EQ(chosenDepts(window), QList<int>({2, 2})) << "the tree draws what the grid lists";

    // A search names no department.
    window.command(QStringLiteral("S_SearchU"))->trigger();
    EXPECT_EQ(listed(window), QStringList({"1", "2", "3"}));
    EXPECT_EQ(chosenDepts(window), QList<int>{});
}

INSTANTIATE_TEST_SUITE_P(Databases, TreeAndList, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

// The texts made from data, each read from the place the operator sees it.
QStringList dataTexts(core::TFrmMain &window)
{
    const auto *tree = qobject_cast<personnel::DeptTreeModel *>(window.personnelArea().departments->model());
    const QModelIndex last = tree->index(tree->rowCount() - 1, 0);
    const auto first = [&window](const char *combo) {
        const auto *box = window.findChild<QComboBox *>(QLatin1String(combo));
        return box && box->count() > 0 ? box->itemText(0) : QStringLiteral("(empty %1)").arg(QLatin1String(combo));
    };
    return {tree->deptId(last) == personnel::DeptTreeModel::LeavingStaffId ? last.data().toString()
                                                                           : QStringLiteral("(no node)"),
            first("ComboBox1"), window.statisticsBar().person->itemText(0), first("U_Code6")};
}

TEST(LanguageSwitch, TextsMadeFromDataFollowTheLanguage)
{
    apptest::WiredProgram program; // English
    ASSERT_TRUE(program.start());
    core::TFrmMain &window = program.window();
    window.command(QStringLiteral("S_ModifyLog"))->trigger(); // the change log's person list is filled
    EXPECT_EQ(dataTexts(window), QStringList({"Former staff", "DeviceGroup1", "<All>", "<All>"}));

    testsupport::chooseLanguage(window, QStringLiteral("Chinese"));
    EXPECT_EQ(dataTexts(window), QStringList({"离职人员", "设备组1", "<全部>", "<全部>"}));
    testsupport::chooseLanguage(window, QStringLiteral("English"));
    EXPECT_EQ(dataTexts(window), QStringList({"Former staff", "DeviceGroup1", "<All>", "<All>"}));
}

} // namespace
