// The rights dialogs from the real main window offscreen, on the personnel grid's selection:
// terminal rights with the deletion and upload they start (none after a database error), the copy
// refused for a person outside the operator's departments, and the transfer into managed
// departments only (nowhere when the departments cannot be read).

#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/PersonnelPage.h"
#include "personnel/forms/rights/FrmCopyPower.h"
#include "personnel/forms/rights/FrmSdept.h"
#include "personnel/forms/rights/FrmSetPower.h"
#include "personnel/forms/rights/RightsDialogs.h"
#include "personnel/params/AttParams.h"
#include "support/QtPrinters.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"
#include "support/forms/MainWindowTest.h"
#include "support/forms/ProgramState.h"
#include "support/forms/WhenShown.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace personnel;

// Each test here starts with the operator managing departments 1 and 3, with terminals 3 and 5 and
// another operator's terminal 9, and with Ann (department 1, rights on all three terminals) found
// and selected in the grid. Bob sits in department 2, outside the operator's list.
class RightsDialogsWindow : public testsupport::MainWindowTest {
protected:
    // One recorded call of the terminal batch runner: the code it was given, the terminals, and
    // the people or rights selection.
    struct Batch {
        int code;
        std::set<int> terminals;
        terminals::PeopleSelection people;
    };

    void SetUp() override
    {
        MainWindowTest::SetUp();
        InstallDeptTrees(*window);
        page = InstallPersonnelPage(*window);
        InstallRightsDialogs(*window, *page,
                             [this](int code, const std::set<int> &terminals, const terminals::PeopleSelection &people,
                                    const std::function<void()> &then) {
                                 batches.push_back({code, terminals, people});
                                 then();
                                 return true;
                             });
        ASSERT_NO_FATAL_FAILURE(startUp());

        // 'Theirs' (2) hangs under department 0 and 'Mine' (3) under department 1; only 3 is among
        // the operator's departments.
        exec(QStringLiteral("insert into Dept (Deptid, DeptName, SupDeptid) values (2, 'Theirs', 0), (3, 'Mine', 1)"));
        core::LoginUser.DeptList = QStringLiteral("0,1,3");
        // The operator's departments are stored as {1, 3} alongside the in-memory list, so checks
        // that read either one agree.
        ASSERT_TRUE(core::OperatorStore(core::DM->ADOConnection1()).setOperatorDepts(core::LoginUser.OPid, {1, 3}));
        // Terminals 3 and 5 are linked to the logged-in operator and terminal 9 to operator 99, so
        // the rights dialog lists only 3 and 5.
        for (const auto &[number, op] : {std::pair{3, core::LoginUser.OPid}, std::pair{5, core::LoginUser.OPid}, std::pair{9, 99}}) {
            exec(QStringLiteral("insert into FingerClient (ClientNumber, Clientid, ClientName, FloorID) values (%1, '%1', 'T%1', 1)")
                     .arg(number));
            exec(QStringLiteral("insert into OpClient (OPid, ClientNumber) values (%1, %2)").arg(op).arg(number));
        }
        exec(QStringLiteral("insert into Userinfo (Userid, Name, Deptid, Groupid) values ('100', 'Ann', 1, 4), ('200', 'Bob', 2, 6)"));
        // Ann holds a right on terminal 9 as well, which she must keep because the dialog never
        // shows it.
        for (int number : {3, 5, 9})
            exec(QStringLiteral("insert into UserPower (Userid, ClientNumber, PowerFlag) values ('100', %1, 0)").arg(number));
        window->show();
        // The name search narrows the grid to Ann alone, and selecting her row is what the
        // selection commands act on.
        window->personnelSearch().name->setText(QStringLiteral("Ann"));
        window->command(cmd::S_SearchU)->trigger();
        ASSERT_EQ(page->model().rowCount(), 1);
        window->personnelArea().people->selectRow(0);
    }
    // Returns the terminal numbers with a UserPower row for the person; the set is empty when
    // there are none.
    std::set<int> rightsOf(const char *userid)
    {
        std::set<int> rights;
        QSqlQuery q(core::DM->ADOConnection1());
        q.exec(QStringLiteral("select ClientNumber from UserPower where Userid = '%1'").arg(QLatin1String(userid)));
        while (q.next())
            rights.insert(q.value(0).toInt());
        return rights;
    }
    int deptOf(const char *userid)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        q.exec(QStringLiteral("select Deptid from Userinfo where Userid = '%1'").arg(QLatin1String(userid)));
        // A missing person gives -9, a value no department here uses, so it cannot be mistaken for
        // a real department.
        return q.next() ? q.value(0).toInt() : -9;
    }

    PersonnelPage *page = nullptr;
    std::vector<Batch> batches;
};

