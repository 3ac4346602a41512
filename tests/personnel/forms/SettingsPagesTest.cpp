// The system tab's settings pages in the real main window: the parameter page applied into
// Att.ini (a changed port moves the terminal server for a client-mode terminal), the custom fields,
// and a department added and deleted.

#include "personnel/forms/SettingsPages.h"
#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/settings/SettingsNotSaved.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/AttParamsPage.h"
#include "personnel/forms/DepartmentsPage.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/ReferencePages.h"
#include "personnel/forms/SystemParamsPage.h"
#include "personnel/params/AttParamLoaders.h"
#include "personnel/params/AttParams.h"
#include "support/QtPrinters.h"
#include "support/forms/ChooseLanguage.h"
#include "support/forms/MainWindowTest.h"
#include "terminals/forms/TerminalRealTime.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/params/StatusList.h"
#include "terminals/worker/TerminalJobRunner.h"
#include "terminals/worker/TerminalWorker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace personnel;

// Listening on port 0 lets the system assign an unused local port. The number is returned after
// the probe is destroyed at the end of scope, so the code under test can bind it.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Fixture on the real main window. The base builds the window and the ui recorder, then a
// real-time terminal view is built from the window and the terminal members below. The settings
// pages are installed so their commands open pages held in pages.
class SettingsPagesTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        // The window only exists after the base SetUp, and the real-time view and the pages are
        // both built on it.
        MainWindowTest::SetUp();
        realTime = std::make_unique<terminals::TerminalRealTime>(*window, list, worker, runner);
        pages = InstallSettingsPages(*window);
        ASSERT_NO_FATAL_FAILURE(startUp());
        ASSERT_TRUE(core::OperatorStore(core::DM->ADOConnection1()).setOperatorDepts(core::LoginUser.OPid, {1}));
        ASSERT_TRUE(LoadBasePara()); // as the start-up does
        window->show();
        // Every test starts with the window shown on the same ribbon tab.
        window->ribbon().setCurrentTab(0);
    }
    void TearDown() override
    {
        // The server is stopped and the view destroyed while the worker still runs. The worker
        // then gets up to 3000 ms to shut down, and only after that does the base tear the window
        // down.
        realTime->server().stop();
        realTime.reset();
        worker.shutdown(3000);
        MainWindowTest::TearDown();
    }

    // An ASSERT inside a void helper only leaves the helper, so a failed statement is reported
    // with its SQL and driver error while the test body carries on.
    void exec(const QString &sql)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    // Returns the first column of the first row, which need not be a COUNT. On a failed query the
    // failure is recorded and the invalid value reads as 0.
    int count(const QString &sql)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        EXPECT_TRUE(q.exec(sql) && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toInt();
    }
    void chooseLanguage(const QString &language) { testsupport::chooseLanguage(*window, language); }
    // Opens Att.ini afresh on each call, so it reads what reached the file. An empty string means
    // the key was never written.
    QString comm(const char *key) { return core::openAttIni()->readString(QStringLiteral("CommSetting"), QLatin1String(key)); }

    terminals::MachineListModel list;
    terminals::TerminalWorker worker;
    // runner is declared after worker because it is constructed from it, and members initialise in
    // declaration order.
    terminals::TerminalJobRunner runner{worker};
    // Held by pointer so SetUp can build it once the window exists and TearDown can destroy it
    // before the worker shuts down.
    std::unique_ptr<terminals::TerminalRealTime> realTime;
    SettingsPages pages;
};

