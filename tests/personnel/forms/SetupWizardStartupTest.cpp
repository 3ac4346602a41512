// The first start of the program in a fresh folder: the start-up runs the real setup wizard
// (company, database, a department, two people from a sheet, the rules, a period, a default
// shift for both, the simulated terminal found on 127.0.0.1), on SQLite and on a new database of the
// PostgreSQL server, then goes on to the login and a main window on the database the wizard chose,
// showing the departments, the people, their shift and the terminal; the second start shows no wizard.

#include "core/database/DataModule.h"
#include "core/database/DbConnection.h"
#include "core/forms/FileChooser.h"
#include "core/forms/FrmMain.h"
#include "core/operators/Login.h"
#include "core/settings/AttIni.h"
#include "core/settings/ConnectionString.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/PersonnelPage.h"
#include "personnel/forms/scheduling/SchedulingPages.h"
#include "personnel/forms/scheduling/StaffSchedulesPage.h"
#include "personnel/forms/wizard/FrmGuid.h"
#include "personnel/forms/wizard/FrmYGset.h"
#include "personnel/forms/wizard/SetupWizard.h"
#include "personnel/wizard/WizardDatabase.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/spreadsheet/XlsxWriter.h"
#include "support/ChildLookup.h"
#include "support/PgTestDatabase.h"
#include "support/ScriptedOperatorUi.h"
#include "support/forms/MainWindowTest.h"
#include "support/simterminal/SimUdpResponder.h"
#include "terminals/forms/TerminalSide.h"
#include "terminals/list/MachineListModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace personnel;
using testsupport::child;

using DatabaseChoice = std::function<void(TFrmGuid &wizard)>;

// The server's fields filled and a new database of that name made on it.
DatabaseChoice newServerDatabase(const QString &name)
{
    return [name](TFrmGuid &wizard) {
        const core::DbConnectionInfo server = testsupport::PgTestDatabase::serverInfo();
        child<QRadioButton>(wizard, "rb2")->click();
        child<QLineEdit>(wizard, "edtDB_2")->setText(server.host);
        child<QLineEdit>(wizard, "edtDB_5")->setText(QString::number(server.port));
        child<QLineEdit>(wizard, "edtDB_3")->setText(server.user);
        child<QLineEdit>(wizard, "edtDB_4")->setText(server.password);
        child<QRadioButton>(wizard, "rb4")->click();
        child<QComboBox>(wizard, "cbb1")->setEditText(name);
        child<QPushButton>(wizard, "btn3", "FrmDataSet")->click();
    };
}

