// The personnel tab in the real main window: a person added through the editor, found by the
// search, marked as leaving and deleted; the tree's departments; the editor's Cancel; the
// terminal-side delete offered with its rights snapshot.

#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/FrmEditUser.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/PersonnelPage.h"
#include "personnel/forms/enrol/FingerEnrolPage.h"
#include "personnel/enrol/ScannerEnroll.h"
#include "personnel/params/AttParams.h"
#include "personnel/people/PersonStore.h"
#include "support/ProgramState.h"
#include "support/QtPrinters.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using namespace personnel;

class PersonnelPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::resetProgramState();
        testsupport::markStartedBefore();
        InstallDeptTrees(window);
        page = InstallPersonnelPage(window, [this](int code, const QStringList &ids, const std::vector<TerminalRight> &rights) {
            batches.push_back({code, ids, rights, core::SureChecked});
        });
        ASSERT_EQ(window.FormCreate(), std::nullopt);
        core::LoginUser.DeptList = QStringLiteral("0,1");
        ASSERT_TRUE(core::OperatorStore(core::DM->ADOConnection1()).setOperatorDepts(core::LoginUser.OPid, {1}));
        window.show();
    }
    void TearDown() override
    {
        core::startupHooks() = core::StartupHooks{};
        BasePar = TBasePar{};
    }

    void exec(const QString &sql)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    int count(const QString &sql)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        EXPECT_TRUE(q.exec(sql) && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toInt();
    }
    QStringList listed()
    {
        QStringList ids;
        for (int r = 0; r < page->model().rowCount(); ++r)
            ids << page->model().person(r).Userid;
        return ids;
    }
    // Runs the work on the editor as soon as the command opened it.
    void whenEditorOpens(std::function<void(TFrmEditUser &)> work)
    {
        QTimer::singleShot(0, [work] {
            auto *form = qobject_cast<TFrmEditUser *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            work(*form);
        });
    }
    void search(const QString &name)
    {
        window.personnelSearch().name->setText(name);
        window.command(cmd::S_SearchU)->trigger();
    }

    struct Batch {
        int code;
        QStringList ids;
        std::vector<TerminalRight> rights;
        int sureChecked = 2; // 1: the batch does not ask again
    };
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedOperatorUi ui;
    core::TDM dm;
    core::TFrmMain window;
    PersonnelPage *page = nullptr;
    std::vector<Batch> batches;
};

TEST_F(PersonnelPageTest, APersonIsAddedFoundMarkedAsLeavingAndDeleted)
{
    window.ribbon().setCurrentTab(1);
    EXPECT_TRUE(window.isRibbonTabCurrent(QStringLiteral("dxRibbon1Tab3")));

    ui.setNextAnswer(false); // Msg100: no further person
    whenEditorOpens([](TFrmEditUser &form) {
        EXPECT_EQ(form.L_bh->text(), "1"); // the first number proposed
        form.L_bh->setText(QStringLiteral("7"));
        form.L_xm->setText(QStringLiteral("O'Neil"));
        form.V_CustomField->item(1, 1)->setText(QStringLiteral("Porter"));
        form.S_OK->click();
    });
    window.command(cmd::S_AddU)->trigger();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Userid = '7' AND UserCode = '7' AND Duty = 'Porter'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineField WHERE Fieldname = 'Field1' AND FieldValue = 'Porter'"), 1);

    search(QStringLiteral("'Ne"));
    ASSERT_EQ(listed(), QStringList{"7"});
    QTableView *grid = window.personnelArea().people;
    EXPECT_FALSE(window.command(cmd::S_ModifyU)->isEnabled());
    grid->selectRow(0);
    EXPECT_TRUE(window.command(cmd::S_ModifyU)->isEnabled());
    EXPECT_TRUE(window.command(cmd::S_Leaving)->isEnabled());

    ui.setNextAnswer(true, false); // without deleting him on the terminals
    window.command(cmd::S_Leaving)->trigger();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Userid = '7' AND Deptid = -1"), 1);
    EXPECT_EQ(listed(), QStringList{}); // without the leaving-staff right he is not among the results

    core::LoginUser.Powers[3] |= 0x100;
    search(QStringLiteral("Neil"));
    ASSERT_EQ(listed(), QStringList{"7"});
    grid->selectRow(0);
    EXPECT_TRUE(batches.empty());
    ui.setNextAnswer(true, true); // and from the terminals
    window.command(cmd::S_DelU)->trigger();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo"), 0);
    EXPECT_EQ(listed(), QStringList{});
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].code, TerminalDeleteCode);
    EXPECT_EQ(batches[0].ids, QStringList{"7"});
}

