// The data tab through the main window: a leave period added, a collective late arrival, its undo
// from the record edit log, and the text export of the punches.

#include "attendance/forms/data/DataPages.h"
#include "attendance/forms/records/RecordsPage.h"
#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/MainDeptTrees.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/ChildLookup.h"
#include "support/forms/MainWindowTest.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

using namespace core;
using testsupport::child;

class DataPagesTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startUp());
        LoginUser.DeptList = QStringLiteral("0,1,2");
        LoginUser.OPName = QStringLiteral("ADMIN");
        exec("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, 'Sales', 1)");
        exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('1', 'One', 2), ('02', 'Two', 2), ('3', 'Three', 1)");
        exec("INSERT INTO Checkinout (Userid, Checktime, Checktype, Sensorid) VALUES "
             "('1', '2026-03-02 08:05:00', 0, 4), ('1', '2026-03-02 09:40:00', 2, 4), ('02', '2026-03-02 08:30:00', 0, 5), "
             "('3', '2026-03-02 08:10:00', 0, 4)");

        trees = new personnel::MainDeptTrees(*window);
        personnel::BuildDeptTree(trees->records(), DM->ADOConnection1(), personnel::LeavingNode::Never);
        const QModelIndex sales = trees->records().index(0, 0, trees->records().index(0, 0));
        ASSERT_EQ(trees->records().deptId(sales), 2);
        trees->records().setState(sales, 2);
        attendance::InstallRecordsPage(*window, *trees);
        attendance::AttendanceReportSeams leaveReport;
        leaveReport.showPreview = [this](platform::report::PreparedReport report, QWidget *) { previewed.push_back(std::move(report)); };
        attendance::InstallDataPages(*window, *trees,
                                     {[this](QWidget *, const QString &) { return exportPath; }, {}, leaveReport});
    }
    void exec(const char *sql)
    {
        QSqlQuery q(DM->ADOConnection1());
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    }
    QStringList dump(const char *sql)
    {
        QSqlQuery q(DM->ADOConnection1());
        QStringList lines;
        q.exec(QString::fromUtf8(sql));
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            lines << fields.join(QLatin1Char('|'));
        }
        return lines;
    }
    // Picks Sales in a page's department combo, as a click in its tree does.
    void chooseSales(const char *combo)
    {
        const QModelIndex sales = trees->records().index(0, 0, trees->records().index(0, 0));
        child<QComboBox>(*window, combo)->setProperty("deptNode", QVariant::fromValue(QPersistentModelIndex(sales)));
    }
    QString currentDataPage() { return child<QTabWidget>(*window, "PageControl3")->currentWidget()->objectName(); }

    personnel::MainDeptTrees *trees = nullptr;
    QTemporaryDir dir;
    QString exportPath;
    std::vector<platform::report::PreparedReport> previewed;
};

} // namespace

// Clearing invalid punches needs a query that listed them: off from the start, not only once
// the records tab has been visited.
TEST_F(DataPagesTest, ClearInvalidIsOffFromTheStart)
{
    QAction *clear = window->command("S_ClearInvalid");
    EXPECT_FALSE(clear->isEnabled());
    window->ribbon().setCurrentTab(3); // the records tab
    EXPECT_FALSE(clear->isEnabled());
}

