// The personnel tab in the real main window: a person added through the editor, found by the
// search, marked as leaving and deleted; the tree's departments; the editor's Cancel; the
// terminal-side delete offered with its rights snapshot.

#include "personnel/forms/PersonnelPage.h"
#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "core/rights/HasRight.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/enrol/ScannerEnroll.h"
#include "personnel/forms/FrmEditUser.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/enrol/FingerEnrolPage.h"
#include "personnel/params/AttParams.h"
#include "personnel/people/PersonStore.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/forms/ChooseLanguage.h"
#include "support/forms/MainWindowTest.h"
#include "support/forms/WhenShown.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

using namespace personnel;

// Fixture that drives the real main window's personnel tab. SetUp installs the department trees
// and the personnel page, then starts the application. The page's terminal calls are captured into
// batches instead of being sent. The helpers read the database and the page's model, wait for
// delete and leaving runs to end, and script the modal editor. Tests rely on the operator managing
// only department 1, and widen that themselves when they need more.
class PersonnelPageTest : public testsupport::MainWindowTest {
protected:
    using MainWindowTest::MainWindowTest;
    // The base SetUp must run first so that window exists. The trees and the page are installed
    // before startUp() so the startup sequence runs with both in place, and the window is shown
    // only after the operator's departments are set.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        InstallDeptTrees(*window);
        // The callback copies core::SureChecked at the moment of each call, so a test can tell
        // whether the page marked that batch as already confirmed.
        page = InstallPersonnelPage(*window,
                                    [this](int code, const QStringList &ids, const std::vector<TerminalRight> &rights) {
                                        batches.push_back({code, ids, rights, core::SureChecked});
                                    });
        ASSERT_NO_FATAL_FAILURE(startUp());
        // Both the in-memory department list and the stored operator departments are narrowed to
        // department 1; tests that need more departments reset both together.
        core::LoginUser.DeptList = QStringLiteral("0,1");
        ASSERT_TRUE(core::OperatorStore(core::DM->ADOConnection1()).setOperatorDepts(core::LoginUser.OPid, {1}));
        window->show();
    }

    // Returns the first column of the first row. A failed query is only an EXPECT failure;
    // value(0) on a query that is not positioned yields an invalid QVariant, so the helper then
    // returns 0.
    int count(const QString &sql)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        EXPECT_TRUE(q.exec(sql) && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toInt();
    }
    // Reads the ids in the model's row order, so an empty result means nothing is listed, not that
    // the query failed.
    QStringList listed()
    {
        QStringList ids;
        for (int r = 0; r < page->model().rowCount(); ++r)
            ids << page->model().person(r).Userid;
        return ids;
    }
    // Triggers a delete or leaving command and waits until its run has ended (the grid is back).
    void removeWith(const QString &command)
    {
        // The grid is disabled while the run is in progress, so its return to enabled marks the
        // end. A 20-second timeout fails the test, but being an ASSERT inside a void helper, it
        // returns only from this helper.
        window->command(command)->trigger();
        QTableView *grid = window->personnelArea().people;
        ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->isEnabled(); }, 20000)) << command.toStdString();
    }
    // Runs the work on the editor as soon as the command opened it.
    void whenEditorOpens(const std::function<void(TFrmEditUser &)> &work)
    {
        // The handler is registered before the caller triggers the command that opens the editor;
        // every test here calls this first and triggers afterwards.
        testsupport::whenShown<TFrmEditUser>([work](TFrmEditUser *form) {
            work(*form);
        });
    }
    // Every column of a person's row, typed, so that a change of any byte shows.
    QString rowOf(const QString &userid)
    {
        // Each column is rendered as its raw bytes in hex, with NULL kept distinct from an empty
        // value. Two snapshots of the same row therefore compare equal only if no stored byte
        // changed.
        QSqlQuery q(core::DM->ADOConnection1());
        q.prepare(QStringLiteral("SELECT * FROM Userinfo WHERE Userid = ?"));
        q.addBindValue(userid);
        EXPECT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
        QStringList columns;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            columns << q.record().fieldName(i) + QLatin1Char('=')
                           + (v.isNull() ? QStringLiteral("NULL") : QString::fromLatin1(v.toByteArray().toHex()));
        }
        return columns.join(QLatin1Char(' '));
    }
    // Opens the editor on a listed person through the grid and runs the work in it.
    void editPerson(const QString &userid, const std::function<void(TFrmEditUser &)> &work)
    {
        // Clearing the name filter and searching lists every person the operator may see, so rowOf
        // can find the id. A person who is not listed makes the ASSERT end this helper before
        // anything is selected.
        window->personnelSearch().name->clear();
        window->command(cmd::S_SearchU)->trigger();
        const int row = page->model().rowOf(userid);
        ASSERT_GE(row, 0) << userid.toStdString();
        // The modify command acts on the selected row, so the selection must come before the
        // trigger.
        window->personnelArea().people->selectRow(row);
        whenEditorOpens(work);
        window->command(cmd::S_ModifyU)->trigger();
    }
    // The operator's choice in the ribbon's language list.
    void chooseLanguage(const QString &language) { testsupport::chooseLanguage(*window, language); }
    void search(const QString &name)
    {
        // The name box is set first because the search command reads its filter from there when
        // triggered.
        window->personnelSearch().name->setText(name);
        window->command(cmd::S_SearchU)->trigger();
    }

    // One captured terminal call: the command code, the person ids, the rights snapshot handed
    // over with them, and the confirmation flag.
    struct Batch {
        int code;
        QStringList ids;
        std::vector<TerminalRight> rights;
        // The default is always overwritten by SetUp's callback with the value of
        // core::SureChecked at the time of the call.
        int sureChecked = 2; // 1: the batch does not ask again
    };
    // Set in SetUp from InstallPersonnelPage; the tests read its model and call its slots
    // directly.
    PersonnelPage *page = nullptr;
    // Grows by one entry per terminal call; cleared only where a test clears it itself.
    std::vector<Batch> batches;
};