TEST_F(PersonnelPageTest, TheTreeListsTheDepartmentsOfItsNode)
{
    exec("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, 'Sales', 1)");
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('10', 'A', 1)");
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('9', 'B', 2)");
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('8', 'C', -1)");
    core::MainState.DeptTreesDirty = true;
    core::runHook(core::startupHooks().refreshDeptTrees);
    QTreeView *tree = window.personnelArea().departments;
    const QModelIndex root = tree->model()->index(0, 0);
    page->cxTreeView1Click(root);
    EXPECT_EQ(listed(), QStringList{"10"}); // the operator manages only department 1
    page->cxTreeView1Click(tree->model()->index(0, 0, root));
    EXPECT_EQ(listed(), QStringList{});     // Sales is not his
}

TEST_F(PersonnelPageTest, CancelKeepsTheTemplatesOfAnExistingPersonsNumber)
{
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('5', 'Ann', 1)");
    exec("INSERT INTO UserFinger (Userid, Fingerid) VALUES ('5', 0)");
    exec("INSERT INTO UserFinger (Userid, Fingerid) VALUES ('6', 0)");
    for (const QString id : {"5", "6"}) {
        TFrmEditUser form(&window, core::DM->ADOConnection1(), 0, QString(), 1);
        form.L_bh->setText(id);
        form.S_ExitClick();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM UserFinger WHERE Userid = '5'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM UserFinger WHERE Userid = '6'"), 0);
}

TEST_F(PersonnelPageTest, LeavingAnEditChecksItsValue)
{
    exec("INSERT INTO Userinfo (Userid, UserCode, Name, Deptid, Cardnum) VALUES ('5', 'E5', 'Ann', 1, '77')");
    TFrmEditUser form(&window, core::DM->ADOConnection1(), 0, QString(), 1);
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
        const size_t before = ui.infos().size();
        c.edit->setText(c.text);
        emit c.edit->editingFinished();
        if (c.message.isEmpty())
            EXPECT_EQ(ui.infos().size(), before) << c.text.toStdString();
        else
            EXPECT_EQ(ui.infoMessages().value(int(before)), c.message) << c.text.toStdString();
    }
    // An existing person's own number is no duplicate.
    TFrmEditUser existing(&window, core::DM->ADOConnection1(), 1, "5", 1);
    const size_t before = ui.infos().size();
    emit existing.L_bh->editingFinished();
    emit existing.L_kh->editingFinished();
    emit existing.L_rybh->editingFinished();
    EXPECT_EQ(ui.infos().size(), before);
}