TEST_F(SettingsPagesTest, TheParameterPageAppliesIntoAttIniAndMovesTheServer)
{
    // A terminal row, plus a NETPort chosen just before the start-up hook, leaves the real-time
    // server listening, which is checked before the page is touched.
    exec("INSERT INTO FingerClient (ClientNumber, Clientid, ClientName, LinkMode) VALUES (1, '1', 'Gate', 4)");
    core::BaseSet.NETPort = freePort();
    core::runHook(core::startupHooks().startServerIfNeeded);
    ASSERT_TRUE(realTime->server().isActive());

    window->command(cmd::S_SystemPara)->trigger();
    EXPECT_EQ(window->currentPage(core::PageSlot::Settings), settingsPage::SystemParams);
    TSystemParamsPage &page = *pages.systemParams;
    // On opening, the page shows the port currently held in BaseSet.
    EXPECT_EQ(page.C_Port->text(), QString::number(core::BaseSet.NETPort));
    EXPECT_EQ(page.C_485Delay->currentText(), "250");

    // A port out of range: a message and nothing written.
    page.C_ComDelay->setCurrentIndex(4);
    // 99999 is above the 65535 TCP port limit, so Apply is refused before any key is written. That
    // is why the delay chosen above is not yet in Att.ini.
    page.C_Port->setText(QStringLiteral("99999"));
    page.Button1->click();
    EXPECT_EQ(ui.infoMessages(), QStringList{"输入的数据有误，请重新输入！"});
    EXPECT_EQ(comm("COM_RespTimeout"), "");

    const quint16 newPort = freePort();
    page.C_Port->setText(QString::number(newPort));
    // With the face-port field left empty, the apply still succeeds and FaceNETPort is expected to
    // read 33302. The delay index 4 chosen earlier is stored as "5".
    page.edt12->clear();
    page.Button1->click();
    EXPECT_EQ(ui.infoMessages().last(), "设置成功！");
    EXPECT_EQ(comm("COM_RespTimeout"), "5");
    EXPECT_EQ(comm("NETPort"), QString::number(newPort));
    EXPECT_EQ(comm("FaceNETPort"), "33302");
    // The server must have restarted on the new port, shown both by its state and by a socket
    // connecting to it.
    EXPECT_TRUE(realTime->server().isActive());
    EXPECT_EQ(realTime->server().port(), newPort);
    QTcpSocket terminal;
    terminal.connectToHost(QHostAddress::LocalHost, newPort);
    EXPECT_TRUE(terminal.waitForConnected(5000)) << terminal.errorString().toStdString();

    // Download times and export.
    page.E_Alarm1->setText(QStringLiteral("0730"));
    // Alarm texts are typed as four digits and stored as HH:MM, as "0730" becomes "07:30". The
    // untouched second alarm stays empty.
    page.E_Alarm3->setText(QStringLiteral("1805"));
    page.CB_AutoExport->setChecked(true);
    // Auto export with an empty path refuses the whole save, so not even the first download time
    // is written.
    page.E_Path->clear();
    page.Button2->click();
    EXPECT_EQ(ui.infoMessages().last(), "尚未选择导出路径！");
    EXPECT_EQ(comm("DownloadTime1"), "");
    page.CB_AutoExport->setChecked(false);
    page.Button2->click();
    EXPECT_EQ(comm("DownloadTime1"), "07:30");
    EXPECT_EQ(comm("DownloadTime2"), "");
    EXPECT_EQ(comm("DownloadTime3"), "18:05");
    // DownloadTime is zero-based, so index 2 is the third alarm, which is updated in memory as
    // well as in the file.
    EXPECT_EQ(core::BaseSet.DownloadTime[2], "18:05");
    // Each successful apply is expected to leave an operation log row, so there are at least the
    // two from the saves above.
    EXPECT_GE(count("SELECT COUNT(*) FROM OPLog"), 2);
}

TEST_F(SettingsPagesTest, ASettingsFileThatCannotBeWrittenIsSaidOnEveryWriterOfThePage)
{
    window->command(cmd::S_SystemPara)->trigger();
    TSystemParamsPage &page = *pages.systemParams;
    // A directory in the file's place: no writer can replace it, whoever runs the test.
    const QString file = core::attIniPath();
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkdir(file));
    // Each entry pairs a trace label with the press of one writer, so a failure names the writer
    // that broke.
    const struct {
        const char *name;
        std::function<void()> press;
    } writers[] = {
        {"communication", [&] { page.Button1->click(); }},
        {"download and export", [&] { page.Button2->click(); }},
        {"back up at exit", [&] { page.C_BackupDB->click(); }},
        {"close to the tray", [&] { page.chk1->click(); }},
    };
    for (const auto &writer : writers) {
        SCOPED_TRACE(writer.name);
        // Comparing sizes checks that each press adds exactly one message, not one per key that
        // failed to save.
        const auto before = ui.infos().size();
        writer.press();
        ASSERT_EQ(ui.infos().size(), before + 1);
        EXPECT_EQ(ui.infos().back().message, core::SettingsNotSavedText(file));
        EXPECT_TRUE(ui.infos().back().message.contains(file));
        EXPECT_EQ(ui.infos().back().icon, 2);
    }
    EXPECT_FALSE(ui.infoMessages().contains(QStringLiteral("设置成功！")));
}