TEST_F(DataPagesTest, LeaveCollectiveLateUndoAndTextExport)
{
    const QString punches = QStringLiteral("SELECT Userid, Checktime, Checktype, Sensorid FROM Checkinout ORDER BY Userid, Checktime");
    const QStringList original = dump(punches.toUtf8().constData());
    window->ribbon().setCurrentTab(5); // the data tab

    // Leave: a business trip for person 1 of Sales.
    window->command("S_Leave")->trigger();
    EXPECT_EQ(currentDataPage(), "TabSheet20");
    EXPECT_TRUE(window->command("S_Leave")->isChecked());
    chooseSales("U_Dept");
    auto *people = child<QComboBox>(*window, "U_Code");
    ASSERT_EQ(people->count(), 3); // all, 1, 02
    people->setCurrentIndex(1);
    child<QComboBox>(*window, "U_type")->setCurrentIndex(1); // the business trip
    child<QDateEdit>(*window, "SDate2")->setDate(QDate(2026, 3, 2));
    child<QDateEdit>(*window, "EDate2")->setDate(QDate(2026, 3, 2));
    child<QPushButton>(*window, "F_Add")->click();
    EXPECT_EQ(dump("SELECT Userid, BeginTime, EndTime, LeaveClassid FROM UserLeave"),
              QStringList{"1|2026-03-02 08:00:00|2026-03-02 17:30:00|0"});
    auto *leaves = child<QTableView>(*window, "cxGridDBTableView14");
    ASSERT_EQ(leaves->model()->rowCount(), 1);
    EXPECT_EQ(leaves->model()->index(0, 5).data().toString(), GetLangText("Resource", "Beaway", "公出"));
    EXPECT_EQ(leaves->model()->index(0, 5).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
    // The same period again overlaps: refused with a message, nothing stored.
    child<QPushButton>(*window, "F_Add")->click();
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_TRUE(ui.infos().back().message.startsWith(GetLangText("Resource", "LeaveError", QString())));
    // The leave list as report 7: the listed period with the person's name.
    child<QPushButton>(*window, "F_Report")->click();
    ASSERT_EQ(previewed.size(), 1u);
    QStringList texts;
    for (const auto &page : previewed.back().pages)
        for (const auto &t : page.texts)
            texts << t.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("One"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.join('|').contains(QStringLiteral("2026-03-02 08:00:00"))) << texts.join('|').toStdString();

    // Collective late arrival for Sales on 2026-03-02: 08:00-10:00 replaced by 07:50.
    window->command("S_GroupAtt")->trigger();
    EXPECT_EQ(currentDataPage(), "TabSheet22");
    chooseSales("U_Dept3");
    auto *group = child<QTableView>(*window, "cxGridDBTableView15");
    ASSERT_EQ(group->model()->rowCount(), 2);
    child<QDateEdit>(*window, "SDate3")->setDate(QDate(2026, 3, 2));
    child<QCheckBox>(*window, "C_Selall")->click();
    ui.setNextAnswer(true);
    child<QPushButton>(*window, "Button9")->click();
    EXPECT_EQ(ui.infos().back().message, GetLangText("Resource", "Information5", QString()));
    EXPECT_EQ(dump(punches.toUtf8().constData()),
              (QStringList{"02|2026-03-02 07:50:00|0|NULL", "1|2026-03-02 07:50:00|0|NULL", "3|2026-03-02 08:10:00|0|4"}));

    // The record edit log lists the five changes; undoing them all gives the punches back.
    window->command("S_ModifyLog")->trigger();
    EXPECT_EQ(currentDataPage(), "TabSheet26");
    chooseSales("U_Dept6");
    child<QDateEdit>(*window, "S_date6")->setDate(QDate(2026, 3, 2));
    child<QDateEdit>(*window, "E_date6")->setDate(QDate(2026, 3, 2));
    child<QPushButton>(*window, "Button11")->click();
    auto *log = child<QTableView>(*window, "cxGridDBTableView17");
    ASSERT_EQ(log->model()->rowCount(), 5);
    EXPECT_EQ(log->model()->index(0, 2).data().toString(), "One"); // names through the join
    log->selectAll();
    ui.setNextAnswer(true);
    child<QPushButton>(*window, "Button12")->click();
    EXPECT_EQ(dump(punches.toUtf8().constData()), original);
    EXPECT_EQ(log->model()->rowCount(), 0);
    EXPECT_EQ(dump("SELECT COUNT(*) FROM CheckLog"), QStringList{"0"});

    // Text export of the never-exported punches, after a record query that found them: the
    // query's own export waits for the next query.
    window->recordsBar().from->setDate(QDate(2026, 3, 2));
    window->recordsBar().to->setDate(QDate(2026, 3, 2));
    window->command("S_Search")->trigger();
    ASSERT_TRUE(window->command("S_Export")->isEnabled());
    window->command("S_ExportRecord")->trigger();
    EXPECT_EQ(currentDataPage(), "TabSheet23");
    exportPath = dir.filePath("punches.TXT");
    auto *exportButton = child<QPushButton>(*window, "Button10");
    exportButton->click();
    // The file is written off the window's thread; the page and the ribbon rest until it ends.
    EXPECT_FALSE(window->ribbon().isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return exportButton->isEnabled(); }, 60000)) << "the export did not end";
    EXPECT_TRUE(window->ribbon().isEnabled());
    QFile file(dir.filePath("punches.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("\r\n"), 4);
    EXPECT_EQ(dump("SELECT COUNT(*) FROM Checkinout WHERE Exported = 1"), QStringList{"4"});
    EXPECT_TRUE(ui.infos().back().message.contains(dir.filePath("punches.txt")));
    EXPECT_FALSE(window->command("S_Export")->isEnabled());
}

TEST_F(DataPagesTest, ForgottenPunchCleanUpAndTheOperationLog)
{
    exec("INSERT INTO WorkCode (Workid, Workname) VALUES ('3', 'Assembly')");
    // Showing the window sets the pickers' days without choosing the export's date option.
    child<QDateEdit>(*window, "E_Date")->setDate(QDate(2026, 1, 1));
    child<QRadioButton>(*window, "RB5")->setChecked(true);
    for (const auto &loader : startupHooks().pageLoaders)
        loader();
    const QDate today = platform::Clock::now().date();
    EXPECT_EQ(child<QDateEdit>(*window, "E_Date")->date(), today);
    EXPECT_TRUE(child<QRadioButton>(*window, "RB5")->isChecked());
    EXPECT_EQ(child<QDateEdit>(*window, "EDate4")->date(), today.addDays(-1));
    EXPECT_EQ(child<QDateEdit>(*window, "S_date6")->date(), today.addDays(-1));
    window->ribbon().setCurrentTab(5);

    // Leave page guards: the end date follows the start; on one day the start stays before the end.
    window->command("S_Leave")->trigger();
    auto *start = child<QDateEdit>(*window, "SDate2");
    auto *end = child<QDateEdit>(*window, "EDate2");
    end->setDate(QDate(2026, 3, 1));
    start->setDate(QDate(2026, 3, 2));
    EXPECT_EQ(end->date(), QDate(2026, 3, 2));
    child<QTimeEdit>(*window, "Etime2")->setTime(QTime(7, 0));
    EXPECT_EQ(child<QTimeEdit>(*window, "Stime2")->time(), QTime(6, 59, 59));

    // A forgotten punch of person 1, stored once, without a work code; then one with work code 3,
    // picked by its item in the list the data tab filled.
    window->command("S_ForgetAtt")->trigger();
    EXPECT_EQ(currentDataPage(), "TabSheet21");
    chooseSales("U_Dept2");
    ASSERT_EQ(child<QComboBox>(*window, "U_Code2")->count(), 2); // no "all" entry
    child<QComboBox>(*window, "U_Type2")->setCurrentIndex(1);
    child<QDateEdit>(*window, "U_date2")->setDate(QDate(2026, 3, 3));
    auto *workCode = child<QComboBox>(*window, "U_workcode2");
    ASSERT_EQ(workCode->count(), 2);
    EXPECT_EQ(workCode->currentText(), "0");
    child<QPushButton>(*window, "Button7")->click();
    child<QPushButton>(*window, "Button7")->click();
    ASSERT_EQ(ui.infos().size(), 2u);
    EXPECT_EQ(ui.infos()[0].message, GetLangText("Resource", "AddOK", QString()));
    EXPECT_EQ(ui.infos()[1].icon, 2);
    workCode->setCurrentIndex(1);
    EXPECT_EQ(workCode->currentText(), "3    Assembly");
    child<QTimeEdit>(*window, "U_time2")->setTime(QTime(17, 30));
    child<QPushButton>(*window, "Button7")->click();
    EXPECT_EQ(ui.infos().back().message, GetLangText("Resource", "AddOK", QString()));
    EXPECT_EQ(dump("SELECT Userid, Checktime, Checktype, Checked, WorkType FROM Checkinout "
                   "WHERE Checktime LIKE '2026-03-03%' ORDER BY Checktime"),
              (QStringList{"1|2026-03-03 08:00:00|1|0|0", "1|2026-03-03 17:30:00|1|0|3"}));
    EXPECT_EQ(dump("SELECT OPFlag, OPname FROM CheckLog"), (QStringList{"1|ADMIN", "1|ADMIN"}));

    // Clean-up: 29 days back is refused, 31 accepted; the line about it reaches the operation log.
    window->command("S_DeleteDB")->trigger();
    EXPECT_EQ(currentDataPage(), "TabSheet24");
    auto *cutoff = child<QDateEdit>(*window, "EDate4");
    cutoff->setDate(platform::Clock::now().date().addDays(-29));
    child<QPushButton>(*window, "S_Clean")->click();
    EXPECT_EQ(ui.infos().back().message, GetLangText("Resource", "ClearData", QString()));
    cutoff->setDate(platform::Clock::now().date().addDays(-31));
    ui.setNextAnswer(true);
    child<QPushButton>(*window, "S_Clean")->click();
    EXPECT_EQ(dump("SELECT COUNT(*) FROM Checkinout"), QStringList{"0"});
    EXPECT_EQ(dump("SELECT COUNT(*) FROM CheckLog"), QStringList{"0"});

    window->command("S_ManagerLog")->trigger();
    EXPECT_EQ(currentDataPage(), "TabSheet25");
    child<QPushButton>(*window, "S_Found")->click();
    auto *oplog = child<QTableView>(*window, "cxGridDBTableView16");
    ASSERT_GE(oplog->model()->rowCount(), 1);
    EXPECT_TRUE(oplog->model()->index(oplog->model()->rowCount() - 1, 3).data().toString().contains(
        cutoff->date().toString("yyyy-MM-dd")));
}
