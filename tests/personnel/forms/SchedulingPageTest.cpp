// The scheduling page in the real main window: S_ClassSet opens it, a period is added (a wrong
// time refused first), a weekly shift gets the period on Monday to Friday through its dialog, a
// person is put on the shift through the assignment dialog, and the view shows the engine's plan,
// on SQLite and on PostgreSQL.

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/SettingsPages.h"
#include "personnel/forms/scheduling/FrmClassTime.h"
#include "personnel/forms/scheduling/FrmSelClass.h"
#include "personnel/forms/scheduling/PeriodsPage.h"
#include "personnel/forms/scheduling/ShiftsPage.h"
#include "personnel/forms/scheduling/StaffSchedulesPage.h"
#include "personnel/schedule/CycleModel.h"
#include "platform/Clock.h"
#include "support/ChildLookup.h"
#include "support/SchedulePreviewWiring.h"
#include "support/SchemaDatabase.h"
#include "support/forms/ChooseLanguage.h"
#include "support/forms/MainWindowTest.h"
#include "support/forms/WhenShown.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace personnel;

// Each test starts with the settings pages installed on a started main window, the operator
// managing department 1 both in the store and in the log-on, and the window shown.
class SchedulingPageTest : public testsupport::MainWindowTest {
protected:
    using MainWindowTest::MainWindowTest;
    void SetUp() override
    {
        MainWindowTest::SetUp();
        engine.emplace(); // after the reset, which takes the view's source away
        pages = InstallSettingsPages(*window);
        ASSERT_NO_FATAL_FAILURE(startUp());
        // The operator's departments are stored as {1} alongside the in-memory list, so people in
        // department 1 are the ones the staff page lists.
        ASSERT_TRUE(core::OperatorStore(core::DM->ADOConnection1()).setOperatorDepts(core::LoginUser.OPid, {1}));
        core::LoginUser.DeptList = QStringLiteral("1");
        window->show();
    }