TEST_F(SettingsPagesTest, CustomFieldsAreAddedRefusedAndDeleted)
{
    window->command(cmd::S_SystemPara)->trigger();
    TSystemParamsPage &page = *pages.systemParams;
    // Of the four tries, the first Locker is added and the repeat is refused as a duplicate. "a,b"
    // is refused because commas separate the stored fields, and Badge is added, leaving
    // "Locker,Badge," with its trailing comma.
    for (const char *name : {"Locker", "Locker", "a,b", "Badge"}) {
        page.E_NewField->setText(QString::fromUtf8(name));
        page.S_AddField->click();
    }
    EXPECT_EQ(ui.infoMessages(), (QStringList{"输入的字段已经存在，请重新输入！", "输入的字段中不能含有“,”"}));
    EXPECT_EQ(BasePar.CustomField, "Locker,Badge,");
    page.S_DelField->click(); // nothing selected: no question
    page.L_CustomField->setCurrentRow(0);
    // The queued yes answers the confirmation for deleting row 0, Locker. The result is checked
    // both in memory and in the BasePara table.
    ui.setNextAnswer(true);
    page.S_DelField->click();
    EXPECT_EQ(BasePar.CustomField, "Badge,");
    QSqlQuery q(core::DM->ADOConnection1());
    ASSERT_TRUE(q.exec("SELECT CustomField FROM BasePara") && q.next());
    EXPECT_EQ(q.value(0).toString(), "Badge,");
}

TEST_F(SettingsPagesTest, ADepartmentIsAddedAndDeleted)
{
    window->command(cmd::S_Dept)->trigger();
    EXPECT_EQ(window->currentPage(core::PageSlot::Settings), settingsPage::Departments);
    TDepartmentsPage &page = *pages.departments;
    // Row 0 at the top level is the company. It accepts new children, but Delete stays disabled
    // while it is selected.
    const QModelIndex company = page.tree().index(0, 0);
    ASSERT_TRUE(company.isValid());
    EXPECT_TRUE(page.U_Add->isEnabled());
    EXPECT_FALSE(page.U_Del->isEnabled());

    page.U_Add->click();
    EXPECT_TRUE(page.btn20->isEnabled());
    page.E_NewDept->setText(QStringLiteral("Sales"));
    // Saving adds the Dept row, links it to the logged-in operator through OpDept, marks the
    // department trees dirty and shows the new department under the company.
    page.btn20->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Dept WHERE DeptName = 'Sales'"), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OpDept WHERE OPid = %1 AND Deptid = "
                                   "(SELECT Deptid FROM Dept WHERE DeptName = 'Sales')").arg(core::LoginUser.OPid)), 1);
    EXPECT_TRUE(core::MainState.DeptTreesDirty);
    ASSERT_EQ(page.tree().rowCount(company), 1);
    const QModelIndex sales = page.tree().index(0, 0, company);
    EXPECT_EQ(page.tree().state(sales), 2);

    // The same name in other letters is refused and the editor stays open.
    page.U_Add->click();
    // Only the letter case differs from "Sales", so the duplicate check ignores case.
    page.E_NewDept->setText(QStringLiteral("SALES"));
    page.btn20->click();
    EXPECT_EQ(ui.infoMessages().last(), "输入的部门名称与已有部门重复！");
    EXPECT_TRUE(page.btn20->isEnabled());
    page.btn21->click();
    EXPECT_FALSE(page.U_Del->isEnabled()) << "the company stays undeletable after Cancel";

    // Ann is placed in Sales so the delete has a user to move.
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('3', 'Ann', (SELECT Deptid FROM Dept WHERE DeptName = 'Sales'))");
    // Cleared so the assertion after the delete proves that the delete itself marks the trees
    // dirty.
    core::MainState.DeptTreesDirty = false;
    page.cxTreeView3->setCurrentIndex(sales);
    EXPECT_TRUE(page.U_Del->isEnabled());
    ui.setNextAnswer(true);
    page.U_Del->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Dept WHERE DeptName = 'Sales'"), 0);
    // count returns the first column, here Ann's Deptid itself. A result of 1 means she was moved
    // to department 1 instead of being deleted along with Sales.
    EXPECT_EQ(count("SELECT Deptid FROM Userinfo WHERE Userid = '3'"), 1);
    EXPECT_EQ(page.tree().rowCount(company), 0);
    EXPECT_TRUE(core::MainState.DeptTreesDirty);
}