// Drives the wizard from the company to the end; true when it completed.
bool runWizard(const QString &language, const DatabaseChoice &chooseDatabase, testsupport::ScriptedOperatorUi &ui)
{
    TFrmGuid wizard(SetupWizardPages(language));
    wizard.setBeforeStep(PrepareWizardStep);
    wizard.setAnimated(false);
    wizard.show();
    child<QLineEdit>(wizard, "edt3", "FrmGSset")->setText(QStringLiteral("Acme"));
    child<QLineEdit>(wizard, "edt6", "FrmGSset")->setText(QStringLiteral("a@acme.example"));
    child<QLineEdit>(wizard, "edt1", "FrmGSset")->setText(QStringLiteral("Ann"));
    child<QLineEdit>(wizard, "edt9", "FrmGSset")->setText(QStringLiteral("Utopia"));
    child<QPlainTextEdit>(wizard, "mmo1", "FrmGSset")->setPlainText(QStringLiteral("1 Road"));
    wizard.btn1Click(); // to the database: the program's SQLite file is chosen at first
    if (chooseDatabase)
        chooseDatabase(wizard);
    wizard.btn1Click(); // to the departments
    EXPECT_EQ(wizard.currentStep(), 3);
    child<QPushButton>(wizard, "btn1", "FrmBMset")->click();
    child<QLineEdit>(wizard, "edt1", "FrmBMset")->setText(QStringLiteral("Sales"));
    child<QPushButton>(wizard, "btn3", "FrmBMset")->click();
    wizard.btn1Click(); // to the employees
    const QString sheet = platform::appFile("wizard-people.xlsx");
    {
        platform::spreadsheet::XlsxWriter w(sheet);
        w.addSheet(QStringLiteral("Sheet1"));
        w.writeText(0, 1, QStringLiteral("Userid"));
        const QStringList people[] = {{"", "101", "", "Amy", "Sales"}, {"", "102", "", "Bob", "Sales"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < people[r].size(); ++c)
                w.writeText(r + 1, c, people[r][c]);
        EXPECT_TRUE(w.close());
    }
    // NOLINTNEXTLINE(performance-no-automatic-move): a lambda's capture, which is never moved from
    core::setFileChooser([&sheet](const core::FileChoice &) { return sheet; });
    child<QPushButton>(wizard, "img1")->click(); // read on the step's runner
    auto *employees = wizard.findChild<personnel::TFrmYGset *>();
    EXPECT_NE(employees, nullptr);
    EXPECT_TRUE(employees && QTest::qWaitFor([&] { return !employees->isReading(); }, 10000));
    core::setFileChooser(nullptr);
    wizard.btn1Click(); // to the rules
    wizard.btn1Click(); // to the scheduling
    EXPECT_EQ(wizard.currentStep(), 6);
    const char *names[] = {"T_Name4", "T_intime", "T_outtime", "T_in1", "T_in2", "T_out1", "T_Out2", "T_long"};
    const char *values[] = {"Day", "08:00", "17:00", "07:00", "09:00", "16:00", "19:00", "540"};
    for (int i = 0; i < 8; ++i)
        child<QLineEdit>(wizard, names[i], "FrmPBset")->setText(QLatin1String(values[i]));
    child<QPushButton>(wizard, "Time_Add", "FrmPBset")->click();
    // A weekly default shift of the period on Monday to Friday, for everybody.
    auto *tabs = child<QTabWidget>(wizard, "PageControl4");
    tabs->setCurrentIndex(1);
    child<QLineEdit>(wizard, "B_name", "FrmPBset")->setText(QStringLiteral("Std"));
    child<QCheckBox>(wizard, "B_mrbc", "FrmPBset")->setChecked(true);
    auto *days = child<QTableWidget>(wizard, "B_List", "FrmPBset");
    for (int day = 1; day <= 5; ++day)
        days->selectionModel()->select(days->model()->index(day, 1), QItemSelectionModel::Select);
    auto *menu = child<QMenu>(wizard, "pm1");
    emit menu->aboutToShow();
    menu->actions().value(0)->menu()->actions().value(0)->trigger(); // the first period: Day
    child<QPushButton>(wizard, "Shift_Add", "FrmPBset")->click();
    tabs->setCurrentIndex(2);
    child<QCheckBox>(wizard, "chk1")->click();
    auto *shift = child<QComboBox>(wizard, "C_bc");
    shift->setCurrentIndex(shift->findText(QStringLiteral("Std")));
    child<QPushButton>(wizard, "C_Add")->click();
    wizard.btn1Click(); // to the terminals

    // The simulated terminal answers the search on 127.0.0.1 and is added with everybody's right.
    simterminal::SimUdpResponder responder;
    EXPECT_TRUE(responder.bind());
    simterminal::SimUdpTerminal found;
    found.machineNo = 7;
    found.ip = {127, 0, 0, 1};
    responder.addTerminal(found);
    {
        auto ini = core::openAttIni();
        ini->writeString(QStringLiteral("UDP"), QStringLiteral("TargetAddress"), QStringLiteral("127.0.0.1"));
        ini->writeString(QStringLiteral("UDP"), QStringLiteral("TargetPort"), QString::number(responder.port()));
        ini->writeString(QStringLiteral("UDP"), QStringLiteral("BindAddress"), QStringLiteral("127.0.0.1"));
        ini->writeString(QStringLiteral("UDP"), QStringLiteral("ReplyPort"), QStringLiteral("0"));
    }
    child<QPushButton>(wizard, "B_Sel", "FrmSBset")->click();
    auto *list = child<QTreeWidget>(wizard, "ListView");
    for (int i = 0; i < 100 && list->topLevelItemCount() == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    if (list->topLevelItemCount() == 1) {
        list->setCurrentItem(list->topLevelItem(0));
        child<QPushButton>(wizard, "B_Add", "FrmSBset")->click();
        ui.setNextAnswer(true);
        child<QPushButton>(wizard, "btnS_OK")->click();
    }
    wizard.btn1Click(); // done
    return wizard.completed();
}

class SetupWizardStartupTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QFile::remove(platform::appFile("DB/Palvenora.db")); // the wizard makes it
        core::openAttIni()->deleteKey(QStringLiteral("System"), QStringLiteral("firstTime"));
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        CloseWizardDatabase();
    }
    QStringList column(const QString &sql)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // The first start with the wizard, then a second one that must not show it.
    void startTwice(const DatabaseChoice &chooseDatabase, const QString &driver)
    {
        int wizards = 0;
        core::startupHooks().runSetupWizard = [this, &wizards, &chooseDatabase](const QString &language) {
            ++wizards;
            const bool completed = runWizard(language, chooseDatabase, ui);
            CloseWizardDatabase();
            return completed;
        };
        // The login: the administrator gets a password and logs on through the login window's check.
        int logins = 0;
        int wizardsBeforeLogin = 0;
        core::startupHooks().login = [&logins, &wizardsBeforeLogin, &wizards] {
            ++logins;
            wizardsBeforeLogin = wizards;
            core::ProvisionMissingPasswords(core::DM->ADOConnection1(), QStringLiteral("first"));
            return core::TLoginCheck(core::DM->ADOConnection1()).attempt(QStringLiteral("admin"), QStringLiteral("first"))
                   == core::LoginOutcome::LoggedOn;
        };
        {
            InstallDeptTrees(*window);
            PersonnelPage *people = InstallPersonnelPage(*window);
            const SchedulingPages scheduling = InstallSchedulingPages(*window);
            terminals::TerminalSide terminalSide(*window);
            ASSERT_EQ(window->FormCreate(), std::nullopt) << ui.infoMessages().join('\n').toStdString();
            EXPECT_EQ(logins, 1);
            EXPECT_EQ(wizardsBeforeLogin, 1);
            window->show();
            // The main window's department tree shows the wizard's departments; the company lists both people.
            QTreeView *tree = window->personnelArea().departments;
            const QModelIndex company = tree->model()->index(0, 0);
            EXPECT_EQ(company.data().toString(), QStringLiteral("Acme"));
            EXPECT_EQ(tree->model()->index(0, 0, company).data().toString(), QStringLiteral("Sales"));
            people->cxTreeView1Click(company);
            QStringList listed;
            for (int r = 0; r < people->model().rowCount(); ++r)
                listed << people->model().person(r).Name;
            listed.sort();
            EXPECT_EQ(listed, QStringList({"Amy", "Bob"}));
            // The terminal list holds the terminal found; the staff schedules show the shift of both.
            const terminals::MachineListModel &machines = terminalSide.machineList();
            ASSERT_EQ(machines.rowCount(), 1);
            EXPECT_TRUE(machines.item(0).caption().startsWith(QStringLiteral("1["))) << machines.item(0).caption().toStdString();
            EXPECT_EQ(machines.subItem(0, terminals::subitem::IPaddress), QStringLiteral("127.0.0.1"));
            window->command(cmd::S_ClassSet)->trigger();
            QTableWidget *staff = scheduling.staff->cxGridDBTableView11;
            QStringList shifts;
            for (int r = 0; r < staff->rowCount(); ++r)
                shifts << staff->item(r, 1)->text() + QLatin1Char(' ') + staff->item(r, 3)->text();
            EXPECT_EQ(shifts, QStringList({"Amy Std", "Bob Std"}));
            EXPECT_EQ(wizards, 1);
            ASSERT_TRUE(core::MainState.DBConnected);
            EXPECT_EQ(core::DM->ADOConnection1().driverName(), driver);
            EXPECT_EQ(column("select DeptName from Dept order by Deptid"), QStringList({"Acme", "Sales"}));
            EXPECT_EQ(column("select Timename from TimeTable"), QStringList{"Day"});
            EXPECT_EQ(column("select Company from BasePara"), QStringList{"Acme"});
            EXPECT_EQ(column("select Name from Userinfo where ClassFlag = 1 order by Userid"), QStringList({"Amy", "Bob"}));
            EXPECT_EQ(column("select s.Schname from Usershift u join Schedule s on s.Schid = u.Schid order by u.Userid"),
                      QStringList({"Std", "Std"}));
            EXPECT_EQ(column("select count(*) from Schtime"), QStringList{"5"});
            EXPECT_EQ(column("select IPaddress from FingerClient"), QStringList{"127.0.0.1"});
            EXPECT_EQ(column("select count(*) from UserPower"), QStringList{"2"});
        }
        reopen();
        core::startupHooks().runSetupWizard = [&wizards](const QString &) {
            ++wizards;
            return false;
        };
        ASSERT_EQ(window->FormCreate(), std::nullopt);
        EXPECT_EQ(wizards, 1);
        EXPECT_EQ(core::DM->ADOConnection1().driverName(), driver);
        EXPECT_EQ(column("select DeptName from Dept order by Deptid"), QStringList({"Acme", "Sales"}));
    }
};