TEST_F(PersonnelPageTest, APersonIsAddedFoundMarkedAsLeavingAndDeleted)
{
    // Selecting ribbon tab index 1 is expected to make the tab named dxRibbon1Tab3 current.
    window->ribbon().setCurrentTab(1);
    EXPECT_TRUE(window->isRibbonTabCurrent(QStringLiteral("dxRibbon1Tab3")));

    ui.setNextAnswer(false); // Msg100: no further person
    whenEditorOpens([](TFrmEditUser &form) {
        // The table starts empty, so the editor proposes 1; the test then overrides it with 7.
        EXPECT_EQ(form.L_bh->text(), "1"); // the first number proposed
        form.L_bh->setText(QStringLiteral("7"));
        form.L_xm->setText(QStringLiteral("O'Neil"));
        // Row 1 of the custom-field grid is the duty; the two counts after the save confirm that
        // it lands both in Userinfo.Duty and as Field1 in DefineField.
        form.V_CustomField->item(1, 1)->setText(QStringLiteral("Porter"));
        form.S_OK->click();
    });
    window->command(cmd::S_AddU)->trigger();
    // UserCode equals Userid here because the test never typed a separate personnel code.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Userid = '7' AND UserCode = '7' AND Duty = 'Porter'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineField WHERE Fieldname = 'Field1' AND FieldValue = 'Porter'"), 1);

    // The filter contains a quote and matches only part of the name, so the search has to match a
    // substring and cope with a quote in its text.
    search(QStringLiteral("'Ne"));
    ASSERT_EQ(listed(), QStringList{"7"});
    QTableView *grid = window->personnelArea().people;
    // Modify stays disabled until a row is selected, and leaving is enabled with it.
    EXPECT_FALSE(window->command(cmd::S_ModifyU)->isEnabled());
    grid->selectRow(0);
    EXPECT_TRUE(window->command(cmd::S_ModifyU)->isEnabled());
    EXPECT_TRUE(window->command(cmd::S_Leaving)->isEnabled());

    // The first answer confirms marking him as leaving; the second declines the terminal delete,
    // which is why batches is still empty further down.
    ui.setNextAnswer(true, false); // without deleting him on the terminals
    removeWith(cmd::S_Leaving);
    // Marking as leaving moves the person to department -1 rather than removing the row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Userid = '7' AND Deptid = -1"), 1);
    EXPECT_EQ(listed(), QStringList{}); // without the leaving-staff right he is not among the results

    // With bit 0x100 set in Powers[3], the search that follows lists the person marked as leaving.
    core::LoginUser.Powers[3] |= 0x100;
    search(QStringLiteral("Neil"));
    ASSERT_EQ(listed(), QStringList{"7"});
    grid->selectRow(0);
    EXPECT_TRUE(batches.empty());
    ui.setNextAnswer(true, true); // and from the terminals
    // Delete removes the row itself; because the terminal delete was accepted this time, exactly
    // one batch is captured, holding only person 7.
    removeWith(cmd::S_DelU);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo"), 0);
    EXPECT_EQ(listed(), QStringList{});
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].code, TerminalDeleteCode);
    EXPECT_EQ(batches[0].ids, QStringList{"7"});
}

TEST_F(PersonnelPageTest, TheTreeListsTheDepartmentsOfItsNode)
{
    // Person 10 is in department 1, person 9 in Sales (department 2, under 1), and person 8 is
    // marked as leaving with Deptid -1.
    exec("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, 'Sales', 1)");
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('10', 'A', 1)");
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('9', 'B', 2)");
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('8', 'C', -1)");
    // The flag has to be set, or the refresh hook is not expected to rebuild the tree from the new
    // Dept rows.
    core::MainState.DeptTreesDirty = true;
    core::runHook(core::startupHooks().refreshDeptTrees);
    QTreeView *tree = window->personnelArea().departments;
    const QModelIndex root = tree->model()->index(0, 0);
    // The slot is called directly instead of emitting clicked. The root lists only person 10:
    // Sales is outside the operator's departments, and -1 is no department.
    page->cxTreeView1Click(root);
    EXPECT_EQ(listed(), QStringList{"10"}); // the operator manages only department 1
    // The first child of the root is Sales, the only department added below 1.
    page->cxTreeView1Click(tree->model()->index(0, 0, root));
    EXPECT_EQ(listed(), QStringList{});     // Sales is not his
}