    // Collects the first column of each result row as text. A failing query records a test failure
    // with the database's message and gives an empty list.
    QStringList rows(const QString &sql)
    {
        QStringList out;
        QSqlQuery q(core::DM->ADOConnection1());
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    void chooseLanguage(const QString &language) { testsupport::chooseLanguage(*window, language); }

    // The program started again in the same folder, in the language stored for it.
    void restartIn(const QString &language)
    {
        // The language is written before reopen(), so the program started again reads it.
        core::openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), language);
        reopen();
        // Mirrors SetUp: the preview is made again, the settings pages are installed on the
        // window, and then startUp() runs.
        engine.emplace();
        pages = InstallSettingsPages(*window);
        ASSERT_NO_FATAL_FAILURE(startUp());
        window->show();
    }

    // "Standard": weekly, the period "Day" from Monday to Friday.
    void addStandardShift()
    {
        // Fixed ids (period 1, shift 1) with Cycles 1 and Units 1. BeginDay runs from 1 to 5
        // because day 0 is the Sunday row of the grid.
        exec("INSERT INTO TimeTable (Timeid, Timename, Intime, Outtime) VALUES (1, 'Day', '08:00', '17:00')");
        exec("INSERT INTO Schedule (Schid, Schname, Cycles, Units, IsDefault) VALUES (1, 'Standard', 1, 1, 0)");
        for (int day = 1; day <= 5; ++day)
            exec(QStringLiteral("INSERT INTO Schtime (Schid, BeginDay, Timeid) VALUES (1, %1, 1)").arg(day));
    }

    // The operator's click on a shift in the list of the page shown.
    void clickShift(const QString &name)
    {
        QTableWidget *list = pages.scheduling.shifts->cxGridDBTableView10;
        const QList<QTableWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
        // The name must match exactly one row, so a duplicate or missing shift stops the caller.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // The list must be on screen, since a mouse click on a hidden viewport would not reach the
        // list.
        ASSERT_TRUE(list->isVisible());
        // A real mouse click at the centre of the cell, so the selection goes through the list's
        // own click handling.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    }

    // The shifts page as the operator reaches it: System > Scheduling, then its Shifts tab.
    void openShifts()
    {
        // S_ClassSet brings up the scheduling settings, and showPage(…, 1) then moves to the
        // shifts tab. processEvents() lets the show handlers run before the test reads the page.
        window->command(cmd::S_ClassSet)->trigger();
        window->showPage(core::PageSlot::Scheduling, 1);
        QApplication::processEvents();
    }

    static QStringList column(const QTableWidget *grid, int c)
    {
        QStringList texts;
        for (int r = 0; r < grid->rowCount(); ++r)
            texts << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        return texts;
    }

    static QStringList header(const QTableWidget *grid)
    {
        QStringList texts;
        for (int c = 0; c < grid->columnCount(); ++c)
            texts << grid->model()->headerData(c, Qt::Horizontal).toString();
        return texts;
    }

    static QStringList items(const QComboBox *combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    QStringList storedShift()
    {
        // Each shift as "name cycles units default". The || concatenation works on both SQLite and
        // PostgreSQL.
        return rows("SELECT Schname || ' ' || Cycles || ' ' || Units || ' ' || IsDefault FROM Schedule ORDER BY Schid");
    }
    // Each stored day as "day:period id", sorted, so any change to the shift's days shows as a
    // different list.
    QStringList storedDays() { return rows("SELECT BeginDay || ':' || Timeid FROM Schtime ORDER BY BeginDay, Timeid"); }

    // Kept in an optional so emplace() can make it again after a restart.
    std::optional<testsupport::EngineSchedulePreview> engine;
    SettingsPages pages;
};

using SchedulingPageOnDatabaseTest = testsupport::OnEachDatabase<SchedulingPageTest>;

TEST_P(SchedulingPageOnDatabaseTest, APeriodOnAWeeklyShiftAssignedToAPersonShowsInTheView)
{
    TShiftsPage &shifts = *pages.scheduling.shifts;
    // Before any command, the page already shows weeks with seven rows.
    ASSERT_EQ(shifts.B_dw->currentIndex(), cycleUnit::Weeks);
    ASSERT_EQ(shifts.B_List->rowCount(), 7);
    // S_ClassSet opens the scheduling settings on tab 2, the staff schedules.
    window->command(cmd::S_ClassSet)->trigger();
    EXPECT_EQ(window->currentPage(core::PageSlot::Settings), settingsPage::Scheduling);
    EXPECT_EQ(window->currentPage(core::PageSlot::Scheduling), 2);
    // Showing the page keeps the unit and its rows together.
    EXPECT_EQ(shifts.B_dw->currentIndex(), cycleUnit::Weeks);
    EXPECT_EQ(shifts.B_List->rowCount(), 7);

    // The period: a wrong time is refused and nothing is written.
    TPeriodsPage &periods = *pages.scheduling.periods;
    periods.T_Name4->setText(QStringLiteral("Day"));
    // The exit handler is called directly, as leaving the field would.
    periods.T_Name4Exit();
    // 25:70 is not a valid time, so Add is refused and no period row is written.
    periods.T_intime->setText(QStringLiteral("25:70"));
    periods.Time_Add->click();
    EXPECT_EQ(ui.infoMessages(), QStringList{"输入的数据有误，请重新输入！"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM TimeTable"), QStringList{"0"});
    periods.T_intime->setText(QStringLiteral("08:00"));
    // From 08:00 to 17:00 the page derives the earliest check-in 06:00 (two hours before), the
    // latest check-out 19:00 (two hours after), and a length of 540 minutes (9 hours × 60).
    periods.T_intimeExit();
    periods.T_outtime->setText(QStringLiteral("17:00"));
    periods.T_outtimeExit();
    EXPECT_EQ(periods.T_in1->text(), QStringLiteral("06:00"));
    EXPECT_EQ(periods.T_Out2->text(), QStringLiteral("19:00"));
    EXPECT_EQ(periods.T_long->text(), QStringLiteral("540"));
    periods.Time_Add->click();
    EXPECT_EQ(rows("SELECT Timename || ' ' || Intime || '-' || Outtime || ' ' || Bintime || ' ' || Longtime FROM TimeTable"),
              QStringList{"Day 08:00-17:00 06:00 540"});
    EXPECT_EQ(periods.cxGridDBTableView9->rowCount(), 1);

    // The shift: weekly, the period placed on Monday to Friday through the period dialog.
    window->showPage(core::PageSlot::Scheduling, 1);
    shifts.B_name->setText(QStringLiteral("Office"));
    // Index 1 is the week unit, with one cycle, so seven rows, Sunday to Saturday.
    shifts.B_dw->setCurrentIndex(1);
    shifts.B_zq->setValue(1);
    ASSERT_EQ(shifts.B_List->rowCount(), 7);
    // Rows 1 to 5 of the dialog's seven are checked; row 0 is Sunday, so the period goes on Monday
    // to Friday.
    testsupport::whenShown<TFrmClassTime>([](TFrmClassTime *dialog) {
        ASSERT_EQ(dialog->CB_List->count(), 7);
        for (int day = 1; day <= 5; ++day)
            dialog->CB_List->item(day)->setCheckState(Qt::Checked);
        dialog->S_OK->click();
    });
    shifts.B_Add->click();
    EXPECT_EQ(shifts.B_List->item(1, 1)->text(), QStringLiteral("Day"));
    // Making a cell current sets the grid's tooltip, whose first line names that day's period.
    shifts.B_List->setCurrentCell(1, 1);
    EXPECT_TRUE(shifts.B_List->toolTip().startsWith(QStringLiteral("时间段：Day\r\n"))) << shifts.B_List->toolTip().toStdString();
    EXPECT_EQ(shifts.B_List->item(0, 1)->text(), QString());
    // Add stores the shift with its five days; weekly with one cycle is stored as "1 1".
    shifts.Shift_Add->click();
    EXPECT_EQ(rows("SELECT BeginDay FROM Schtime ORDER BY BeginDay"), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(rows("SELECT Schname || ' ' || Cycles || ' ' || Units FROM Schedule"), QStringList{"Office 1 1"});

    // The person: put on the shift for 2026 through the assignment dialog.
    QSqlQuery(core::DM->ADOConnection1()).exec(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('1', 'Ann', 1)"));
    // The command is triggered again so the staff page lists the person just inserted.
    window->command(cmd::S_ClassSet)->trigger();
    TStaffSchedulesPage &staff = *pages.scheduling.staff;
    ASSERT_EQ(staff.cxGridDBTableView11->rowCount(), 1);
    staff.cxGridDBTableView11->selectRow(0);
    bool closed = false;
    // The program's clock is held at 2026-06-15 10:00; the dialog's closing below waits on this
    // clock, not on real time.
    platform::ManualClock clock(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
    testsupport::whenShown<TFrmSelClass>([&closed, &clock](TFrmSelClass *dialog) {
        dialog->C_bc->setCurrentIndex(dialog->C_bc->findText(QStringLiteral("Office")));
        // The start and end dates are reversed first, so adding the range must be refused and
        // leave the dialog's list empty.
        dialog->Sdate->setDate(QDate(2026, 12, 31));
        dialog->Edate->setDate(QDate(2026, 1, 1));
        dialog->C_Add->click(); // an end before the start is refused
        ASSERT_EQ(dialog->cxGrid1DBTableView1->rowCount(), 0);
        dialog->Sdate->setDate(QDate(2026, 1, 1));
        dialog->Edate->setDate(QDate(2026, 12, 31));
        dialog->C_Add->click();
        ASSERT_EQ(dialog->cxGrid1DBTableView1->rowCount(), 1);
        dialog->RB1->setChecked(true);
        dialog->S_OK->click();
        // The finished signal is connected only after OK, so `closed` records only a close that
        // happens after the save has started.
        QObject::connect(dialog, &QDialog::finished, [&closed] { closed = true; });
        dialog->reject(); // refused while the save runs
        // The wait allows up to 20 seconds for the save to finish running.
        ASSERT_TRUE(QTest::qWaitFor([] { return !core::OpRunning; }, 20000)) << "the save ends";
        // Completed: the dialog closes once a second has passed on the program's clock.
        EXPECT_FALSE(closed);
        EXPECT_TRUE(dialog->isVisible());
        // Moving the program's clock on by one second is what lets the dialog close.
        clock.advanceSeconds(1);
    });
    // A double click on the chosen person presses T_shift.
    staff.cxGridDBTableView11DblClick();
    // The dialog has closed by the time the double click returns.
    EXPECT_TRUE(closed);
    // The last info message is still the refusal of the reversed dates; the finished save is
    // reported in the progress lines instead.
    EXPECT_EQ(ui.infoMessages().last(), QStringLiteral("输入的数据有误，请重新输入！"));
    // The assignment sets ClassFlag to 1 and stores one Usershift row for the whole of 2026.
    EXPECT_EQ(rows("SELECT ClassFlag FROM Userinfo"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT BeginDate || ' ' || EndDate FROM Usershift"), QStringList{"2026-01-01 2026-12-31"});
    // The first 10 characters of the progress line are skipped, and the rest is compared.
    EXPECT_EQ(ui.progressLines.last().mid(10), QStringLiteral("保存员工排班记录完成！"));

    // The view: a week from Sunday 2026-03-08 shows the period on the five working days.
    staff.cxGridDBTableView11->selectRow(0);
    // From Sunday 03-08 to Saturday 03-14 gives seven rows; rows 1 to 5 (Monday to Friday) show
    // the period and the two weekend rows stay empty.
    staff.SDate->setDate(QDate(2026, 3, 8));
    staff.EDate->setDate(QDate(2026, 3, 14));
    staff.cxGridDBTableView11CellClick();
    ASSERT_EQ(staff.B_List2->rowCount(), 7);
    QStringList shown;
    for (int r = 0; r < 7; ++r)
        shown << staff.B_List2->item(r, 1)->text();
    EXPECT_EQ(shown, (QStringList{"", "Day", "Day", "Day", "Day", "Day", ""}));

    // An end before the start keeps the rows.
    staff.EDate->setDate(QDate(2026, 3, 1));
    // An end date before the start date leaves the seven rows as they were.
    EXPECT_EQ(staff.B_List2->rowCount(), 7);
}

TEST_P(SchedulingPageOnDatabaseTest, ShowingTheShiftsAgainKeepsTheSelectedShiftAndModifyWritesOnlyWhatWasChanged)
{
    addStandardShift();
    // Stored days the grid cannot show: a fifth period on Monday, a day beyond the cycle.
    for (int id = 2; id <= 5; ++id)
        exec(QStringLiteral(
                 "INSERT INTO TimeTable (Timeid, Timename, Intime, Outtime) VALUES (%1, 'P%1', '0%1:00', '0%1:30')")
                 .arg(id));
    for (int id = 2; id <= 5; ++id)
        exec(QStringLiteral("INSERT INTO Schtime (Schid, BeginDay, Timeid) VALUES (1, 1, %1)").arg(id));
    // Day 9 lies beyond a one-week cycle of days 0 to 6. In all, 5 + 4 + 1 = 10 stored days.
    exec("INSERT INTO Schtime (Schid, BeginDay, Timeid) VALUES (1, 9, 1)");
    const QStringList days = storedDays();
    ASSERT_EQ(days.size(), 10);

    TShiftsPage &shifts = *pages.scheduling.shifts;
    openShifts();
    ASSERT_NO_FATAL_FAILURE(clickShift(QStringLiteral("Standard")));
    ASSERT_EQ(shifts.B_name->text(), QStringLiteral("Standard"));
    const QStringList weekdays = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    const QStringList periods = {"", "Day", "Day", "Day", "Day", "Day", ""};
    // Column 1 shows each day's first period.
    ASSERT_EQ(column(shifts.B_List, 1), periods);

    // Another page and back: the shift stays selected with its unit and its rows.
    window->command(cmd::S_SystemPara)->trigger();
    openShifts();
    EXPECT_EQ(shifts.cxGridDBTableView10->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(shifts.B_dw->currentIndex(), cycleUnit::Weeks);
    EXPECT_EQ(column(shifts.B_List, 0), weekdays);
    EXPECT_EQ(column(shifts.B_List, 1), periods);

    // Modify without a change stores the shift as it was, days the grid cannot show included.
    shifts.Shift_Edit->click();
    EXPECT_EQ(ui.infoMessages().last(), QStringLiteral("修改成功！"));
    EXPECT_EQ(storedShift(), QStringList{"Standard 1 1 0"});
    EXPECT_EQ(storedDays(), days);

    // A new name alone: only the name changes.
    shifts.B_name->setText(QStringLiteral("Office"));
    shifts.Shift_Edit->click();
    EXPECT_EQ(storedShift(), QStringList{"Office 1 1 0"});
    EXPECT_EQ(storedDays(), days);

    // Changed elsewhere meanwhile: an untouched editor shows the shift as stored now.
    exec("UPDATE Schedule SET Cycles=2 WHERE Schid=1");
    window->command(cmd::S_SystemPara)->trigger();
    openShifts();
    EXPECT_EQ(shifts.B_zq->value(), 2);
    ASSERT_EQ(shifts.B_List->rowCount(), 14);
    EXPECT_EQ(shifts.B_List->item(9, 1)->text(), QStringLiteral("Day"));

    // A day changed by the operator: the grid's days are stored.
    shifts.B_List->setCurrentCell(5, 1);
    shifts.B_Del->click();
    shifts.Shift_Edit->click();
    EXPECT_EQ(storedShift(), QStringList{"Office 2 1 0"});
    EXPECT_EQ(storedDays(), (QStringList{"1:1", "1:2", "1:3", "1:4", "2:1", "3:1", "4:1", "9:1"}));

    // A shift gone meanwhile is no longer selected: Modify writes nothing.
    exec("DELETE FROM Schtime");
    exec("DELETE FROM Schedule");
    window->command(cmd::S_SystemPara)->trigger();
    openShifts();
    EXPECT_TRUE(shifts.cxGridDBTableView10->selectionModel()->selectedRows().isEmpty());
    shifts.Shift_Edit->click();
    EXPECT_TRUE(storedShift().isEmpty());
}

// Typing a name while a shift is selected keeps its days: a rename stores them unchanged, Add
// under a new name starts from the grid shown; with no shift selected a new name starts from an
// empty cycle. A Modify that would leave the shift without any period asks first. In each
// language.
TEST_P(SchedulingPageOnDatabaseTest, TypingANameKeepsTheSelectedShiftsDaysAndEmptyingThemIsAsked)
{
    struct LanguageCase {
        const char *language;
        const char *saved;
        const char *noPeriods;
    };
    // The expected save message and no-period question in each language, with the shift name
    // quoted inside.
    const LanguageCase cases[] = {
        {"English", "Changes saved!", "The shift \"Standard week\" would have no period on any day. Save it anyway?"},
        {"Chinese", "修改成功！", "班次“Standard week”将在每一天都没有时间段，确定要这样保存吗？"},
    };
    // The id is left to the database, so every later lookup joins on names instead of ids.
    exec("INSERT INTO TimeTable (Timename, Intime, Outtime) VALUES ('Day', '08:00', '17:00')");
    const QStringList weekdays = {"", "Day", "Day", "Day", "Day", "Day", ""};
    const QStringList stored = {"1:Day", "2:Day", "3:Day", "4:Day", "5:Day"};
    // A shift's stored days as "day:period name", found through its name.
    const auto daysOf = [this](const char *name) {
        return rows(QStringLiteral("SELECT c.BeginDay || ':' || t.Timename FROM Schtime c "
                                   "JOIN Schedule s ON s.Schid = c.Schid JOIN TimeTable t ON t.Timeid = c.Timeid "
                                   "WHERE s.Schname = '%1' ORDER BY c.BeginDay")
                        .arg(QLatin1String(name)));
    };
    TShiftsPage &shifts = *pages.scheduling.shifts;
    // Types into the name field through key clicks with focus, either appending at the end or
    // replacing the selected text, so the page reacts as it does to the keyboard.
    const auto type = [&shifts](const char *text, bool replacing) {
        shifts.B_name->setFocus();
        if (replacing)
            shifts.B_name->selectAll();
        else
            shifts.B_name->end(false);
        QTest::keyClicks(shifts.B_name, QString::fromLatin1(text));
    };

    for (const LanguageCase &c : cases) {
        SCOPED_TRACE(c.language);
        // "Standard": weekly, "Day" from Monday to Friday.
        exec("DELETE FROM Schtime");
        exec("DELETE FROM Schedule");
        exec("INSERT INTO Schedule (Schname, Cycles, Units, IsDefault) VALUES ('Standard', 1, 1, 0)");
        for (int day = 1; day <= 5; ++day)
            exec(QStringLiteral("INSERT INTO Schtime (Schid, BeginDay, Timeid) SELECT s.Schid, %1, t.Timeid "
                                "FROM Schedule s, TimeTable t WHERE s.Schname = 'Standard' AND t.Timename = 'Day'")
                     .arg(day));
        // The language is switched, and the test then leaves the shifts page and comes back, so
        // the page is shown fresh in that language.
        chooseLanguage(QString::fromLatin1(c.language));
        window->command(cmd::S_SystemPara)->trigger();
        openShifts();
        ASSERT_NO_FATAL_FAILURE(clickShift(QStringLiteral("Standard")));
        ASSERT_EQ(column(shifts.B_List, 1), weekdays);

        // A rename keeps the days, on the screen and stored.
        type(" week", false);
        EXPECT_EQ(column(shifts.B_List, 1), weekdays);
        // The question count before the rename; a rename that keeps the days must not ask
        // anything.
        const std::size_t questionsBefore = ui.questions().size();
        shifts.Shift_Edit->click();
        EXPECT_EQ(ui.questions().size(), questionsBefore);
        EXPECT_EQ(ui.infoMessages().last(), QString::fromUtf8(c.saved));
        EXPECT_EQ(storedShift(), QStringList{"Standard week 1 1 0"});
        EXPECT_EQ(daysOf("Standard week"), stored);

        // Add under a new name takes the grid shown.
        type("Late", true);
        EXPECT_EQ(column(shifts.B_List, 1), weekdays);
        shifts.Shift_Add->click();
        EXPECT_EQ(daysOf("Late"), stored);

        // With no shift selected (the one added is deleted), a new name starts from an empty cycle.
        shifts.Shift_Del->click();
        ASSERT_TRUE(shifts.cxGridDBTableView10->selectionModel()->selectedRows().isEmpty());
        ASSERT_EQ(column(shifts.B_List, 1), weekdays);
        type("Night", true);
        EXPECT_EQ(column(shifts.B_List, 1), QStringList(7, QString()));

        // A Modify that leaves the shift without any period asks: Cancel keeps the days, OK empties.
        ASSERT_NO_FATAL_FAILURE(clickShift(QStringLiteral("Standard week")));
        // Clear empties the grid. The first Modify is answered No and keeps the stored days; the
        // second is answered Yes and stores the shift with none.
        shifts.B_Clear->click();
        ui.setNextAnswer(false);
        shifts.Shift_Edit->click();
        ASSERT_EQ(ui.questions().size(), questionsBefore + 1);
        EXPECT_EQ(ui.questions().back().message, QString::fromUtf8(c.noPeriods));
        EXPECT_EQ(daysOf("Standard week"), stored);
        ui.setNextAnswer(true);
        shifts.Shift_Edit->click();
        EXPECT_TRUE(daysOf("Standard week").isEmpty());
        EXPECT_EQ(ui.infoMessages().last(), QString::fromUtf8(c.saved));
    }
}

// The people list names each person's shift of today: a shift renamed on the shifts page shows
// under its new name as soon as the operator is back on the list, without a new log-on.
TEST_P(SchedulingPageOnDatabaseTest, ARenamedShiftShowsInThePeopleListAtOnce)
{
    // Today is fixed at 2026-06-15, inside Ann's 2026 range, so her shift of today is "Standard".
    const platform::ManualClock clock(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
    exec("INSERT INTO TimeTable (Timename, Intime, Outtime) VALUES ('Day', '08:00', '17:00')");
    exec("INSERT INTO Schedule (Schname, Cycles, Units, IsDefault) VALUES ('Standard', 1, 1, 0)");
    exec("INSERT INTO Userinfo (Userid, Name, Deptid, ClassFlag) VALUES ('1', 'Ann', 1, 1)");
    // Bob has no shift, so his cell must read the same before and after the rename.
    exec("INSERT INTO Userinfo (Userid, Name, Deptid, ClassFlag) VALUES ('2', 'Bob', 1, 0)");
    exec("INSERT INTO Usershift (Userid, Schid, BeginDate, EndDate) "
         "SELECT '1', Schid, '2026-01-01', '2026-12-31' FROM Schedule WHERE Schname = 'Standard'");
    window->command(cmd::S_ClassSet)->trigger();
    const TStaffSchedulesPage &staff = *pages.scheduling.staff;
    // Column 3 of the staff grid holds each person's shift of today.
    const QStringList before = column(staff.cxGridDBTableView11, 3);
    ASSERT_EQ(before.size(), 2);
    ASSERT_EQ(before[0], QStringLiteral("Standard"));

    openShifts();
    ASSERT_NO_FATAL_FAILURE(clickShift(QStringLiteral("Standard")));
    TShiftsPage &shifts = *pages.scheduling.shifts;
    shifts.B_name->setFocus();
    shifts.B_name->end(false);
    QTest::keyClicks(shifts.B_name, QStringLiteral(" week"));
    shifts.Shift_Edit->click();
    ASSERT_EQ(storedShift(), QStringList{"Standard week 1 1 0"});

    // Back on the list through its tab, as the operator goes.
    testsupport::child<QTabWidget>(*window, "PageControl4")->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_EQ(column(staff.cxGridDBTableView11, 3), (QStringList{QStringLiteral("Standard week"), before[1]}));
}

// Each parameterised test runs once on SQLite and once on PostgreSQL, named after the backend.
INSTANTIATE_TEST_SUITE_P(Databases, SchedulingPageOnDatabaseTest,
                         ::testing::Values(testsupport::Backend::Sqlite, testsupport::Backend::Postgres),
                         testsupport::BackendParamName);

TEST_F(SchedulingPageTest, TheDefaultShiftMovesOnlyWhenTheOperatorAgreesAndUsedRowsStay)
{
    exec("INSERT INTO TimeTable (Timename, Intime, Outtime) VALUES ('Day', '08:00', '17:00')");
    window->command(cmd::S_ClassSet)->trigger();
    window->showPage(core::PageSlot::Scheduling, 1);
    TShiftsPage &shifts = *pages.scheduling.shifts;
    shifts.B_name->setText(QStringLiteral("A"));
    // A checked default box makes the shift being added the default.
    shifts.B_mrbc->setChecked(true);
    shifts.Shift_Add->click(); // the first default asks nothing
    shifts.B_name->setText(QStringLiteral("B"));
    // The second default is declined, so "B" is not stored at all and "A" remains the default.
    ui.setNextAnswer(false);
    shifts.Shift_Add->click();
    EXPECT_EQ(rows("SELECT Schname FROM Schedule ORDER BY Schid"), QStringList{"A"});
    ASSERT_EQ(ui.questions().size(), 1u);
    // The question names the current default, "A", in quotes.
    EXPECT_TRUE(ui.questions().back().message.contains(QStringLiteral("“A”")));
    ui.setNextAnswer(true);
    // After a Yes, the default moves to "B" and only "B" is marked default.
    shifts.Shift_Add->click();
    EXPECT_EQ(rows("SELECT Schname FROM Schedule WHERE IsDefault=1"), QStringList{"B"});
    // "a" is refused as already existing even though only "A" is stored, so names are compared
    // regardless of case.
    shifts.B_name->setText(QStringLiteral("a"));
    shifts.B_mrbc->setChecked(false);
    shifts.Shift_Add->click();
    EXPECT_EQ(ui.infoMessages().last(), QStringLiteral("名称“a”已经存在，请换一个名称！"));

    // A period on a shift's day and a shift in a person's schedule are not deleted.
    exec("INSERT INTO Schtime (Schid, BeginDay, Timeid) VALUES (1, 1, 1)");
    exec("INSERT INTO Usershift (Userid, Schid, BeginDate, EndDate) VALUES ('1', 1, '2026-01-01', '2026-12-31')");
    TPeriodsPage &periods = *pages.scheduling.periods;
    window->showPage(core::PageSlot::Scheduling, 0);
    periods.cxGridDBTableView9->selectRow(0);
    periods.Time_Del->click();
    EXPECT_EQ(ui.infoMessages().last(), QStringLiteral("该时段已被使用，需要先删除相关的班次！"));
    window->showPage(core::PageSlot::Scheduling, 1);
    shifts.cxGridDBTableView10->selectRow(0);
    shifts.Shift_Del->click();
    EXPECT_EQ(ui.infoMessages().last(), QStringLiteral("该班次已被使用，需要先删除相关的排班记录！"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM TimeTable"), QStringList{"1"});
    // One period and two shifts remain, so both refused deletions wrote nothing.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Schedule"), QStringList{"2"});
}

TEST_F(SchedulingPageTest, ATemporaryScheduleIsEditedThenSavedAndCancelledForTheSelectedPeople)
{
    exec("INSERT INTO TimeTable (Timename, Intime, Outtime) VALUES ('Day', '08:00', '17:00')");
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('1', 'Ann', 1)");
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('2', 'Bob', 1)");
    window->command(cmd::S_ClassSet)->trigger();
    TStaffSchedulesPage &staff = *pages.scheduling.staff;
    // Monday 03-02 to Sunday 03-08 is seven days, the seven rows the placement dialog offers.
    staff.SDate->setDate(QDate(2026, 3, 2));
    staff.EDate->setDate(QDate(2026, 3, 8));
    // Nobody is selected yet, so setting a temporary schedule is refused with a message.
    staff.T_Set->click();
    EXPECT_EQ(ui.infoMessages().last(), QStringLiteral("尚未选择员工，请首先选择要进行临时排班的员工！"));
    // Everyone is selected and the question that follows is answered Yes; the page then locks the
    // dates and enables saving.
    staff.T_All->click();
    ui.setNextAnswer(true);
    staff.T_Set->click();
    ASSERT_TRUE(staff.editingTemporary());
    EXPECT_FALSE(staff.SDate->isEnabled());
    EXPECT_TRUE(staff.T_Save->isEnabled());

    // Checks the given 0-based days of the seven in the placement dialog, confirms, and starts the
    // placement with T_add.
    const auto place = [&staff](std::vector<int> days) {
        testsupport::whenShown<TFrmAppAdd>([days = std::move(days)](TFrmAppAdd *dialog) {
            ASSERT_EQ(dialog->CB_List->count(), 7);
            for (int d : days)
                dialog->CB_List->item(d)->setCheckState(Qt::Checked);
            dialog->S_OK->click();
        });
        staff.T_add->click();
    };
    // Days 0 and 2 are 03-02 and 03-04. Placing day 2 again brings a message naming 03-04 and its
    // period.
    place({0, 2});
    place({2});
    EXPECT_TRUE(ui.infoMessages().last().contains(ScheduleDayLabel(QDate(2026, 3, 4)) + QStringLiteral(":Day(08:00-17:00)")))
        << ui.infoMessages().last().toStdString();
    staff.T_Save->click();
    EXPECT_FALSE(staff.editingTemporary());
    // Each of the two people gets period 1 on 03-02 and 03-04.
    EXPECT_EQ(rows("SELECT Userid || ' ' || Workdate || ' ' || Timeid FROM UserTempshift WHERE Timeid<>-1 ORDER BY Userid, Workdate"),
              (QStringList{"1 2026-03-02 1", "1 2026-03-04 1", "2 2026-03-02 1", "2 2026-03-04 1"}));
    // The other five days of the week are stored with Timeid -1: 5 days × 2 people = 10 rows.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM UserTempshift WHERE Timeid=-1"), QStringList{"10"});

    // The deletion is confirmed, and it removes every temporary row, the -1 rows included.
    ui.setNextAnswer(true);
    staff.T_Delete->click();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM UserTempshift"), QStringList{"0"});
}

TEST_F(SchedulingPageTest, AtTheSmallestScreenTheStaffPageShowsItsFieldsTreeAndColumnsWhole)
{
    exec("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, 'Production planning and control', 1)");
    exec("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (3, 'Quality assurance laboratory', 2)");
    exec("INSERT INTO Userinfo (Userid, UserCode, Name, Deptid) VALUES ('1', '20260001', 'Annabelle Fitzgerald-Smith', 1)");
    chooseLanguage(QStringLiteral("English"));
    // A 1366 × 768 window in English with long department and person names; every field, the tree
    // and every column must be at least as wide as their size hints.
    window->resize(1366, 768);
    window->command(cmd::S_ClassSet)->trigger();
    TStaffSchedulesPage &staff = *pages.scheduling.staff;
    window->showPage(core::PageSlot::Scheduling, 2);
    QApplication::processEvents();
    ASSERT_TRUE(staff.isVisible());
    ASSERT_EQ(staff.cxGridDBTableView11->rowCount(), 1);

    for (QLineEdit *field : {staff.U_Sel, staff.U_Sel2})
        EXPECT_GE(field->width(), field->sizeHint().width()) << field->objectName().toStdString();
    const QAbstractItemView *tree = staff.cxTreeView4;
    // The tree is reached as a QAbstractItemView because sizeHintForColumn is public there but
    // protected in QTreeView and QTableView; the same holds for the table below.
    EXPECT_GE(staff.cxTreeView4->viewport()->width(), tree->sizeHintForColumn(0));
    const QHeaderView *header = staff.cxGridDBTableView11->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << c;
        EXPECT_GE(header->sectionSize(c), static_cast<const QAbstractItemView *>(staff.cxGridDBTableView11)->sizeHintForColumn(c)) << c;
    }
    EXPECT_EQ(header->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
}

TEST_F(SchedulingPageTest, AViewThatCannotBeReadSaysSoWithTheDatabasesMessageNotThatASaveFailed)
{
    exec("INSERT INTO Userinfo (Userid, Name, Deptid, ClassFlag) VALUES ('1', 'Ann', 1, 1)");
    // With the table gone, reading the preview fails.
    exec("DROP TABLE Usershift"); // the engine's preview reads the person's shifts from it
    window->command(cmd::S_ClassSet)->trigger();
    TStaffSchedulesPage &staff = *pages.scheduling.staff;
    ASSERT_EQ(staff.cxGridDBTableView11->rowCount(), 1);
    staff.cxGridDBTableView11->selectRow(0);
    staff.cxGridDBTableView11CellClick();
    ASSERT_FALSE(ui.infoMessages().isEmpty());
    const QString shown = ui.infoMessages().last();
    const QString failed = QStringLiteral("无法显示排班计划：");
    // The message starts with the fixed prefix and carries more text after it, and it does not use
    // the wording of a failed save.
    EXPECT_TRUE(shown.startsWith(failed)) << shown.toStdString();
    EXPECT_GT(shown.size(), failed.size()) << "the database's reason follows";
    EXPECT_FALSE(shown.contains(QStringLiteral("保存失败")));
}

TEST_F(SchedulingPageTest, TheHandlersCheckTheRightOfTheirPage)
{
    // Every rights check passes except for the one item, so only the action guarded by it is
    // refused.
    core::setRightsCheck([](const QString &item) { return item != QLatin1String("C_Power2_1"); });
    window->command(cmd::S_ClassSet)->trigger();
    TPeriodsPage &periods = *pages.scheduling.periods;
    periods.T_Name4->setText(QStringLiteral("Day"));
    periods.T_Name4Exit();
    periods.T_intime->setText(QStringLiteral("08:00"));
    periods.T_intimeExit();
    periods.T_outtime->setText(QStringLiteral("17:00"));
    periods.T_outtimeExit();
    // The add is refused with the no-right message and no period row is written.
    periods.Time_Add->click();
    EXPECT_EQ(ui.infoMessages(), QStringList{"没有操作权限！"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM TimeTable"), QStringList{"0"});
}

TEST_F(SchedulingPageTest, BeforeAnyShiftIsClickedTheDaysShowInTheProgramsLanguage)
{
    const struct {
        const char *language;
        QStringList weekdays;
        QStringList header;
    } cases[] = {
        {"English",
         {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
         {"Date", "Time slot 1", "Time slot 2", "Time slot 3", "Time slot 4"}},
        {"Chinese",
         {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
         {"日期", "上班时段一", "上班时段二", "上班时段三", "上班时段四"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Each language gets a fresh start before any shift is clicked; the day names and the grid
        // header must already be in that language.
        ASSERT_NO_FATAL_FAILURE(restartIn(QString::fromUtf8(c.language)));
        openShifts();
        const TShiftsPage &shifts = *pages.scheduling.shifts;
        EXPECT_EQ(shifts.B_dw->currentIndex(), cycleUnit::Weeks);
        EXPECT_EQ(column(shifts.B_List, 0), c.weekdays);
        EXPECT_EQ(header(shifts.B_List), c.header);
    }
}

TEST_F(SchedulingPageTest, ALanguageSwitchReachesEverySchedulingPageAndKeepsWhatTheCombosHold)
{
    addStandardShift();
    exec("INSERT INTO Userinfo (Userid, Name, Deptid, ClassFlag) VALUES ('1', 'Ann', 1, 0)");
    core::LoginUser.Powers[3] |= 0x100; // the leaving-staff right: the staff tree ends with its node
    dm->setLangText(core::GetLangText); // the schedule column's texts, as the program wires them
    TShiftsPage &shifts = *pages.scheduling.shifts;
    TStaffSchedulesPage &staff = *pages.scheduling.staff;
    openShifts();
    ASSERT_NO_FATAL_FAILURE(clickShift(QStringLiteral("Standard")));
    // The month unit gives 31 rows; the operator has not saved this change.
    shifts.B_dw->setCurrentIndex(cycleUnit::Months); // the operator's unsaved choice
    ASSERT_EQ(shifts.B_List->rowCount(), 31);
    window->command(cmd::S_ClassSet)->trigger(); // the staff schedules show, the shifts do not
    ASSERT_FALSE(shifts.isVisible());
    ASSERT_EQ(staff.cxGridDBTableView11->rowCount(), 1);

    const struct {
        const char *language;
        QStringList units;
        QString firstDay, dayHeader, leavingStaff, noSchedule, shiftsCaption;
    } cases[] = {
        {"English", {"Day", "Week", "Month"}, "1 of the month", "Date", "Former staff", "No schedule", "Shift name:"},
        {"Chinese", {"天", "周", "月"}, "1 日", "日期", "离职人员", "不排班", "班次名称："},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // After each switch, the unit combo's texts are translated while its choice stays on
        // months. The grid keeps its 31 rows and the days it held, and the staff page's tree,
        // header and schedule column change language too.
        chooseLanguage(QString::fromUtf8(c.language));
        EXPECT_EQ(items(shifts.B_dw), c.units);
        EXPECT_EQ(shifts.B_dw->currentIndex(), cycleUnit::Months);
        ASSERT_EQ(shifts.B_List->rowCount(), 31);
        EXPECT_EQ(shifts.B_List->item(0, 0)->text(), c.firstDay);
        EXPECT_EQ(column(shifts.B_List, 1).mid(0, 7), (QStringList{"", "Day", "Day", "Day", "Day", "Day", ""}));
        EXPECT_EQ(header(shifts.B_List).value(0), c.dayHeader);
        EXPECT_EQ(shifts.findChild<QLabel *>(QStringLiteral("lbl_B_name"))->text(), c.shiftsCaption);
        EXPECT_EQ(header(staff.B_List2).value(0), c.dayHeader);
        const QAbstractItemModel *tree = staff.cxTreeView4->model();
        EXPECT_EQ(tree->index(tree->rowCount() - 1, 0).data().toString(), c.leavingStaff);
        EXPECT_EQ(staff.cxGridDBTableView11->item(0, 3)->text(), c.noSchedule);
    }

    // The switches changed nothing the operator did not: back on weeks, Modify stores the shift as it was.
    shifts.B_dw->setCurrentIndex(cycleUnit::Weeks);
    window->showPage(core::PageSlot::Scheduling, 1);
    shifts.Shift_Edit->click();
    EXPECT_EQ(storedShift(), QStringList{"Standard 1 1 0"});
    EXPECT_EQ(storedDays(), (QStringList{"1:1", "2:1", "3:1", "4:1", "5:1"}));
}

} // namespace