TEST_F(SetupWizardStartupTest, OnSqliteTheFirstStartRunsTheWizardAndTheSecondDoesNot)
{
    startTwice(nullptr, QStringLiteral("QSQLITE"));
}

TEST_F(SetupWizardStartupTest, OnANewServerDatabaseTheFirstStartRunsTheWizardAndTheSecondDoesNot)
{
    PALVENORA_REQUIRE_POSTGRES();
    testsupport::PgTestDatabase pg; // its random name, with a suffix, names the wizard's database
    ASSERT_TRUE(pg.ok()) << pg.error().toStdString();
    const QString name = pg.name() + QStringLiteral("_wizard");
    startTwice(newServerDatabase(name), QStringLiteral("QPSQL"));
    QSqlDatabase admin = pg.open(QStringLiteral("setup-wizard-drop"));
    QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

// After the first run the stored database is the one opened: a file stored relative to the program
// folder is that folder's own, an absolute one is read as it is, and a file that has gone is a
// failed connection (said; the window without data), never a new empty database in its place.
class StoredDatabaseStartTest : public testsupport::MainWindowTest {
protected:
    // A database of the program at the file, holding one person.
    static void makeDatabase(const QString &file, const QString &name)
    {
        core::DbConnectionInfo info;
        info.database = file;
        ASSERT_TRUE(core::openDatabase(info, QStringLiteral("made")).ok);
        {
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("made")));
            q.prepare(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('1', ?, 1)"));
            q.addBindValue(name);
            EXPECT_TRUE(q.exec());
        }
        core::closeDatabase(QStringLiteral("made"));
    }
};