TEST_F(PersonnelPageTest, ADepartmentListsItsPeopleAndItsSubDepartmentsNeverASiblings)
{
    // Workshop (2) and Sales (3) sit under 1, and Paint (4) sits under Workshop.
    exec("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, 'Workshop', 1), (3, 'Sales', 1), (4, 'Paint', 2)");
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('1', 'Boss', 1), ('2', 'W1', 2), ('3', 'W2', 2), "
         "('4', 'S1', 3), ('5', 'P1', 4)");
    // The operator is widened to every department, so nothing is hidden by rights and only the
    // tree decides what is listed.
    core::LoginUser.DeptList = QStringLiteral("0,1,2,3,4");
    ASSERT_TRUE(core::OperatorStore(core::DM->ADOConnection1()).setOperatorDepts(core::LoginUser.OPid, {1, 2, 3, 4}));
    core::MainState.DeptTreesDirty = true;
    core::runHook(core::startupHooks().refreshDeptTrees);
    QTreeView *tree = window->personnelArea().departments;
    const QModelIndex company = tree->model()->index(0, 0);
    // Paint sits under Workshop, so the root has exactly two children.
    ASSERT_EQ(tree->model()->rowCount(company), 2);
    // The ids are sorted because these cases check which people are listed, not in what order.
    const auto click = [&](const QModelIndex &node) {
        emit tree->clicked(node);
        QStringList ids = listed();
        ids.sort();
        return ids;
    };
    // Workshop lists its own people 2 and 3 plus Paint's person 5, but never person 4 from its
    // sibling Sales.
    EXPECT_EQ(click(tree->model()->index(0, 0, company)), QStringList({"2", "3", "5"})) << "Workshop and Paint";
    EXPECT_EQ(click(tree->model()->index(1, 0, company)), QStringList({"4"})) << "Sales";
    // The root lists everyone in every department below it.
    EXPECT_EQ(click(company), QStringList({"1", "2", "3", "4", "5"}));
}