TEST_F(PersonnelPageTest, AFailedSaveNamesItsCauseAndACommaIsRefused)
{
    exec("INSERT INTO Userinfo (Userid, Name, Deptid, Cardnum) VALUES ('5', 'Ann', 1, '77')");
    BasePar.CustomField = QStringLiteral("Shoe size,");
    TFrmEditUser form(&window, core::DM->ADOConnection1(), 0, QString(), 1);
    form.show();
    form.L_bh->setText("6");
    form.L_xm->setText("Bob");
    form.L_kh->setText("77");
    form.S_OKClick();
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos().back().message, "输入的卡号已经存在，请重新输入！");
    form.L_kh->clear();
    form.V_CustomField->item(3, 1)->setText("1990-13-45");
    form.S_OKClick();
    EXPECT_TRUE(ui.infos().back().message.contains("1990-13-45"));
    form.V_CustomField->item(3, 1)->setText("1990-12-30");
    ASSERT_EQ(form.V_CustomField->rowCount(), 7);
    EXPECT_EQ(form.V_CustomField->item(6, 0)->text(), "Shoe size");
    form.V_CustomField->item(6, 1)->setText("42,5");
    form.S_OKClick();
    EXPECT_EQ(ui.infos().back().message, "自定义字段的值不能包含逗号！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo"), 1);

    form.V_CustomField->item(6, 1)->setText(" 42 ");
    ui.setNextAnswer(false); // no further person
    form.S_OKClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Userid = '6' AND Birthday = '1990-12-30 00:00:00' "
                    "AND EmployDate IS NULL AND Cardnum = ''"),
              1);
    EXPECT_EQ(PersonStore(core::DM->ADOConnection1()).load("6")->OtherInfo, "42,");
}

TEST_F(PersonnelPageTest, TheGridsDoubleClickAsksForTheModifyRight)
{
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('5', 'Ann', 1)");
    window.personnelSearch().name->clear();
    window.command(cmd::S_SearchU)->trigger();
    QTableView *grid = window.personnelArea().people;
    ASSERT_EQ(listed(), QStringList{"5"});
    grid->selectRow(0);
    core::setRightsCheck([](const QString &item) { return item != cmd::S_ModifyU; });
    emit grid->doubleClicked(grid->model()->index(0, 0));
    core::setRightsCheck(nullptr);
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos().back().message, core::GetLangText("Resource", "Information14", QString()));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // no editor opened
}

TEST_F(PersonnelPageTest, TenFingersFollowTheButtonAndAreRemembered)
{
    QTableView *grid = window.personnelArea().people;
    const int third = PeopleTableModel::columnOf("cxGrid2DBTableView1Column19");
    EXPECT_FALSE(grid->isColumnHidden(third));
    page->S_TenFingerClick(false);
    EXPECT_TRUE(grid->isColumnHidden(third));
    EXPECT_FALSE(grid->isColumnHidden(PeopleTableModel::columnOf("cxGrid2DBTableView1Column18")));
    EXPECT_FALSE(window.attIni().readBool("FormSetting", "ViewTenFinger", true));
}

TEST_F(PersonnelPageTest, NewTemplatesOfAnExistingPersonAreOfferedForUpload)
{
    exec("INSERT INTO Userinfo (Userid, UserCode, Name, Deptid) VALUES ('8', '8', 'Finn', 1)");
    search(QStringLiteral("Finn"));
    ASSERT_EQ(listed(), QStringList{"8"});
    const auto save = [this](bool newFinger) {
        window.personnelArea().people->selectRow(0);
        whenEditorOpens([newFinger](TFrmEditUser &form) {
            if (newFinger) {
                SharedEnrolmentBuffers().finger1[0] = QByteArray(256, 'a');
                SharedEnrolmentBuffers().finger1[1] = QByteArray(256, 'b');
                form.fingerPage->Finger1Enrolled = true;
                form.fingerPage->TemplatesChanged = true;
            }
            form.S_OK->click();
        });
        window.command(cmd::S_ModifyU)->trigger();
    };

    save(false);
    EXPECT_TRUE(ui.questions().empty()) << "nothing new to send";

    ui.setNextAnswer(false);
    save(true);
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].message, QStringLiteral("上传指纹"));
    EXPECT_TRUE(batches.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM UserFinger WHERE Userid = '8' AND Fingerid = 0"), 1) << "saved all the same";

    ui.setNextAnswer(true);
    save(true);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].code, 4);
    EXPECT_EQ(batches[0].ids, QStringList{"8"});
    EXPECT_EQ(batches[0].sureChecked, 1) << "asked already";
    EXPECT_EQ(core::SureChecked, 2);
    SharedEnrolmentBuffers() = {};
}

} // namespace
