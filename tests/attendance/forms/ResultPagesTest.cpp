// The analysis pages through the main window: the department choice fills the person list, a run
// fills the record and schedule grids, a punch is treated and a shift made normal from the side
// panels, the filters act on the grids, and the results are saved as a job.

#include "attendance/forms/results/ResultPages.h"
#include "attendance/engine/CalcTables.h"
#include "attendance/engine/StatColumns.h"
#include "attendance/forms/GridLayouts.h"
#include "attendance/forms/StatisticsCommand.h"
#include "attendance/forms/report/GridReportCommands.h"
#include "attendance/results/ResultColours.h"
#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/params/AttParamLoaders.h"
#include "support/ChildLookup.h"
#include "support/QtPrinters.h"
#include "support/forms/MainWindowTest.h"
#include "terminals/params/StatusDisplay.h"
#include "terminals/params/StatusList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

using namespace core;
using testsupport::child;

// Fixture that starts the main window with a small database. It holds Sales (department 2 under
// department 1) and two people: 00123 in Sales and 5 in department 1. A Day timetable runs from
// 09:00 to 18:00, and 00123 follows a one-unit schedule that uses it. Four punches of 00123 cover
// two days. The second day ends with a punch stored as type 0, a check-in. The commands and the
// result pages share calc, jobs, the department trees and the grid layouts.
class ResultPagesTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The startup hooks have to be set before startUp so that it loads the status list and the
        // base parameters.
        startupHooks().loadStatusTable = [] { terminals::LoadStatusTable(); };
        startupHooks().loadBasePara = [] { personnel::LoadBasePara(); };
        ASSERT_NO_FATAL_FAILURE(startUp());
        // DeptList "0,1,2" sets the departments the logged-in user may see.
        LoginUser.DeptList = QStringLiteral("0,1,2");
        for (const char *sql : {
                 "Insert into Dept (Deptid, DeptName, SupDeptid) values (2, 'Sales', 1)",
                 "Insert into Userinfo (Userid, Name, Deptid, ClassFlag) values ('00123', 'Zero', 2, 1), ('5', 'Five', 1, 1)",
                 "Insert into TimeTable (Timeid, Timename, Intime, Outtime, Bintime, Eintime, Bouttime, Eouttime, "
                 "Latetime, Leavetime, WorkDays, Longtime, Mustin, Mustout) values "
                 "(1, 'Day', '09:00', '18:00', '07:00', '12:00', '17:00', '23:00', 0, 0, 1, 480, 1, 1)",
                 "Insert into Schedule (Schid, Schname, Cycles, Units) values (1, 'Week', 1, 1)",
                 "Insert into Usershift (Userid, Schid, BeginDate, EndDate) values ('00123', 1, '2024-01-01', '2099-12-31')",
                 "Insert into Checkinout (Userid, Checktime, Checktype, Sensorid) values "
                 "('00123', '2026-03-02 09:30:00', 0, 1), ('00123', '2026-03-02 18:00:00', 1, 1), "
                 "('00123', '2026-03-03 08:55:00', 0, 1), ('00123', '2026-03-03 18:05:00', 0, 1)",
             })
            exec(sql);
        // Schtime rows for BeginDay 1 to 5 put the Day timetable on those five days of the
        // schedule cycle.
        for (int wd = 1; wd <= 5; ++wd)
            exec(QStringLiteral("Insert into Schtime (Schid, BeginDay, Timeid) values (1, %1, 1)").arg(wd).toLatin1());
        // Loaded again because the rows above were inserted after startUp had already read the
        // parameters.
        personnel::LoadBasePara();
        terminals::LoadStatusTable();

        setOpLogTarget({[] { return DM->ADOConnection1(); }, [] { return 1; }});
        trees = new personnel::MainDeptTrees(*window);
        // Order matters. The tree is built and placed in the department combo first. Then come the
        // layouts, the statistics command and the result pages, and the last two take the trees
        // and layouts created before them. The date range covers the two days with punches.
        personnel::BuildDeptTree(trees->statistics(), DM->ADOConnection1(), personnel::LeavingNode::Never);
        personnel::useDeptTreeInCombo(window->statisticsBar().department, &trees->statistics());
        layouts = &attendance::InstallGridLayouts(*window);
        attendance::InstallStatisticsCommand(*window, jobs, calc, {.deptTrees = trees, .gridLayouts = layouts});
        attendance::InstallResultPages(*window, jobs, calc, trees, layouts);
        window->statisticsBar().from->setDate(QDate(2026, 3, 2));
        window->statisticsBar().to->setDate(QDate(2026, 3, 3));
    }
    void TearDown() override
    {
        // Shuts the runner down, waiting up to 10 seconds, before the base teardown, so no job is
        // still running while the window and database go away.
        runner.shutdown(10000);
        MainWindowTest::TearDown();
    }
    void exec(const char *sql)
    {
        QSqlQuery q(DM->ADOConnection1());
        // An ASSERT inside a void helper only leaves the helper. The test goes on after a failed
        // statement, with the failure recorded.
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    }
    // Returns column 0 of every row of the result as text, in the order the query gives.
    QStringList column(const char *sql)
    {
        QSqlQuery q(DM->ADOConnection1());
        EXPECT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        return values;
    }
    void chooseSales()
    {
        // Takes the first child of the tree root and asserts that it is department 2. It marks
        // that node with state 2 and stores it in the combo's deptNode property. After this the
        // person list holds the Sales people.
        const QModelIndex root = trees->statistics().index(0, 0);
        const QModelIndex sales = trees->statistics().index(0, 0, root);
        ASSERT_EQ(trees->statistics().deptId(sales), 2);
        trees->statistics().setState(sales, 2);
        window->statisticsBar().department->setProperty("deptNode", QVariant::fromValue(QPersistentModelIndex(sales)));
    }
    void triggerAndWait(const QString &command)
    {
        // The spy is made before the trigger so a job that finishes quickly is not missed. The yes
        // answer goes to any confirmation the command asks for. The wait is capped at 20 seconds.
        QSignalSpy finished(&runner, &JobRunner::finished);
        ui.setNextAnswer(true);
        window->command(command)->trigger();
        ASSERT_TRUE(finished.wait(20000));
    }
    // The grid's row whose column `column` shows `text`.
    int rowShowing(QTableView *grid, int column, const QString &text)
    {
        // Returns the first matching row, or -1 when no row matches.
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, column).data().toString() == text)
                return row;
        return -1;
    }
    // The texts (and check states) of a grid's rows in its first `columns` columns.
    QStringList gridTexts(QTableView *grid, int columns)
    {
        QStringList rows;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < columns; ++c) {
                const QModelIndex index = grid->model()->index(row, c);
                // Adds the check state to the text, so a change in a check-box column also changes
                // the compared row.
                cells << index.data().toString() + index.data(Qt::CheckStateRole).toString();
            }
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    void click(const char *button)
    {
        // Clicks through a confirmation by answering yes first.
        ui.setNextAnswer(true);
        child<QPushButton>(*window, button)->click();
    }

    attendance::CalcTables calc;
    // runner is declared before jobs because jobs is built from it, and members are built in
    // declaration order.
    JobRunner runner;
    JobProgressWindow jobs{runner};
    personnel::MainDeptTrees *trees = nullptr;
    attendance::GridLayouts *layouts = nullptr;
};