// The commands on the selected people are off while nobody is selected, from the start: not
// enabled on the first visit of the tab and switched off a moment later.
TEST(RightsDialogsAtStart, TheSelectionCommandsAreOffUntilSomebodyIsSelected)
{
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedOperatorUi ui;
    testsupport::resetProgramState();
    testsupport::markStartedBefore();
    core::TDM dm;
    core::TFrmMain window;
    InstallDeptTrees(window);
    PersonnelPage *page = InstallPersonnelPage(window);
    // An empty runner is passed: no command here reaches a batch.
    InstallRightsDialogs(window, *page, {});
    // FormCreate must report no error (std::nullopt) for the window to count as started.
    ASSERT_EQ(window.FormCreate(), std::nullopt);
    window.show();
    // All six commands that act on selected people are checked, one failure message per command
    // name.
    for (const QString &name : {cmd::S_Move, cmd::S_SetPower, cmd::S_Copypower, cmd::S_DelU, cmd::S_Leaving, cmd::S_ModifyU})
        EXPECT_FALSE(window.command(name)->isEnabled()) << name.toStdString();
    // The process-wide startup hooks are replaced with a default-constructed StartupHooks at the
    // end of the test.
    core::startupHooks() = core::StartupHooks{};
}

TEST_F(RightsDialogsWindow, UntickingATerminalDeletesThereAndUploadsToTheRest)
{
    std::vector<std::pair<int, bool>> shown;
    // The callback runs when the dialog appears. It records each terminal under the first group
    // with its tick, unticks terminal 5 and confirms.
    testsupport::whenShown<TFrmSetPower>([&shown](TFrmSetPower *dialog) {
        QTreeWidgetItem *group = dialog->cxTreeView1->topLevelItem(0);
        // The null check on the group keeps the loop from running when the tree has no group.
        for (int i = 0; group && i < group->childCount(); ++i) {
            QTreeWidgetItem *t = group->child(i);
            shown.push_back({t->data(0, TFrmSetPower::ClientNumberRole).toInt(), t->checkState(0) == Qt::Checked});
            if (t->data(0, TFrmSetPower::ClientNumberRole).toInt() == 5)
                t->setCheckState(0, Qt::Unchecked);
        }
        dialog->S_OK->click();
    });
    window->command(cmd::S_SetPower)->trigger();

    // Terminal 9 is left out and both listed terminals start ticked, because Ann holds rights on
    // them.
    EXPECT_EQ(shown, (std::vector<std::pair<int, bool>>{{3, true}, {5, true}})); // 9 is another operator's
    // Two batches are expected, in this order: code 5 on the unticked terminal 5, carrying the
    // removed right (Ann, 5); then code 4 on the still-ticked terminal 3, carrying Ann's userid.
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].code, 5);
    EXPECT_EQ(batches[0].terminals, std::set<int>{5});
    ASSERT_TRUE(batches[0].people.rights);
    EXPECT_EQ(*batches[0].people.rights, (std::set<std::pair<QString, int>>{{QStringLiteral("100"), 5}}));
    EXPECT_EQ(batches[1].code, 4);
    EXPECT_EQ(batches[1].terminals, std::set<int>{3});
    EXPECT_EQ(batches[1].people.userids, QStringList{QStringLiteral("100")});
    // Terminal 5's right is gone while terminal 9's survives, even though 9 was never shown.
    EXPECT_EQ(rightsOf("100"), (std::set<int>{3, 9}));
}