// The database refuses person 2: he is not counted, stays on the terminals, and the run ends by
// naming him; the others are removed there and on the terminals.
TEST_F(PersonnelPageTest, APersonTheDatabaseRefusesIsNamedAndLeftOnTheTerminals)
{
    // Each person gets a UserPower row, so every handled person has terminal rights to snapshot.
    exec("INSERT INTO Userinfo (Userid, UserCode, Name, Deptid) VALUES ('1', '1', 'A', 1), ('2', '2', 'B', 1), ('3', '3', 'C', 1)");
    exec("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES ('1', 1, 1), ('2', 1, 1), ('3', 1, 1)");
    // The two triggers make the database refuse both a delete and an update of person 2, which
    // covers the delete and the leaving command alike.
    exec("CREATE TRIGGER keep_two_rows BEFORE DELETE ON Userinfo WHEN OLD.Userid = '2' BEGIN SELECT RAISE(ABORT, 'two stays'); END");
    exec("CREATE TRIGGER keep_two_dept BEFORE UPDATE ON Userinfo WHEN OLD.Userid = '2' BEGIN SELECT RAISE(ABORT, 'two stays'); END");
    // For each case, handled is the one person expected to get through. handledCheck must count 0
    // afterwards: for delete the row is gone, and for leaving it no longer sits in a real
    // department.
    const struct {
        QString command;
        QStringList chosen;
        QString handled;
        const char *handledCheck;
    } cases[] = {
        {cmd::S_DelU, {"1", "2"}, "1", "SELECT COUNT(*) FROM Userinfo WHERE Userid = '1'"},
        {cmd::S_Leaving, {"2", "3"}, "3", "SELECT COUNT(*) FROM Userinfo WHERE Userid = '3' AND Deptid <> -1"},
    };
    for (const auto &c : cases) {
        // Batches from the previous case are cleared so that each case checks exactly its own run.
        batches.clear();
        // An empty name filter lists everyone, so both chosen ids have rows to select.
        search(QString());
        QTableView *grid = window->personnelArea().people;
        grid->clearSelection();
        // Whole rows are added one by one to the selection model, building a multi-row selection
        // just as the user's picks would.
        for (const QString &id : c.chosen)
            grid->selectionModel()->select(page->model().index(page->model().rowOf(id), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The page must report the ids in the order they were chosen; the later per-case checks
        // depend on knowing both ids were submitted.
        ASSERT_EQ(page->selectedUserids(), c.chosen);
        ui.setNextAnswer(true, true); // and from the terminals
        removeWith(c.command);
        EXPECT_EQ(count(QString::fromUtf8(c.handledCheck)), 0) << c.command.toStdString();
        // Person 2 stays in department 1 after either command, because the triggers aborted his
        // change.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Userid = '2' AND Deptid = 1"), 1);
        ASSERT_EQ(batches.size(), 1u) << c.command.toStdString();
        EXPECT_EQ(batches[0].ids, QStringList{c.handled});
        // The rights snapshot covers only the handled person, so the refused person's terminal
        // rights are neither sent nor deleted.
        EXPECT_EQ(batches[0].rights, (std::vector<TerminalRight>{{c.handled, 1}}));
        // The final progress step names the refused person.
        EXPECT_EQ(ui.progressStepText, QStringLiteral("数据库拒绝，以下人员未处理：2"));
        // The database's own abort text from the trigger reaches the progress log.
        EXPECT_FALSE(ui.progressLines.filter(QStringLiteral("two stays")).isEmpty()) << ui.progressLines.join("\n").toStdString();
    }
}

TEST_F(PersonnelPageTest, CancelKeepsTheTemplatesOfAnExistingPersonsNumber)
{
    // Person 5 exists with a template; id 6 has a template but no Userinfo row.
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('5', 'Ann', 1)");
    exec("INSERT INTO UserFinger (Userid, Fingerid) VALUES ('5', 0)");
    exec("INSERT INTO UserFinger (Userid, Fingerid) VALUES ('6', 0)");
    for (const QString id : {"5", "6"}) {
        // Each form is opened in add mode (mode 0, no id) with the number typed in, then closed
        // through the exit handler without saving.
        TFrmEditUser form(window.get(), core::DM->ADOConnection1(), 0, QString(), 1);
        form.L_bh->setText(id);
        form.S_ExitClick();
    }
    // Cancel keeps the template of an existing person but removes the one whose number belongs to
    // nobody.
    EXPECT_EQ(count("SELECT COUNT(*) FROM UserFinger WHERE Userid = '5'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM UserFinger WHERE Userid = '6'"), 0);
}

TEST_F(PersonnelPageTest, LeavingAnEditChecksItsValue)
{
    // The row gives an existing number 5, personnel code E5 and card 77 to collide with.
    exec("INSERT INTO Userinfo (Userid, UserCode, Name, Deptid, Cardnum) VALUES ('5', 'E5', 'Ann', 1, '77')");
    TFrmEditUser form(window.get(), core::DM->ADOConnection1(), 0, QString(), 1);
    const struct {
        QLineEdit *edit;
        QString text;
        QString message; // empty: accepted
    } cases[] = {
        {form.L_bh, "012", "人员编号首位不能是0，请重新输入！"},
        {form.L_bh, "5", "输入的人员编号已经存在，请重新输入！"},
        {form.L_bh, "6", ""},
        {form.L_kh, "77", "输入的卡号已经存在，请重新输入！"},
        {form.L_kh, "78", ""},
        {form.L_rybh, "E5", "输入的人员编号已经存在，请重新输入！"},
        {form.L_rybh, "E6", ""},
    };
    for (const auto &c : cases) {
        // Recording the count first lets the check find the message this edit added, by index,
        // rather than any earlier one.
        const size_t before = ui.infos().size();
        c.edit->setText(c.text);
        // The check runs when editing finishes, so the signal is emitted by hand since no focus
        // change happens here.
        emit c.edit->editingFinished();
        // An accepted value must add no message at all; a refused one must add exactly the
        // expected text at the recorded index.
        if (c.message.isEmpty())
            EXPECT_EQ(ui.infos().size(), before) << c.text.toStdString();
        else
            EXPECT_EQ(ui.infoMessages().value(int(before)), c.message) << c.text.toStdString();
    }
    // An existing person's own number is no duplicate.
    TFrmEditUser existing(window.get(), core::DM->ADOConnection1(), 1, "5", 1);
    const size_t before = ui.infos().size();
    emit existing.L_bh->editingFinished();
    emit existing.L_kh->editingFinished();
    emit existing.L_rybh->editingFinished();
    EXPECT_EQ(ui.infos().size(), before);
}

TEST_F(PersonnelPageTest, AFailedSaveNamesItsCauseAndACommaIsRefused)
{
    exec("INSERT INTO Userinfo (Userid, Name, Deptid, Cardnum) VALUES ('5', 'Ann', 1, '77')");
    // The trailing comma in the setting must not produce an extra row; with it the grid has 7 rows
    // and the last one is Shoe size.
    BasePar.CustomField = QStringLiteral("Shoe size,");
    TFrmEditUser form(window.get(), core::DM->ADOConnection1(), 0, QString(), 1);
    form.show();
    form.L_bh->setText("6");
    form.L_xm->setText("Bob");
    form.L_kh->setText("77");
    // Card 77 belongs to Ann, so the save stops with exactly one message and nothing is written.
    form.S_OKClick();
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos().back().message, "输入的卡号已经存在，请重新输入！");
    form.L_kh->clear();
    // Row 3 of the custom-field grid holds the birthday (see the Birthday check below); an
    // impossible date is refused with a message quoting the bad value.
    form.V_CustomField->item(3, 1)->setText("1990-13-45");
    form.S_OKClick();
    EXPECT_TRUE(ui.infos().back().message.contains("1990-13-45"));
    form.V_CustomField->item(3, 1)->setText("1990-12-30");
    ASSERT_EQ(form.V_CustomField->rowCount(), 7);
    EXPECT_EQ(form.V_CustomField->item(6, 0)->text(), "Shoe size");
    // A comma inside a custom value is refused, and only Ann's row exists afterwards.
    form.V_CustomField->item(6, 1)->setText("42,5");
    form.S_OKClick();
    EXPECT_EQ(ui.infos().back().message, "自定义字段的值不能包含逗号！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo"), 1);

    // The spaces around 42 are trimmed on save; the stored OtherInfo is "42,", as the final check
    // shows.
    form.V_CustomField->item(6, 1)->setText(" 42 ");
    ui.setNextAnswer(false); // no further person
    form.S_OKClick();
    // The cleared card is stored as an empty string, the birthday carries a midnight time, and the
    // untouched employment date stays NULL.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Userid = '6' AND Birthday = '1990-12-30 00:00:00' "
                    "AND EmployDate IS NULL AND Cardnum = ''"),
              1);
    EXPECT_EQ(PersonStore(core::DM->ADOConnection1()).load("6")->OtherInfo, "42,");
}

TEST_F(PersonnelPageTest, TheGridsDoubleClickAsksForTheModifyRight)
{
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('5', 'Ann', 1)");
    window->personnelSearch().name->clear();
    window->command(cmd::S_SearchU)->trigger();
    QTableView *grid = window->personnelArea().people;
    ASSERT_EQ(listed(), QStringList{"5"});
    grid->selectRow(0);
    // The override denies only the modify right, so any other check the double-click passes
    // through still succeeds.
    core::setRightsCheck([](const QString &item) { return item != cmd::S_ModifyU; });
    emit grid->doubleClicked(grid->model()->index(0, 0));
    // The override is removed right after the emit, so a failing assertion below cannot leave it
    // in place.
    core::setRightsCheck(nullptr);
    ASSERT_EQ(ui.infos().size(), 1u);
    // The refusal reads the Information14 text from the Resource section in the current language.
    EXPECT_EQ(ui.infos().back().message, core::GetLangText("Resource", "Information14", QString()));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // no editor opened
}

