// The statistics command from the main window's ribbon: the dates and people of the statistics
// bar, the confirmation, the run filling the statistics table, and the right check.

#include "attendance/forms/StatisticsCommand.h"
#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FrmMain.h"
#include "core/forms/MainDeptTrees.h"
#include "core/forms/Ribbon.h"
#include "core/operators/LoginUser.h"
#include "core/params/AttParamLoaders.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "support/QtPrinters.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using namespace core;

// Fixture shared by the three tests. It gives a created main window with people '1' and '2' in
// department 1, the statistics command installed, and 1 to 31 March 2026 in the statistics bar.
// Each test only scripts the confirmation answer or the rights check and then triggers S_Check.
class StatisticsCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These are process-wide globals, so they are reset here; otherwise a hook, login or
        // closing flag left by an earlier test would reach FormCreate.
        startupHooks() = StartupHooks{};
        LoginUser = TLoginUser{};
        MainState = TMainState{};
        Closing = false;
        setRightsCheck(nullptr);
        auto ini = openAttIni();
        ini->writeString(QStringLiteral("System"), QStringLiteral("firstTime"), QStringLiteral("2026-01-01 00:00:00"));
        // The hooks are set before FormCreate, so creating the window loads the status table and
        // the base parameters through these loaders.
        startupHooks().loadStatusTable = [] { LoadStatusTable(); };
        startupHooks().loadBasePara = [] { LoadBasePara(); };
        // FormCreate gives std::nullopt when it succeeds; anything else ends the setup before the
        // rows below are inserted.
        ASSERT_EQ(window.FormCreate(), std::nullopt);
        // The operator's departments, as text. A run with no department chosen in the bar covers 0
        // and 1, so both people below are counted.
        LoginUser.DeptList = QStringLiteral("0,1");
        QSqlQuery q(DM->ADOConnection1());
        for (const char *row : {"('1', 'One', 1)", "('2', 'Two', 1)"})
            ASSERT_TRUE(q.exec(QStringLiteral("Insert into Userinfo (Userid, Name, Deptid) values ") + QLatin1String(row)));
        // Installed after FormCreate, so the S_Check command the tests trigger runs the statistics
        // command.
        attendance::installStatisticsCommand(window);
        window.statisticsBar().from->setDate(QDate(2026, 3, 1));
        window.statisticsBar().to->setDate(QDate(2026, 3, 31));
    }
    void TearDown() override
    {
        // Cleared again so that hooks and a rights check set by a test do not reach later tests in
        // the same process.
        startupHooks() = StartupHooks{};
        setRightsCheck(nullptr);
    }

    // Members are built in this order and destroyed in reverse, so the window goes before the data
    // module and the folder it was created over.
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedOperatorUi ui;
    TDM dm;
    TFrmMain window;
};

TEST_F(StatisticsCommandTest, RunsOverTheOperatorsDepartmentsAndFillsTheStatisticsGrid)
{
    ui.setNextAnswer(true);
    window.command(QStringLiteral("S_Check"))->trigger();
    // Exactly one confirmation was asked, and no information message means the run was not
    // refused.
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_TRUE(ui.infos().empty());
    EXPECT_EQ(DM->MemStat.rowCount(), 2);
    auto *grid = window.findChild<QTableView *>(QStringLiteral("cxGrid4"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    // The ribbon is enabled again once the run has finished.
    EXPECT_TRUE(window.ribbon().isEnabled());
}

TEST_F(StatisticsCommandTest, RefusalAndMissingRightLeaveTheTablesAlone)
{
    ui.setNextAnswer(false);
    window.command(QStringLiteral("S_Check"))->trigger();
    // Answering no to the confirmation leaves MemStat empty.
    EXPECT_EQ(DM->MemStat.rowCount(), 0);

    // Every right is granted except S_Check. The next trigger must show one information message
    // and neither ask nor run.
    setRightsCheck([](const QString &item) { return item != QLatin1String("S_Check"); });
    window.command(QStringLiteral("S_Check"))->trigger();
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(DM->MemStat.rowCount(), 0);
    EXPECT_EQ(ui.questions().size(), 1u); // no second confirmation: refused before asking
}

TEST_F(StatisticsCommandTest, TheDepartmentComboChoosesThePeople)
{
    QSqlQuery q(DM->ADOConnection1());
    // Sales, department 2 under department 1, with person '3' as its only member, is added after
    // the setup has filled the window.
    ASSERT_TRUE(q.exec(QStringLiteral("Insert into Dept (Deptid, DeptName, SupDeptid) values (2, 'Sales', 1)")));
    ASSERT_TRUE(q.exec(QStringLiteral("Insert into Userinfo (Userid, Name, Deptid) values ('3', 'Three', 2)")));
    auto *trees = new MainDeptTrees(window);
    BuildDeptTree(trees->statistics(), DM->ADOConnection1(), LeavingNode::Never);
    useDeptTreeInCombo(window.statisticsBar().department, &trees->statistics());
    // The tree's single root holds Sales as its first child; the assertion below checks this by
    // id.
    const QModelIndex root = trees->statistics().index(0, 0);
    const QModelIndex sales = trees->statistics().index(0, 0, root);
    ASSERT_EQ(trees->statistics().deptId(sales), 2);
    // State 2 makes the Sales node count as checked, as selection.checked confirms below.
    trees->statistics().setState(sales, 2);
    // The combo keeps the chosen node in its deptNode property, and statisticsDeptSelection reads
    // the selection from there.
    window.statisticsBar().department->setProperty("deptNode", QVariant::fromValue(QPersistentModelIndex(sales)));

    const attendance::DeptSelection selection = attendance::statisticsDeptSelection(window);
    EXPECT_EQ(selection.kind, attendance::DeptSelection::Kind::Node);
    EXPECT_EQ(selection.deptId, 2);
    EXPECT_TRUE(selection.checked);

    ui.setNextAnswer(true);
    window.command(QStringLiteral("S_Check"))->trigger();
    // A checked node with id 2 limits the run to that department, so neither '1' nor '2' from
    // department 1 is counted.
    EXPECT_EQ(DM->MemStat.rowCount(), 1); // only the person of Sales
}

} // namespace