TEST_F(SettingsPagesTest, TheAttendanceRulesRefuseAWrongRateAndStoreTheItemsOneByOne)
{
    window->command(cmd::S_AttPara)->trigger();
    EXPECT_EQ(window->currentPage(core::PageSlot::Settings), settingsPage::AttendanceParams);
    TAttParamsPage &page = *pages.attParams;
    EXPECT_TRUE(page.CheckBox6->isChecked()); // Saturday and Sunday by default
    EXPECT_EQ(page.T_gzr->text(), "1.00");

    // An empty rest-day rate is invalid, so nothing is applied and Workdaylong keeps its old
    // value.
    page.T_xxr->clear();
    page.T_daylong->setValue(450);
    page.Button3->click();
    EXPECT_EQ(ui.infoMessages().last(), "输入的数据有误，请重新输入！");
    EXPECT_NE(BasePar.Workdaylong, 450);

    // A rate of 0 is accepted but replaced by 1, shown as "1.00" and stored in HOvertime as 1.0.
    // With CheckBox1 also checked, RestDays is expected to be 97 both in memory and in BasePara.
    page.T_xxr->setText(QStringLiteral("0"));
    page.CheckBox1->setChecked(true);
    page.Button3->click();
    EXPECT_EQ(ui.infoMessages().last(), "设置成功！");
    EXPECT_EQ(page.T_xxr->text(), "1.00");
    EXPECT_EQ(BasePar.Workdaylong, 450);
    EXPECT_EQ(double(BasePar.HOvertime), 1.0);
    EXPECT_EQ(BasePar.RestDays, 97);
    EXPECT_EQ(count("SELECT RestDays FROM BasePara"), 97);

    // Choosing another item stores the shown one first.
    page.T_count->setText(QStringLiteral("0"));
    // These edits belong to item 0, and T_xmClick stores them before it loads row 3. A count of 0
    // ends up as a MinUnit of 1.0 and T_sr2 as SRControl 1, in StatRules and in the Statitems row
    // keyed Normal.
    page.T_sr2->setChecked(true);
    page.T_zf->setText(QStringLiteral("N"));
    page.T_xm->setCurrentRow(3);
    // The handler is called directly after the row change, standing in for a click on the list.
    page.T_xmClick();
    EXPECT_EQ(page.CurItemIndex, 3);
    EXPECT_EQ(StatRules[0].SRControl, 1);
    EXPECT_EQ(double(StatRules[0].MinUnit), 1.0);
    EXPECT_EQ(count("SELECT SRControl FROM Statitems WHERE Itemname = 'Normal'"), 1);
}

TEST_F(SettingsPagesTest, TheStatisticItemsShowTheirNamesInTheLanguageAndKeepTheirStoredKeys)
{
    window->command(cmd::S_AttPara)->trigger();
    TAttParamsPage &page = *pages.attParams;
    EXPECT_EQ(page.T_xm->item(3)->text(), QStringLiteral("公出"));

    // Switching the language relabels the open list in place.
    chooseLanguage(QStringLiteral("English"));
    QStringList names;
    for (int i = 0; i < page.T_xm->count(); ++i)
        names << page.T_xm->item(i)->text();
    EXPECT_EQ(names, QStringList({"Normal", "Late", "Early", "Business trip", "Leave", "Absent", "Out", "Overtime", "Free overtime"}));

    // The rule stored under the item's key, whatever it is shown as.
    page.T_xm->setCurrentRow(3);
    // The rule is saved under the item's stored key BLeave while row 3 shows "Business trip".
    // Reopening the page keeps the English text, and switching back to Chinese relabels row 8.
    page.T_xmClick();
    page.T_zf->setText(QStringLiteral("B"));
    page.Button4->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Statitems WHERE Itemname = 'BLeave' AND Showas = 'B'"), 1);
    window->command(cmd::S_AttPara)->trigger();
    EXPECT_EQ(page.T_xm->item(3)->text(), QStringLiteral("Business trip"));
    chooseLanguage(QStringLiteral("Chinese"));
    EXPECT_EQ(page.T_xm->item(8)->text(), QStringLiteral("自由加班"));
}