TEST_F(PersonnelPageTest, TenFingersFollowTheButtonAndAreRemembered)
{
    QTableView *grid = window->personnelArea().people;
    // The grid's column index is looked up by its column name rather than hard-coded.
    const int third = PeopleTableModel::columnOf("cxGrid2DBTableView1Column19");
    // The column starts out visible.
    EXPECT_FALSE(grid->isColumnHidden(third));
    page->S_TenFingerClick(false);
    EXPECT_TRUE(grid->isColumnHidden(third));
    // Only the third column follows the button; the Column18 column stays visible.
    EXPECT_FALSE(grid->isColumnHidden(PeopleTableModel::columnOf("cxGrid2DBTableView1Column18")));
    // The default passed to readBool is true, so this check fails unless false was actually
    // written to the ini file.
    EXPECT_FALSE(window->attIni().readBool("FormSetting", "ViewTenFinger", true));
}

TEST_F(PersonnelPageTest, NewTemplatesOfAnExistingPersonAreOfferedForUpload)
{
    exec("INSERT INTO Userinfo (Userid, UserCode, Name, Deptid) VALUES ('8', '8', 'Finn', 1)");
    search(QStringLiteral("Finn"));
    ASSERT_EQ(listed(), QStringList{"8"});
    // Each call selects the only listed person and saves him through the editor. With newFinger
    // set, two 256-byte templates are placed in the shared enrolment buffers and the finger page
    // is flagged as enrolled and changed before OK.
    const auto save = [this](bool newFinger) {
        window->personnelArea().people->selectRow(0);
        whenEditorOpens([newFinger](TFrmEditUser &form) {
            if (newFinger) {
                SharedEnrolmentBuffers().finger1[0] = QByteArray(256, 'a');
                SharedEnrolmentBuffers().finger1[1] = QByteArray(256, 'b');
                form.fingerPage->Finger1Enrolled = true;
                form.fingerPage->TemplatesChanged = true;
            }
            form.S_OK->click();
        });
        window->command(cmd::S_ModifyU)->trigger();
    };

    save(false);
    // A save without new templates asks nothing.
    EXPECT_TRUE(ui.questions().empty()) << "nothing new to send";

    // Declining the upload question must not keep the templates from being saved; it only prevents
    // a terminal batch.
    ui.setNextAnswer(false);
    save(true);
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].message, QStringLiteral("上传指纹"));
    EXPECT_TRUE(batches.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM UserFinger WHERE Userid = '8' AND Fingerid = 0"), 1) << "saved all the same";

    // Accepting the question sends one batch, code 4, for person 8. The copy of SureChecked taken
    // during the call is 1, while the global reads 2 again afterwards.
    ui.setNextAnswer(true);
    save(true);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].code, 4);
    EXPECT_EQ(batches[0].ids, QStringList{"8"});
    EXPECT_EQ(batches[0].sureChecked, 1) << "asked already";
    EXPECT_EQ(core::SureChecked, 2);
    // The shared buffers outlive the editor, so they are emptied here to keep the templates from
    // reaching other tests.
    SharedEnrolmentBuffers() = {};
}

TEST_F(PersonnelPageTest, TheEditorsListsHoldOneItemALineInEachLanguage)
{
    const struct {
        const char *language;
        QStringList userTypes;
        QStringList verifications;
    } cases[] = {
        {"Chinese", {"普通用户", "管理员"}, {"独立", "卡+指纹", "密码+指纹", "卡+密码"}},
        {"English", {"User", "Administrator"}, {"Any", "Card + fingerprint", "Password + fingerprint", "Card + password"}},
    };
    // Collects each item's text in order, so a list holding several items on one line, or in a
    // different order, fails the comparison.
    const auto items = [](const QComboBox *combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    for (const auto &c : cases) {
        core::setCurrentLanguage(QString::fromUtf8(c.language));
        whenEditorOpens([&](TFrmEditUser &form) {
            EXPECT_EQ(items(form.L_yhlx), c.userTypes) << c.language;
            EXPECT_EQ(items(form.L_bdfs), c.verifications) << c.language;
            // reject() closes the editor without saving, so the loop can open it again in the next
            // language.
            form.reject();
        });
        window->command(cmd::S_AddU)->trigger();
    }
}

// Saved without a change, each kind of person keeps his row to the byte; a change touches only
// what was changed, and a plain user has no administrator group.
TEST_F(PersonnelPageTest, TheEditorSavesOnlyWhatTheOperatorChanged)
{
    // Person 1 is an administrator with group 2 and Groupid 5; persons 2 to 4 use card, password
    // and both (UserFlag 1 to 3); person 5 is a plain user with every flag 0.
    exec("INSERT INTO Userinfo (Userid, UserCode, Name, Deptid, MgFlag, admingroupid, UserFlag, Groupid, Cardnum, Pwd) VALUES "
         "('1', '1', 'Admin', 1, 3, 2, 0, 5, '11', '111'), ('2', '2', 'Card', 1, 1, 0, 1, 1, '22', ''), "
         "('3', '3', 'Pass', 1, 1, 0, 2, 1, '', '333'), ('4', '4', 'Both', 1, 1, 0, 3, 1, '44', '444'), "
         "('5', '5', 'Plain', 1, 0, 0, 0, 0, '', '')"); // codes the lists do not show
    // Each unchanged save is compared byte for byte through rowOf, which covers columns the editor
    // never shows.
    for (const QString id : {"1", "2", "3", "4", "5"}) {
        const QString before = rowOf(id);
        editPerson(id, [](TFrmEditUser &form) { form.S_OK->click(); });
        EXPECT_EQ(rowOf(id), before) << "person " << id.toStdString();
    }

    // Name, card and password change, but UserFlag and MgFlag stay as stored.
    editPerson("4", [](TFrmEditUser &form) {
        form.L_xm->setText(QStringLiteral("Renamed"));
        form.L_kh->setText(QStringLiteral("45"));
        form.L_mm->setText(QStringLiteral("4545"));
        form.S_OK->click();
    });
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Userid = '4' AND Name = 'Renamed' AND Cardnum = '45' "
                    "AND Pwd = '4545' AND UserFlag = 3 AND MgFlag = 1"),
              1);

    editPerson("1", [](TFrmEditUser &form) {
        // Choosing the first user type turns the administrator into a plain user. MgFlag becomes 1
        // and admingroupid is cleared, while Groupid 5 is kept.
        form.L_yhlx->setCurrentIndex(0);
        form.S_OK->click();
    });
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Userid = '1' AND MgFlag = 1 AND admingroupid = 0 AND Groupid = 5"), 1);
}