TEST_F(RightsDialogsWindow, ARightsSaveTheDatabaseRefusesNamesThePersonAndStartsNoBatch)
{
    // This SQLite trigger aborts every UserPower insert for Ann with its own text, so the save
    // fails partway through.
    exec(QStringLiteral("create trigger refuse_100 before insert on UserPower when NEW.Userid = '100' "
                        "begin select raise(abort, 'disk full'); end"));
    testsupport::whenShown<TFrmSetPower>([this](TFrmSetPower *dialog) {
        // The second child is terminal 5, in the order the previous test saw (3, then 5).
        dialog->cxTreeView1->topLevelItem(0)->child(1)->setCheckState(0, Qt::Unchecked);
        dialog->S_OK->click();
        // After a failed save the dialog stays open, with exactly one message of icon 2 that names
        // the person and carries the database's text.
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(ui.infos().size(), 1u);
        EXPECT_EQ(ui.infos()[0].icon, 2);
        EXPECT_TRUE(ui.infos()[0].message.startsWith(QString::fromUtf8("保存人员 100 失败：")));
        EXPECT_TRUE(ui.infos()[0].message.contains(QStringLiteral("disk full"))) << ui.infos()[0].message.toStdString();
        dialog->S_Exit->click();
    });
    window->command(cmd::S_SetPower)->trigger();
    // Both batches wait on the save, so a failed save leaves the recorded batches empty and Ann's
    // stored rights exactly as before.
    EXPECT_TRUE(batches.empty()) << "neither the deletion nor the upload starts";
    EXPECT_EQ(rightsOf("100"), (std::set<int>{3, 5, 9}));
}

TEST_F(RightsDialogsWindow, CopyFromAPersonOutsideTheDepartmentsIsRefused)
{
    testsupport::whenShown<TFrmCopyPower>([this](TFrmCopyPower *dialog) {
        // Bob's userid is entered as the person to copy rights from; his department 2 is not one
        // the operator manages.
        dialog->E_UID->setText(QStringLiteral("200"));
        dialog->S_OK->click();
        EXPECT_TRUE(dialog->isVisible()); // refused: the dialog stays
        EXPECT_EQ(ui.infoMessages(), QStringList{QStringLiteral("该人员不属于您管理的部门，不能复制其权限！")});
        dialog->S_Exit->click();
    });
    window->command(cmd::S_Copypower)->trigger();
    // The refusal comes before any confirmation, so no question is asked.
    EXPECT_TRUE(ui.questions().empty());
    EXPECT_EQ(rightsOf("100"), (std::set<int>{3, 5, 9}));
}

TEST_F(RightsDialogsWindow, TransferOnlyIntoAManagedDepartment)
{
    testsupport::whenShown<TFrmSdept>([](TFrmSdept *dialog) {
        // Finds the first node anywhere in the tree whose text matches; with no match, value(0) on
        // the empty list gives an invalid index.
        const auto node = [&dialog](const QString &name) {
            const QModelIndexList found = dialog->cxTreeView1->model()->match(
                dialog->cxTreeView1->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive);
            return found.value(0);
        };
        // An unmanaged department is chosen first, so OK must do nothing and leave the dialog
        // open.
        dialog->cxTreeView1->setCurrentIndex(node(QStringLiteral("Theirs")));
        dialog->S_OK->click();
        EXPECT_TRUE(dialog->isVisible()); // an unmanaged department does nothing
        dialog->cxTreeView1->setCurrentIndex(node(QStringLiteral("Mine")));
        dialog->S_OK->click();
    });
    window->command(cmd::S_Move)->trigger();
    // After the second OK, Ann has moved from department 1 to 'Mine' (3).
    EXPECT_EQ(deptOf("100"), 3);
}

TEST_F(RightsDialogsWindow, AnUnreadableDepartmentListIsToldAndMovesNobody)
{
    // Renaming the table makes every read of Dept fail while the rest of the database stays
    // usable.
    exec(QStringLiteral("alter table Dept rename to DeptGone"));
    testsupport::whenShown<TFrmSdept>([](TFrmSdept *dialog) {
        EXPECT_EQ(dialog->cxTreeView1->model()->rowCount(), 0);
        dialog->S_OK->click();
        EXPECT_TRUE(dialog->isVisible()) << "no department to move to";
        dialog->S_Exit->click();
    });
    window->command(cmd::S_Move)->trigger();
    // Exactly one message is expected, with icon 2 and the read-error text, and Ann stays in
    // department 1.
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QString::fromUtf8("读取部门列表错误！"));
    EXPECT_EQ(ui.infos()[0].icon, 2);
    EXPECT_EQ(deptOf("100"), 1);
}

} // namespace