TEST_F(StoredDatabaseStartTest, TheStoredFileIsOpenedAndOneThatHasGoneIsAFailedConnection)
{
    QTemporaryDir elsewhere;
    ASSERT_NO_FATAL_FAILURE(makeDatabase(platform::appFile(QStringLiteral("DB/Palvenora.db")), QStringLiteral("Ann")));
    ASSERT_NO_FATAL_FAILURE(makeDatabase(elsewhere.filePath(QStringLiteral("Other.db")), QStringLiteral("Bob")));
    const struct {
        const char *name;
        QString file;   // as stored
        QString gone;   // the file that must not appear; empty when the database opens
        QString person; // who the opened database holds
    } cases[] = {
        {"in the program folder", QStringLiteral("DB/Palvenora.db"), {}, QStringLiteral("Ann")},
        {"elsewhere", elsewhere.filePath(QStringLiteral("Other.db")), {}, QStringLiteral("Bob")},
        {"gone from the program folder",
         QStringLiteral("DB/Gone.db"),
         platform::appFile(QStringLiteral("DB/Gone.db")),
         {}},
        {"gone from elsewhere",
         elsewhere.filePath(QStringLiteral("Gone.db")),
         elsewhere.filePath(QStringLiteral("Gone.db")),
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reopen();
        core::DbConnectionInfo stored;
        stored.database = c.file;
        core::openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("DBConnection"),
                                        core::storedFromConnectionString(core::toConnectionString(stored)));
        const auto infosBefore = ui.infos().size();
        EXPECT_EQ(window->FormCreate(), std::nullopt);
        if (c.gone.isEmpty()) {
            ASSERT_TRUE(core::MainState.DBConnected) << ui.infoMessages().join('\n').toStdString();
            QSqlQuery q(core::DM->ADOConnection1());
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT Name FROM Userinfo")) && q.next());
            EXPECT_EQ(q.value(0).toString(), c.person);
            continue;
        }
        EXPECT_FALSE(core::MainState.DBConnected);
        ASSERT_EQ(ui.infos().size(), infosBefore + 1);
        EXPECT_EQ(ui.infos().back().message,
                  QStringLiteral("无法打开数据库，数据库保持原样：请排除下列原因，不要另行配置数据库。\n数据库：")
                      + c.gone
                      + QStringLiteral("\n原因：数据库文件不存在。\n如果数据库被移走了，请将其放回原处；"
                                       "在“系统管理”、“数据库设置”中点击“应用”会建立一个新的空数据库。"));
        EXPECT_FALSE(QFileInfo::exists(c.gone)) << "no empty database in its place";
    }
}

} // namespace