TEST_F(PersonnelPageTest, TheSearchFieldIsCaptionedByWhatItSearchesThePersonnelNumber)
{
    // The personnel codes cross the ids: person 12 has code E7, and person 7 has code E12.
    exec("INSERT INTO Userinfo (Userid, UserCode, Name, Deptid) VALUES ('12', 'E7', 'Ann', 1), ('7', 'E12', 'Bob', 1)");
    const struct {
        const char *language;
        const char *caption;
    } cases[] = {{"English", "Personnel No."}, {"Chinese", "人员编号"}};
    for (const auto &c : cases) {
        chooseLanguage(QString::fromUtf8(c.language));
        // The caption is looked up as the QWidgetAction named E_Uid and must follow the chosen
        // language.
        auto *caption = window->findChild<QWidgetAction *>(QStringLiteral("E_Uid"));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), QString::fromUtf8(c.caption)) << c.language;
    }
    // The language is cleared before the search; the search itself does not depend on it.
    core::setCurrentLanguage(QString());
    window->personnelSearch().userId->setText(QStringLiteral("E7"));
    window->command(cmd::S_SearchU)->trigger();
    // E7 finds person 12 by his personnel code, not person 7 by his Userid.
    EXPECT_EQ(listed(), QStringList{"12"});
}

// Texts a new database or the program ships show in the current language; the database keeps
// what it stores.
TEST_F(PersonnelPageTest, ShippedTextsShowInTheCurrentLanguage)
{
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('1', 'Ann', 1)");
    const struct {
        const char *language;
        const char *company;
        const char *scannerHint;
        const char *adminGroupHeader;
    } cases[] = {
        {"English", "Head office", "Fingerprint reader status", "Admin Group ID"},
        {"Chinese", "总公司", "指纹仪连接提示", "管理员组"},
    };
    for (const auto &c : cases) {
        chooseLanguage(QString::fromUtf8(c.language));
        // The tree is rebuilt after each language change so that the root's shown name is taken in
        // the new language.
        core::MainState.DeptTreesDirty = true;
        core::runHook(core::startupHooks().refreshDeptTrees);
        QTreeView *tree = window->personnelArea().departments;
        const QModelIndex company = tree->model()->index(0, 0);
        EXPECT_EQ(company.data().toString(), QString::fromUtf8(c.company));
        emit tree->clicked(company);
        EXPECT_EQ(listed(), QStringList{"1"});
        // The admin-group column's header text comes from the grid's model, looked up by the
        // Column29 name.
        const int adminGroup = PeopleTableModel::columnOf("cxGrid2DBTableView1Column29");
        EXPECT_EQ(window->personnelArea().people->model()->headerData(adminGroup, Qt::Horizontal).toString(),
                  QString::fromUtf8(c.adminGroupHeader));
        whenEditorOpens([&c](TFrmEditUser &form) {
            // The new person's department combo defaults to the root, shown under the same name as
            // in the tree.
            EXPECT_EQ(form.U_Dept->currentText(), QString::fromUtf8(c.company));
            EXPECT_EQ(form.fingerPage->L_Info->text(), QString::fromUtf8(c.scannerHint));
            form.reject();
        });
        window->command(cmd::S_AddU)->trigger();
    }
    core::setCurrentLanguage(QString());
    // After both languages, the root's stored name in Dept is unchanged; only its display follows
    // the language.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Dept WHERE Deptid = 1 AND DeptName = '总公司'"), 1);
}

// At 1366 x 768 in either language the basic page shows every control whole, the photo frame at
// its size, and the password and camera buttons draw pictures (the fonts lack their symbols).
TEST_F(PersonnelPageTest, TheEditorsBasicPageFitsWithItsPhotoAndDrawnButtons)
{
    for (const char *language : {"English", "Chinese"}) {
        chooseLanguage(QString::fromUtf8(language));
        whenEditorOpens([language](TFrmEditUser &form) {
            QCoreApplication::processEvents();
            EXPECT_LE(form.frameGeometry().height(), 768) << language;
            EXPECT_LE(form.frameGeometry().width(), 1366) << language;
            QWidget *page = form.TabSheet1;
            EXPECT_GE(page->height(), page->minimumSizeHint().height()) << language << ": squashed";
            for (QWidget *w : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (w->isVisible()) {
                    EXPECT_TRUE(page->rect().contains(w->geometry()))
                        << language << ": " << w->objectName().toStdString() << " is cut";
                }
            }
            EXPECT_EQ(form.Img_P->size(), QSize(96, 112));
            for (QToolButton *button : {form.img1, form.SpeedButton2}) {
                EXPECT_FALSE(button->icon().pixmap(16, 16).isNull()) << button->objectName().toStdString();
                EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
            }
            form.reject();
        });
        window->command(cmd::S_AddU)->trigger();
    }
}