TEST_F(SettingsPagesTest, TheReferencePagesSaveAndRefuseWithAMessage)
{
    window->command(cmd::S_Status)->trigger();
    EXPECT_EQ(window->currentPage(core::PageSlot::Settings), settingsPage::Statuses);
    TStatusPage &statuses = *pages.statuses;
    EXPECT_FALSE(statuses.Button8->isEnabled()); // no batch operation for status names yet
    ASSERT_GE(statuses.cxGrid8->rowCount(), 3);
    // Editing a cell writes the status row at once. StatusList is only refreshed when the grid is
    // left, which cxGrid8Exit does here.
    statuses.cxGrid8->item(2, 2)->setText(QStringLiteral("Lunch"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Status WHERE Statusid = 2 AND StatusText = 'Lunch'"), 1);
    statuses.cxGrid8Exit();
    EXPECT_EQ(terminals::StatusList[2].StatusText, "Lunch");

    window->command(cmd::S_LeaveClass)->trigger();
    TLeaveClassPage &leave = *pages.leaveClasses;
    // The name of a statistic item is refused as a leave class name.
    leave.L_Name->setText(QStringLiteral("公出"));
    leave.L_AddClick();
    EXPECT_EQ(ui.infoMessages().last(), "保存失败，请检查假类名称！");
    leave.L_Name->setText(QStringLiteral("Sick"));
    leave.setColor(Qt::red);
    // "1..5" does not parse as a number, so the rounding step is refused, while "0.5" passes.
    leave.rounding.step->setText(QStringLiteral("1..5"));
    leave.L_AddClick();
    EXPECT_EQ(ui.infoMessages().last(), "输入的数据有误，请重新输入！");
    leave.rounding.step->setText(QStringLiteral("0.5"));
    leave.L_AddClick();
    // Red is expected to be stored as 0xFF in ViewColor, and the new class appears as the grid's
    // single row.
    EXPECT_EQ(count("SELECT ViewColor FROM LeaveClass WHERE Classname = 'Sick'"), 0xFF);
    ASSERT_EQ(leave.cxGridDBTableView6->rowCount(), 1);

    window->command(cmd::S_WorkCode)->trigger();
    TWorkCodePage &work = *pages.workCodes;
    work.W_ID->setText(QStringLiteral("7"));
    work.W_Name->setText(QStringLiteral("Welding"));
    work.W_AddClick();
    // The second add repeats id 7. The refusal comes from the database, and its text follows the
    // failure prefix while the table keeps one row.
    work.W_AddClick(); // the same id again: the database's refusal is shown
    EXPECT_TRUE(ui.infoMessages().last().startsWith("保存失败！"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM WorkCode"), 1);

    window->command(cmd::S_Holiday)->trigger();
    THolidayPage &holidays = *pages.holidays;
    holidays.H_Name->setText(QStringLiteral("New year"));
    // The date is stored as text with a midnight time part, and the grid shows the single holiday.
    holidays.H_Date->setDate(QDate(2027, 1, 1));
    holidays.H_AddClick();
    QSqlQuery q(core::DM->ADOConnection1());
    ASSERT_TRUE(q.exec("SELECT BDate FROM Holiday") && q.next());
    EXPECT_EQ(q.value(0).toString(), "2027-01-01 00:00:00");
    ASSERT_EQ(holidays.cxGridDBTableView8->rowCount(), 1);
}

} // namespace