// A leave class's colour changed while the results are shown reaches the leave grid the next time
// the page is shown, as a look-up at every drawing would.
TEST_F(ResultPagesTest, ALeaveColourChangedMeanwhileIsDrawnWhenThePageIsShownAgain)
{
    exec("Insert into LeaveClass (Classid, Classname, ViewColor) values (9, 'Sick', 255)"); // red
    attendance::TMemAbnorRow sick;
    sick.UidS = QStringLiteral("00123");
    sick.Abnorshow = QStringLiteral("Sick");
    calc.MemAbnor.append(sick);
    window->show();
    window->showPage(PageSlot::Results, 2);
    // Page 2 of the results is the leave page, and analysisGrid returns its grid.
    QTableView *leave = attendance::analysisGrid(*window, 2);
    ASSERT_NE(leave, nullptr);
    // The leave column is the one cell of the row with a brush of its own.
    const auto brush = [leave] {
        for (int c = 0; c < leave->model()->columnCount(); ++c)
            if (const QVariant b = leave->model()->index(0, c).data(Qt::BackgroundRole); b.isValid())
                return b.value<QColor>();
        return QColor();
    };
    ASSERT_EQ(leave->model()->rowCount(), 1);
    EXPECT_EQ(brush(), QColor(255, 0, 0));

    exec("Update LeaveClass set ViewColor = 65280 where Classid = 9"); // green
    // The colour is read when the page is shown, not at each drawing, so the update is not seen
    // yet.
    EXPECT_EQ(brush(), QColor(255, 0, 0)) << "read once while the page stays shown";
    // Switching to page 0 and back to page 2 reads the leave colours again.
    window->showPage(PageSlot::Results, 0);
    window->showPage(PageSlot::Results, 2);
    EXPECT_EQ(brush(), QColor(0, 255, 0));
}

} // namespace