using PersonnelPageOnDatabaseTest = testsupport::OnEachDatabase<PersonnelPageTest>;

// The first visit shows no department and no people; a person added then is stored, the list
// asks for nobody (never an empty condition) and the operator is told where the person went; a
// department clicked is listed again, with what changed elsewhere, on each return to the tab, and a
// person added to it shows there; a list that cannot be read says why.
TEST_P(PersonnelPageOnDatabaseTest, ThePersonnelTabListsWhatWasAskedForOnEachReturn)
{
    exec("INSERT INTO Userinfo (Userid, UserCode, Name, Deptid) VALUES ('1', '1', 'Ann', 1)");
    // Marking the trees dirty and then switching away from and back to the personnel tab is the
    // return this test exercises.
    core::MainState.DeptTreesDirty = true;
    window->ribbon().setCurrentTab(0);
    window->ribbon().setCurrentTab(1);
    QTreeView *tree = window->personnelArea().departments;
    // On the first visit no department is current or selected, so nothing is listed.
    EXPECT_FALSE(tree->currentIndex().isValid()) << "no department drawn as chosen";
    EXPECT_FALSE(tree->selectionModel()->hasSelection());
    EXPECT_EQ(listed(), QStringList{});

    ui.setNextAnswer(false); // Msg100: no further person
    whenEditorOpens([](TFrmEditUser &form) {
        form.L_bh->setText(QStringLiteral("7"));
        form.L_xm->setText(QStringLiteral("Bob"));
        form.S_OK->click();
    });
    window->command(cmd::S_AddU)->trigger();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Userid = '7'"), 1);
    // With no list showing, the save tells the operator his id, his name and the department he was
    // saved in.
    EXPECT_EQ(
        ui.infoMessages(),
        QStringList{QStringLiteral("人员 7 Bob 已保存到部门“总公司”：在左边的部门树中单击该部门即可在列表中看到。")});
    // Adding a person must not start a listing when no department was clicked.
    EXPECT_EQ(listed(), QStringList{});

    // Clicking the root lists Ann and the new person 7.
    emit tree->clicked(tree->model()->index(0, 0));
    EXPECT_EQ(listed(), QStringList({"1", "7"}));
    ui.setNextAnswer(false);
    whenEditorOpens([](TFrmEditUser &form) {
        form.L_bh->setText(QStringLiteral("8"));
        form.L_xm->setText(QStringLiteral("Cid"));
        form.S_OK->click();
    });
    window->command(cmd::S_AddU)->trigger();
    // Person 8 appears in the list shown, so no further message is added, and the info count stays
    // 1.
    EXPECT_EQ(listed(), QStringList({"1", "7", "8"}));
    EXPECT_EQ(ui.infos().size(), 1U) << "the list shows him: nothing more to say";
    // The name is changed directly in the database, outside the page.
    exec("UPDATE Userinfo SET Name = 'Anna' WHERE Userid = '1'");
    window->ribbon().setCurrentTab(0);
    window->ribbon().setCurrentTab(1);
    ASSERT_EQ(listed(), QStringList({"1", "7", "8"}));
    // The list is read again on each return to the tab, so the outside change shows.
    EXPECT_EQ(page->model().person(0).Name, "Anna") << "read again on return";

    // Renaming a column the list reads makes the read fail; the info message must start with the
    // list-read failure prefix and then give the cause.
    exec("ALTER TABLE Userinfo RENAME COLUMN admingroupid TO agid");
    window->ribbon().setCurrentTab(0);
    window->ribbon().setCurrentTab(1);
    ASSERT_FALSE(ui.infos().empty());
    EXPECT_TRUE(ui.infos().back().message.startsWith(QStringLiteral("读取人员列表失败："))) << ui.infos().back().message.toStdString();
    // The column is renamed back so the schema is whole again for anything that runs after this
    // test.
    exec("ALTER TABLE Userinfo RENAME COLUMN agid TO admingroupid");
}

// Two workstations save the same number at once: the other's row lands between the editor's check
// and its insert (here through a trigger on the duty list, which the save writes in between). The
// editor says the number is in use, known by the database's error code, not by its wording.
TEST_P(PersonnelPageOnDatabaseTest, ANumberStoredBehindTheEditorsBackIsSaidToBeInUse)
{
    // PostgreSQL needs a plpgsql trigger function, while SQLite takes the insert in the trigger
    // body. On both, inserting into DefineField stores person 8 as Other first.
    if (GetParam() == testsupport::Backend::Postgres) {
        exec("CREATE FUNCTION other_workstation() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('8', 'Other', 1); RETURN NEW; END $$");
        exec(
            "CREATE TRIGGER other_workstation AFTER INSERT ON DefineField FOR EACH ROW EXECUTE FUNCTION other_workstation()");
    } else {
        exec("CREATE TRIGGER other_workstation AFTER INSERT ON DefineField BEGIN "
             "INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('8', 'Other', 1); END");
    }
    window->ribbon().setCurrentTab(1);
    bool stillOpen = false;
    whenEditorOpens([&stillOpen](TFrmEditUser &form) {
        form.L_bh->setText(QStringLiteral("8"));
        form.L_xm->setText(QStringLiteral("Cat"));
        // A new duty makes the save write to DefineField, which fires the trigger between the
        // editor's duplicate check and its own insert of person 8.
        form.V_CustomField->item(1, 1)->setText(QStringLiteral("Clerk")); // a new duty
        form.S_OK->click();
        // The visibility is read before reject(), so it records whether the editor stayed open
        // after the refused save.
        stillOpen = form.isVisible();
        form.reject();
    });
    window->command(cmd::S_AddU)->trigger();
    EXPECT_TRUE(stillOpen) << "the editor stays for another number";
    EXPECT_EQ(ui.infoMessages(), QStringList{QStringLiteral("输入的人员编号已经存在，请重新输入！")});
    // Only the row inserted by the trigger exists; the editor's own insert left nothing behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Userid = '8' AND Name = 'Other'"), 1);
}

// A person saved while no list shows him is named in the box by his id and his name, in each
// language.
TEST_P(PersonnelPageOnDatabaseTest, APersonSavedOutOfTheListsSightIsNamedByIdAndName)
{
    struct Case {
        const char *language, *userid, *name, *told;
    };
    const Case cases[] = {
        {"Chinese", "7", "Bob Ray",
         "人员 7 Bob Ray 已保存到部门“总公司”：在左边的部门树中单击该部门即可在列表中看到。"},
        {"English", "8", "Cid",
         "8 Cid was saved in the department \"Head office\": click that department in the tree "
         "on the left to see him in the list."},
    };
    // Opening the tab without clicking a department leaves no list, so each save is reported in a
    // message.
    window->ribbon().setCurrentTab(1); // no department clicked: no list
    for (const Case &c : cases) {
        chooseLanguage(QString::fromLatin1(c.language));
        // Only messages added during this case are compared, through mid(toldBefore).
        const qsizetype toldBefore = ui.infoMessages().size();
        ui.setNextAnswer(false); // Msg100: no further person
        whenEditorOpens([&c](TFrmEditUser &form) {
            form.L_bh->setText(QString::fromLatin1(c.userid));
            form.L_xm->setText(QString::fromUtf8(c.name));
            form.S_OK->click();
        });
        window->command(cmd::S_AddU)->trigger();
        EXPECT_EQ(ui.infoMessages().mid(toldBefore), QStringList{QString::fromUtf8(c.told)}) << c.userid;
    }
}

// Only the root department shows as the language's root name: a department below it that happens
// to be called "Head office" or "总公司" shows as stored, in the tree, in the editor's department
// combo and in the line that tells where a person was saved, in each language.
TEST_P(PersonnelPageOnDatabaseTest, OnlyTheRootDepartmentShowsAsTheLanguagesRootName)
{
    // Two departments under the root carry the two languages' root names as their stored names.
    exec("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, 'Head office', 1)");
    exec("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (3, '总公司', 1)");
    // The operator is given access to all three departments so that both appear in the tree.
    core::LoginUser.DeptList = QStringLiteral("0,1,2,3");
    ASSERT_TRUE(core::OperatorStore(core::DM->ADOConnection1()).setOperatorDepts(core::LoginUser.OPid, {1, 2, 3}));
    window->ribbon().setCurrentTab(1); // no department clicked: no list
    struct Case {
        const char *language, *root, *userid, *told;
        int savedIn;
    };
    const Case cases[] = {
        {"English", "Head office", "8",
         "8 Ann was saved in the department \"总公司\": click that department in the tree on the left to see him in "
         "the list.",
         3},
        {"Chinese", "总公司", "9", "人员 9 Ann 已保存到部门“Head office”：在左边的部门树中单击该部门即可在列表中看到。",
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        chooseLanguage(QString::fromLatin1(c.language));
        core::MainState.DeptTreesDirty = true;
        core::runHook(core::startupHooks().refreshDeptTrees);
        QTreeView *tree = window->personnelArea().departments;
        const QModelIndex root = tree->model()->index(0, 0);
        EXPECT_EQ(root.data().toString(), QString::fromUtf8(c.root));
        // The children are keyed by their department id from DeptIdRole, so the checks do not
        // depend on the children's order.
        QHash<int, QModelIndex> below;
        for (int r = 0; r < tree->model()->rowCount(root); ++r) {
            const QModelIndex node = tree->model()->index(r, 0, root);
            below.insert(node.data(DeptTreeModel::DeptIdRole).toInt(), node);
        }
        ASSERT_TRUE(below.contains(2) && below.contains(3));
        // Below the root, each name shows exactly as stored, in whichever language is current.
        EXPECT_EQ(below[2].data().toString(), QStringLiteral("Head office"));
        EXPECT_EQ(below[3].data().toString(), QStringLiteral("总公司"));

        // Making the department current is expected to preselect it in the new person's department
        // combo.
        tree->setCurrentIndex(below[c.savedIn]);
        const qsizetype toldBefore = ui.infoMessages().size();
        ui.setNextAnswer(false); // Msg100: no further person
        whenEditorOpens([&c](TFrmEditUser &form) {
            EXPECT_EQ(form.U_Dept->currentText(),
                      c.savedIn == 2 ? QStringLiteral("Head office") : QStringLiteral("总公司"));
            form.L_bh->setText(QString::fromLatin1(c.userid));
            form.L_xm->setText(QStringLiteral("Ann"));
            form.S_OK->click();
        });
        window->command(cmd::S_AddU)->trigger();
        // The message names the stored department name, even when that name is the other
        // language's root name.
        EXPECT_EQ(ui.infoMessages().mid(toldBefore), QStringList{QString::fromUtf8(c.told)});
    }
}

// Each TEST_P runs once on SQLite and once on PostgreSQL, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Databases, PersonnelPageOnDatabaseTest,
                         ::testing::Values(testsupport::Backend::Sqlite, testsupport::Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