TEST_F(ResultPagesTest, ReviewTreatMakeNormalAndSave)
{
    chooseSales();
    QComboBox *person = window->statisticsBar().person;
    // Two entries: 00123 is the only person in Sales, and 5 belongs to department 1.
    ASSERT_EQ(person->count(), 2);
    EXPECT_EQ(person->itemText(1), QStringLiteral("00123    Zero"));

    // Saving results is off until a run. The run turns on saving, Button19 and the day report, and
    // the scripted UI shows no info.
    EXPECT_FALSE(window->command(QStringLiteral("S_SaveResult"))->isEnabled());
    triggerAndWait(QStringLiteral("S_Check"));
    EXPECT_TRUE(ui.infos().empty());
    EXPECT_TRUE(window->command(QStringLiteral("S_SaveResult"))->isEnabled());
    EXPECT_TRUE(child<QPushButton>(*window, "Button19")->isEnabled());
    EXPECT_TRUE(window->command(QStringLiteral("R_DayReport"))->isEnabled());

    // The four analysis pages have tabs; the print copy has none.
    auto *pages = child<QTabWidget>(*window, "PageControl1");
    EXPECT_TRUE(pages->tabBar()->isVisibleTo(pages));
    // Tab 3 is the last analysis page. Tab 4, the print copy, is hidden while the tab bar itself
    // stays visible.
    EXPECT_TRUE(pages->isTabVisible(3));
    EXPECT_FALSE(pages->isTabVisible(4));

    auto *records = child<QTableView>(*window, "cxGridDBTableView1");
    // The four punches of 00123. Column 10 starts hidden.
    ASSERT_EQ(records->model()->rowCount(), 4);
    EXPECT_EQ(records->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("考勤时间"));
    EXPECT_TRUE(records->isColumnHidden(10));

    // The check-out box cleared: only the punches of other statuses stay shown.
    child<QCheckBox>(*window, "CheckBox9")->click();
    child<QCheckBox>(*window, "CheckBox8")->click();
    EXPECT_TRUE(child<QCheckBox>(*window, "CheckBox10")->isChecked());
    EXPECT_EQ(records->model()->rowCount(), 0);
    child<QCheckBox>(*window, "CheckBox8")->click();
    child<QCheckBox>(*window, "CheckBox9")->click();
    ASSERT_EQ(records->model()->rowCount(), 4);
    EXPECT_TRUE(records->isColumnHidden(10)) << "a filter keeps the columns shown";

    // The last punch was stored as a check-in: planned and carried out as a check-out.
    const int last = rowShowing(records, 5, QStringLiteral("2026-03-03 18:05:00"));
    ASSERT_GE(last, 0);
    records->selectRow(last);
    auto *menu = child<QMenu>(*window, "PopupMenu1");
    // aboutToShow is emitted by hand because the menu fills its entries then. N2 carries the text
    // of status 1. N3 stays hidden because status 2 has no text.
    emit menu->aboutToShow();
    EXPECT_EQ(child<QAction>(*window, "N2")->text(), terminals::StatusDisplayText(terminals::StatusList[1].StatusText));
    EXPECT_FALSE(child<QAction>(*window, "N3")->isVisible()) << "status 2 was never named";
    ui.setNextAnswer(true);
    child<QAction>(*window, "N2")->trigger();
    // After the confirmed change, column 7 of the row shows the status 1 text.
    EXPECT_EQ(records->model()->index(last, 7).data().toString(),
              terminals::StatusDisplayText(terminals::StatusList[1].StatusText));
    // Button16 writes the treatment to the database: Checktype 1 with Checked 1, and a CheckLog
    // row for 00123 with OPFlag 2.
    click("Button16");
    EXPECT_EQ(column("Select Checktype || ':' || Checked from Checkinout where Checktime = '2026-03-03 18:05:00'"),
              QStringList{QStringLiteral("1:1")});
    EXPECT_EQ(column("Select Userid || ' ' || OPFlag from CheckLog"), QStringList{QStringLiteral("00123 2")});

    // The late shift made normal: its lateness leaves the person's totals.
    auto *shifts = child<QTableView>(*window, "cxGridDBTableView2");
    // One shift for each day. Column 11 holds the lateness: "00:30:00" comes from the 09:30 punch
    // against the 09:00 start.
    ASSERT_EQ(shifts->model()->rowCount(), 2);
    const int late = rowShowing(shifts, 11, QStringLiteral("00:30:00"));
    ASSERT_GE(late, 0);
    auto *makeNormal = child<QPushButton>(*window, "Button21");
    // Selecting the other row first shows that the button stays off for a shift with no finding.
    shifts->selectRow(late == 0 ? 1 : 0);
    EXPECT_FALSE(makeNormal->isEnabled()) << "the punctual shift is normal already";
    shifts->selectRow(late);
    ASSERT_TRUE(makeNormal->isEnabled());
    // Row 0 of MemStat holds the person's totals. Making the late shift normal takes its lateness
    // out, so StatLatetime drops to 0, and the button goes off for that row.
    const double lateBefore = calc.MemStat.value(0, attendance::StatLatetime).toDouble();
    EXPECT_GT(lateBefore, 0);
    click("Button21");
    EXPECT_EQ(calc.MemStat.value(0, attendance::StatLatetime).toDouble(), 0);
    EXPECT_FALSE(makeNormal->isEnabled());

    // Saved as a job: the exact id, the treated punch and the normal shift.
    auto *leave = child<QTableView>(*window, "cxGridDBTableView3");
    const int shiftColumns = 26; // the break and shift times are not saved
    // Snapshots of all four grids taken before saving, to compare after reloading.
    const QStringList recordsBefore = gridTexts(records, records->model()->columnCount());
    const QStringList shiftsBefore = gridTexts(shifts, shiftColumns);
    const QStringList leaveBefore = gridTexts(leave, leave->model()->columnCount());
    const QStringList statBefore = gridTexts(child<QTableView>(*window, "cxGrid4"), 8);
    // The save runs as a job. Afterwards the ribbon is on again and OpRunning is false.
    triggerAndWait(QStringLiteral("S_SaveResult"));
    EXPECT_TRUE(ui.infos().empty());
    EXPECT_TRUE(window->ribbon().isEnabled());
    EXPECT_FALSE(OpRunning);
    // Only the exact id 00123 is saved, and the treated punch keeps the status 1 text. Both shifts
    // are saved with AbnorFlag 0.
    EXPECT_EQ(column("Select distinct uid from Z_MemRecord"), QStringList{QStringLiteral("00123")});
    EXPECT_EQ(column("Select Utypename from Z_MemRecord where Checktime = '2026-03-03 18:05:00'"),
              QStringList{terminals::StatusList[1].StatusText});
    EXPECT_EQ(column("Select AbnorFlag from Z_MemUClass order by Udate"),
              (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    // The logged range ends one day after the chosen last day.
    EXPECT_EQ(column("Select count(*) from OPLog where OPlog like '%[2026-03-02 - 2026-03-04]'"),
              QStringList{QStringLiteral("1")});

    // Reloaded: the same rows on the three pages, and the totals of the normal shift.
    triggerAndWait(QStringLiteral("S_Select"));
    EXPECT_TRUE(ui.infos().empty());
    for (const char *report : {"R_DayReport", "R_DayReport2", "R_HourReport"})
        EXPECT_TRUE(window->command(QString::fromLatin1(report))->isEnabled()) << report << ": month datasets rebuilt";
    EXPECT_TRUE(window->ribbon().isEnabled());
    EXPECT_EQ(gridTexts(records, records->model()->columnCount()), recordsBefore);
    EXPECT_EQ(gridTexts(shifts, shiftColumns), shiftsBefore);
    EXPECT_EQ(gridTexts(leave, leave->model()->columnCount()), leaveBefore);
    EXPECT_EQ(gridTexts(child<QTableView>(*window, "cxGrid4"), 8), statBefore);

    // More than 30 days: reloaded without the month datasets, so the monthly reports stay off.
    window->statisticsBar().from->setDate(QDate(2026, 1, 30));
    triggerAndWait(QStringLiteral("S_Select"));
    EXPECT_TRUE(ui.infos().empty());
    for (const char *report : {"R_DayReport", "R_DayReport2", "R_HourReport"})
        EXPECT_FALSE(window->command(QString::fromLatin1(report))->isEnabled()) << report;
    EXPECT_TRUE(window->command(QStringLiteral("S_SaveResult"))->isEnabled());

    // Nobody left in Sales: a reload or a run tells so, and the results shown stay usable with
    // their commands as they were.
    const QStringList shown = gridTexts(records, records->model()->columnCount());
    exec("Update Userinfo set Deptid = 1 where Userid = '00123'");
    window->statisticsBar().from->setDate(QDate(2026, 3, 2));
    for (const char *command : {"S_Select", "S_Check"}) {
        SCOPED_TRACE(command);
        const std::size_t told = ui.infos().size();
        // Both commands end with one NoUser info. The ribbon, the result commands, Button19 and
        // the shown rows all stay as they were.
        triggerAndWait(QString::fromLatin1(command));
        ASSERT_EQ(ui.infos().size(), told + 1);
        EXPECT_EQ(ui.infos().back().message, GetLangText("Resource", "NoUser", QString()));
        EXPECT_TRUE(window->ribbon().isEnabled());
        for (const char *name : {"S_SaveResult", "S_Report", "S_ExportData"})
            EXPECT_TRUE(window->command(QString::fromLatin1(name))->isEnabled()) << name;
        EXPECT_TRUE(child<QPushButton>(*window, "Button19")->isEnabled());
        EXPECT_FALSE(window->command(QStringLiteral("R_DayReport"))->isEnabled()) << "as the long range left it";
        EXPECT_EQ(gridTexts(records, records->model()->columnCount()), shown);
    }

    // Another language: the normal-record filter and the colours take its texts, while the rows
    // keep the texts of the run that made them.
    const int normal = rowShowing(records, 8, attendance::currentErrorTexts()[0]);
    ASSERT_GE(normal, 0);
    EXPECT_EQ(records->model()->index(normal, 8).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));
    // After the switch, the normal text is "Normal", which no longer matches the row's stored
    // text. The row therefore loses its colour, and the normal-only filter leaves no row.
    setCurrentLanguage(QStringLiteral("English"));
    ASSERT_EQ(attendance::currentErrorTexts()[0], QStringLiteral("Normal"));
    EXPECT_FALSE(records->model()->index(normal, 8).data(Qt::BackgroundRole).isValid());
    child<QCheckBox>(*window, "CheckBox12")->click(); // the normal records only
    EXPECT_EQ(records->model()->rowCount(), 0);
}

TEST_F(ResultPagesTest, AnalysisGridsTakeTheStoredColumnLayouts)
{
    // The stored strings are read when load(0) runs. The records value hides column 2 and shows
    // column 3. Columns past the stored value keep their default, so column 10 stays hidden. The
    // leave value hides column 0.
    openAttIni()->writeString(QStringLiteral("FormSetting"), QStringLiteral("RecordTableView"), QStringLiteral("110"));
    openAttIni()->writeString(QStringLiteral("FormSetting"), QStringLiteral("LeaveTableView"), QStringLiteral("0"));
    layouts->load(0);
    auto *records = child<QTableView>(*window, "cxGridDBTableView1");
    auto *leave = child<QTableView>(*window, "cxGridDBTableView3");
    EXPECT_TRUE(records->isColumnHidden(2));
    EXPECT_FALSE(records->isColumnHidden(3));
    EXPECT_TRUE(records->isColumnHidden(10)) << "beyond the stored value the default stays";
    EXPECT_TRUE(leave->isColumnHidden(0));

    // A run replaces the rows; the choice stays. "Show all" on the leave page shows its columns.
    chooseSales();
    triggerAndWait(QStringLiteral("S_Check"));
    // A run replaces the rows but not the chosen column layout.
    EXPECT_TRUE(records->isColumnHidden(2));
    // Button43 shows every leave column but does not write to the stored setting, which stays "0".
    child<QPushButton>(*window, "Button43")->click();
    EXPECT_FALSE(leave->isColumnHidden(0));
    EXPECT_EQ(openAttIni()->readString(QStringLiteral("FormSetting"), QStringLiteral("LeaveTableView")), QStringLiteral("0"));
}

// A shift made normal while a filter shows only late shifts stays in the grid and selected, with
// the button off for it; a second click changes nothing, so the other late shift keeps its finding.
TEST_F(ResultPagesTest, ShiftMadeNormalUnderAFilterStaysSelected)
{
    // A third day whose check-in at 09:45 is late, so two days now have a late shift. The range is
    // widened to include it.
    exec("Insert into Checkinout (Userid, Checktime, Checktype, Sensorid) values "
         "('00123', '2026-03-04 09:45:00', 0, 1), ('00123', '2026-03-04 18:00:00', 1, 1)");
    window->statisticsBar().to->setDate(QDate(2026, 3, 4));
    chooseSales();
    triggerAndWait(QStringLiteral("S_Check"));
    auto *shifts = child<QTableView>(*window, "cxGridDBTableView2");
    // Clicking these seven boxes leaves only the late shifts shown.
    for (const char *box : {"CheckBox13", "CheckBox15", "CheckBox16", "CheckBox17", "CheckBox18", "CheckBox19", "CheckBox20"})
        child<QCheckBox>(*window, box)->click();
    ASSERT_EQ(shifts->model()->rowCount(), 2) << "the two late shifts";
    const int dateColumn = 4;
    // The day in column 4 names each shift, so the rows can be found again after their order or
    // count changes.
    const QString chosenDay = shifts->model()->index(0, dateColumn).data().toString();
    const QString otherDay = shifts->model()->index(1, dateColumn).data().toString();

    auto *makeNormal = child<QPushButton>(*window, "Button21");
    shifts->selectRow(0);
    ASSERT_TRUE(makeNormal->isEnabled());
    // Making the shift normal does not apply the filters again. The row stays in the grid, stays
    // selected, has its lateness in column 11 cleared, and the button goes off for it.
    click("Button21");
    ASSERT_EQ(shifts->model()->rowCount(), 2) << "the row stays until the filters are applied again";
    const QModelIndexList selected = shifts->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(shifts->model()->index(selected.front().row(), dateColumn).data().toString(), chosenDay);
    EXPECT_EQ(shifts->model()->index(selected.front().row(), 11).data().toString(), QString()) << "its lateness waived";
    EXPECT_FALSE(makeNormal->isEnabled()) << "a normal shift cannot be made normal";

    // A second click: nothing asked, nothing changed.
    makeNormal->click();
    EXPECT_EQ(ui.questions().size(), 2u) << "the run's and the first click's confirmations only";
    const int other = rowShowing(shifts, dateColumn, otherDay);
    ASSERT_GE(other, 0);
    EXPECT_FALSE(shifts->model()->index(other, 11).data().toString().isEmpty()) << "the other late shift keeps its lateness";

    // The filter applied again hides the normal shift.
    child<QCheckBox>(*window, "CheckBox15")->click();
    child<QCheckBox>(*window, "CheckBox15")->click();
    EXPECT_EQ(shifts->model()->rowCount(), 1);
}
