// "Log on again" as an operator of one department: every page that the operator before filled
// (the personnel list, the records, the statistics and analysis results, the person lists of the
// records, statistics and data pages, the data pages' lists, the access page's people, the staff
// schedules with a temporary schedule being edited) shows nobody outside the new operator's
// departments, on SQLite and on PostgreSQL; neither do the results of a statistics run or a reload
// the operator before started and that end after it. The temporary schedule's Save writes nobody
// outside the operator's departments; the re-login leaves no date range reversed, and a command
// given one says so.

#include "AuditData.h"
#include "WiredProgram.h"

#include "attendance/records/RecordGridModel.h"
#include "core/database/DataModule.h"
#include "core/forms/FrmLogin.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/language/LanguageGlobals.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "core/security/PasswordHash.h"
#include "core/settings/AttIni.h"
#include "core/settings/ConnectionString.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/scheduling/FrmClassTime.h"
#include "personnel/people/PeopleTableModel.h"
#include "personnel/people/PersonPicker.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/memtable/MemTable.h"
#include "support/SchemaDatabase.h"
#include "support/forms/ChooseLanguage.h"
#include "support/forms/WhenShown.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testsupport::Backend;

// The people a page shows, with what brings it to the front as the operator would.
struct PageCase {
    const char *name;
    std::function<void(core::TFrmMain &)> open;
    std::function<QStringList(core::TFrmMain &)> people;
};

void exec(const QString &sql)
{
    QSqlQuery q(core::DM->ADOConnection1());
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

QStringList comboPeople(const QComboBox *combo)
{
    QStringList ids;
    for (int i = 0; combo && i < combo->count(); ++i)
        if (combo->itemText(i) != core::SelAll)
            ids << personnel::personIdOfItem(combo->itemText(i));
    return ids;
}

QStringList gridColumn(const QTableView *view, int column)
{
    QStringList ids;
    for (int r = 0; view && r < view->model()->rowCount(); ++r)
        ids << view->model()->index(r, column).data().toString();
    return ids;
}

// Every item of a tree of people (the access page's lists) that carries a user id.
QStringList treePeople(const QAbstractItemModel *model, const QModelIndex &parent = {})
{
    QStringList ids;
    for (int r = 0; model && r < model->rowCount(parent); ++r) {
        const QModelIndex item = model->index(r, 0, parent);
        if (const QVariant id = item.data(Qt::UserRole); id.isValid())
            ids << id.toString();
        ids << treePeople(model, item);
    }
    return ids;
}

// The user ids of a calculation table's rows (the result grids and the reports read them).
QStringList tablePeople(apptest::WiredProgram &program, const QString &name)
{
    QStringList ids;
    for (platform::AbstractMemTable *table : program.memoryTables()) {
        if (table->name() != name)
            continue;
        const int field = table->fieldIndex(QStringLiteral("Uid"));
        for (int r = 0; field >= 0 && r < table->rowCount(); ++r)
            ids << QString::number(qint64(table->value(r, field).toDouble()));
    }
    return ids;
}

template <class T> T *child(core::TFrmMain &window, const char *name)
{
    return window.findChild<T *>(QLatin1String(name));
}

void trigger(core::TFrmMain &window, const char *command)
{
    window.command(QLatin1String(command))->trigger();
}

// Creates an operator with every right who manages department 3 only, and logs him on with
// "Log on again".
void logOnAgainAsClerkOfD3(core::TFrmMain &window)
{
    core::OperatorStore store(core::DM->ADOConnection1());
    core::RightsMasks everything;
    everything.fill(-1);
    const auto group = store.addGroup(QStringLiteral("all rights"), everything);
    ASSERT_TRUE(group);
    const auto clerk =
        store.addOperator(QStringLiteral("clerk"), *group, core::HashPassword(QStringLiteral("c-pass"), 1000));
    ASSERT_TRUE(clerk);
    ASSERT_TRUE(store.setOperatorDepts(*clerk, {3}));
    testsupport::whenShown<core::TFrmLogin>([](core::TFrmLogin *login) {
        login->U_Name->setText(QStringLiteral("clerk"));
        QTest::keyClick(login->U_Name, Qt::Key_Return);
        login->U_Pass->setText(QStringLiteral("c-pass"));
        QTest::keyClick(login->U_Pass, Qt::Key_Return);
    });
    trigger(window, "S_ReLoad");
    ASSERT_EQ(core::LoginUser.OPName, QStringLiteral("CLERK"));
    ASSERT_TRUE(window.isVisible());
}

// Holds the long-work worker before each job while it is closed (for at most half a minute, so
// that a test that never opens it fails rather than hangs).
struct LongWorkGate {
    std::atomic<bool> closed{false};
    std::atomic<bool> holding{false};
    QSemaphore opened;

    void pass()
    {
        if (!closed)
            return;
        holding = true;
        opened.tryAcquire(1, 30000);
    }
    void open()
    {
        closed = false;
        opened.release();
    }
};

using ReloginLists = apptest::WiredProgramOnDatabase;

TEST_P(ReloginLists, AnOperatorLoggedOnAgainSeesNobodyOutsideHisDepartments)
{
    PALVENORA_REQUIRE_BACKEND(GetParam());
    apptest::WiredProgram program(onThisDatabase());
    ASSERT_TRUE(program.start());
    ASSERT_EQ(core::DM->ADOConnection1().driverName(), GetParam() == Backend::Postgres ? "QPSQL" : "QSQLITE");
    core::TFrmMain &window = program.window();

    // The administrator's screens: departments D2 (people 1, 2) and D3 (person 3), a month of
    // punches and a statistics run over it, a leave and a changed punch of 1 and of 3.
    apptest::AuditData data;
    ASSERT_TRUE(data.fill(program));
    const QDate today = platform::Clock::now().date();
    const QString yesterday = today.addDays(-1).toString(Qt::ISODate);
    exec(QStringLiteral("INSERT INTO UserLeave (Userid, BeginTime, EndTime, LeaveClassid, Whys) VALUES "
                        "('1', '%1 00:00:00', '%1 23:59:59', 0, 'x'), ('3', '%1 00:00:00', '%1 23:59:59', 0, 'x')")
             .arg(today.toString(Qt::ISODate)));
    exec(QStringLiteral("INSERT INTO CheckLog (Userid, Checktime, Checktype, Sensorid, OPFlag, Whys, OPname) VALUES "
                        "('1', '%1 12:00:00', 0, 1, 2, 'x', 'ADMIN'), ('3', '%1 12:00:00', 0, 1, 2, 'x', 'ADMIN')")
             .arg(yesterday));
    core::MainState.DeptTreesDirty = true; // the trees and their person lists take in D2 and D3
    core::runHook(core::startupHooks().refreshDeptTrees);

    bool relogged = false;
    const PageCase pages[] = {
        {"personnel list", [](core::TFrmMain &w) { w.ribbon().setCurrentTab(1); },
         [](core::TFrmMain &w) {
             QStringList ids;
             const auto *model = qobject_cast<personnel::PeopleTableModel *>(w.personnelArea().people->model());
             for (int r = 0; model && r < model->rowCount(); ++r)
                 ids << model->person(r).Userid;
             return ids;
         }},
        {"records", [](core::TFrmMain &w) { w.ribbon().setCurrentTab(3); },
         [](core::TFrmMain &w) {
             QStringList ids;
             const auto *model = dynamic_cast<attendance::RecordGridModel *>(w.recordsGrid()->model());
             for (int r = 0; model && r < model->rowCount(); ++r)
                 ids << model->recordAt(r).value(1).toString();
             return ids;
         }},
        {"records' person list", [](core::TFrmMain &w) { w.ribbon().setCurrentTab(3); },
         [](core::TFrmMain &w) { return comboPeople(w.recordsBar().person); }},
        {"statistics' person list", [](core::TFrmMain &w) { w.ribbon().setCurrentTab(4); },
         [](core::TFrmMain &w) { return comboPeople(w.statisticsBar().person); }},
        {"statistics results", [](core::TFrmMain &w) { w.ribbon().setCurrentTab(4); },
         [&program](core::TFrmMain &) { return tablePeople(program, QStringLiteral("MemStat")); }},
        {"analysis of the punches", [](core::TFrmMain &w) { w.ribbon().setCurrentTab(4); },
         [&program](core::TFrmMain &) { return tablePeople(program, QStringLiteral("MemRecord2")); }},
        {"leave list", [](core::TFrmMain &w) { trigger(w, "S_Leave"); },
         [](core::TFrmMain &w) { return gridColumn(child<QTableView>(w, "cxGridDBTableView14"), 1); }},
        {"leave page's person list", [](core::TFrmMain &w) { trigger(w, "S_Leave"); },
         [](core::TFrmMain &w) { return comboPeople(child<QComboBox>(w, "U_Code")); }},
        {"forgotten punch's person list", [](core::TFrmMain &w) { trigger(w, "S_ForgetAtt"); },
         [](core::TFrmMain &w) { return comboPeople(child<QComboBox>(w, "U_Code2")); }},
        {"collective punch's people",
         [](core::TFrmMain &w) {
             w.ribbon().setCurrentTab(5);
             trigger(w, "S_GroupAtt");
         },
         [](core::TFrmMain &w) { return gridColumn(child<QTableView>(w, "cxGridDBTableView15"), 0); }},
        {"record change log",
         [&relogged](core::TFrmMain &w) {
             trigger(w, "S_ModifyLog");
             if (auto *find = child<QPushButton>(w, "Button11"); find && !relogged)
                 find->click(); // the administrator's search; the operator after him searches nothing
         },
         [](core::TFrmMain &w) { return gridColumn(child<QTableView>(w, "cxGridDBTableView17"), 1); }},
        {"record change log's person list", [](core::TFrmMain &w) { trigger(w, "S_ModifyLog"); },
         [](core::TFrmMain &w) { return comboPeople(child<QComboBox>(w, "U_Code6")); }},
        {"staff schedules' people",
         [&relogged, &program](core::TFrmMain &w) {
             trigger(w, "S_ClassSet");
             if (relogged)
                 return;
             // The administrator starts a temporary schedule for everybody and leaves it open.
             child<QPushButton>(w, "T_All")->click();
             program.ui().setNextAnswer(true);
             child<QPushButton>(w, "T_Set")->click();
         },
         [](core::TFrmMain &w) { return gridColumn(child<QTableView>(w, "cxGridDBTableView11"), 0); }},
        {"access groups' people", [](core::TFrmMain &w) { trigger(w, "S_AccessSet"); },
         [](core::TFrmMain &w) {
             return treePeople(child<QTreeView>(w, "cxGrid16")->model())
                 + treePeople(child<QTreeView>(w, "cxGrid15")->model());
         }},
    };

    // The administrator lists the company on the personnel tab and the month's records.
    window.ribbon().setCurrentTab(1);
    QTreeView *tree = window.personnelArea().departments;
    emit tree->clicked(tree->model()->index(0, 0));
    window.ribbon().setCurrentTab(3);
    trigger(window, "S_Search");
    for (const PageCase &page : pages) {
        page.open(window);
        const QStringList ids = page.people(window);
        EXPECT_TRUE(ids.contains("1") || ids.contains("2"))
            << page.name << " lists only " << ids.join(',').toStdString();
    }

    // An operator who manages D3 only logs on again.
    ASSERT_NO_FATAL_FAILURE(logOnAgainAsClerkOfD3(window));
    relogged = true;

    for (const PageCase &page : pages) {
        page.open(window);
        const QStringList ids = page.people(window);
        for (const QString &id : ids)
            EXPECT_EQ(id, QStringLiteral("3")) << page.name << " lists " << ids.join(',').toStdString();
    }
    EXPECT_FALSE(child<QPushButton>(window, "T_Save")->isEnabled()) << "the temporary schedule before is ended";
    EXPECT_TRUE(child<QPushButton>(window, "T_Set")->isEnabled());
    EXPECT_FALSE(window.command(QStringLiteral("S_ModifyU"))->isEnabled()) << "nobody to modify";
    for (const char *command : {"S_Report", "S_ExportData", "S_SaveResult"})
        EXPECT_FALSE(window.command(QLatin1String(command))->isEnabled()) << command << ": no results to use";
}

int count(const QString &sql)
{
    QSqlQuery q(core::DM->ADOConnection1());
    EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.value(0).toInt();
}

// The operator of D3 edits a temporary schedule of his person 3, who is moved to D2 meanwhile (by
// another workstation): Save writes nothing and says why, in each language; the editing stays.
TEST_P(ReloginLists, ATemporaryScheduleIsNotSavedForAnybodyOutsideTheOperatorsDepartments)
{
    PALVENORA_REQUIRE_BACKEND(GetParam());
    apptest::WiredProgram program(onThisDatabase());
    ASSERT_TRUE(program.start());
    core::TFrmMain &window = program.window();
    apptest::AuditData data;
    ASSERT_TRUE(data.fill(program));
    ASSERT_NO_FATAL_FAILURE(logOnAgainAsClerkOfD3(window));

    trigger(window, "S_ClassSet");
    ASSERT_EQ(gridColumn(child<QTableView>(window, "cxGridDBTableView11"), 0), QStringList{"3"});
    child<QPushButton>(window, "T_All")->click();
    program.ui().setNextAnswer(true);
    child<QPushButton>(window, "T_Set")->click();
    ASSERT_TRUE(child<QPushButton>(window, "T_Save")->isEnabled());
    exec(QStringLiteral("UPDATE Userinfo SET Deptid = 2 WHERE Userid = '3'"));

    const std::pair<const char *, const char *> told[] = {
        {"English", "Nothing was saved: these people are not in your departments: 3"},
        {"Chinese", "未保存：以下人员不在您管理的部门中：3"},
    };
    for (const auto &[language, text] : told) {
        ASSERT_NO_FATAL_FAILURE(testsupport::chooseLanguage(window, QString::fromLatin1(language)));
        const std::size_t infosBefore = program.ui().infos().size();
        child<QPushButton>(window, "T_Save")->click();
        ASSERT_EQ(program.ui().infos().size(), infosBefore + 1) << language;
        EXPECT_EQ(program.ui().infos().back().message, QString::fromUtf8(text));
        EXPECT_TRUE(child<QPushButton>(window, "T_Save")->isEnabled()) << "still editing";
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UserTempshift")), 0);
}

// After a re-login, the operator now logged on edits a temporary schedule: hiding the window to
// the tray and showing it again, twice, and a lock he opens again keep his unsaved work; Save
// then stores it. Only the re-login itself ended the editing of the operator before.
TEST_P(ReloginLists, HidingShowingAndLockingAfterAReloginKeepTheTemporaryScheduleBeingEdited)
{
    PALVENORA_REQUIRE_BACKEND(GetParam());
    apptest::WiredProgram program(onThisDatabase());
    ASSERT_TRUE(program.start());
    core::TFrmMain &window = program.window();
    apptest::AuditData data; // person 3 of D3 on S1: T1 from Monday to Friday
    ASSERT_TRUE(data.fill(program));
    ASSERT_NO_FATAL_FAILURE(logOnAgainAsClerkOfD3(window));

    trigger(window, "S_ClassSet");
    child<QDateEdit>(window, "SDate")->setDate(QDate(2026, 3, 2)); // Monday to Sunday
    child<QDateEdit>(window, "EDate")->setDate(QDate(2026, 3, 8));
    child<QPushButton>(window, "T_All")->click();
    program.ui().setNextAnswer(true);
    child<QPushButton>(window, "T_Set")->click();
    auto *days = child<QTableWidget>(window, "B_List2");
    ASSERT_EQ(days->rowCount(), 7);
    child<QPushButton>(window, "T_Clear")->click();
    testsupport::whenShown<personnel::TFrmAppAdd>([](personnel::TFrmAppAdd *dialog) {
        dialog->CB_List->item(5)->setCheckState(Qt::Checked); // Saturday
        dialog->S_OK->click();
    });
    child<QPushButton>(window, "T_add")->click();
    const auto firstPeriods = [days] {
        QStringList names;
        for (int r = 0; r < days->rowCount(); ++r)
            names << (days->item(r, 1) ? days->item(r, 1)->text() : QString());
        return names;
    };
    const QStringList edited = {"", "", "", "", "", "T1", ""};
    ASSERT_EQ(firstPeriods(), edited);

    const auto stillEditing = [&](const char *after) {
        EXPECT_TRUE(window.isVisible()) << after;
        EXPECT_TRUE(child<QPushButton>(window, "T_Save")->isEnabled()) << after;
        EXPECT_FALSE(child<QPushButton>(window, "T_Set")->isEnabled()) << after;
        EXPECT_EQ(firstPeriods(), edited) << after;
    };
    for (const char *after : {"the first hide and show", "the second hide and show"}) {
        child<QAction>(window, "Hide1")->trigger(); // the tray menu's Hide and Show
        ASSERT_FALSE(window.isVisible());
        child<QAction>(window, "Show1")->trigger();
        stillEditing(after);
    }
    testsupport::whenShown<core::TFrmLogin>([](core::TFrmLogin *login) {
        login->U_Pass->setText(QStringLiteral("c-pass"));
        QTest::keyClick(login->U_Pass, Qt::Key_Return);
    });
    trigger(window, "S_Lock");
    ASSERT_EQ(core::LoginUser.OPName, QStringLiteral("CLERK"));
    stillEditing("the lock");

    child<QPushButton>(window, "T_Save")->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UserTempshift WHERE Userid = '3' AND Timeid = 1 "
                                   "AND Workdate = '2026-03-07'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UserTempshift WHERE Userid = '3' AND Timeid = -1")), 6);
}

// "Log on again" sets From of the records, statistics and terminal bars to this month's first day:
// a To the operator before left earlier becomes today. Then a reversed range given to the record
// query, the statistics run, the reload of results and the terminals' record query is told, in
// each language, and nothing runs.
TEST_P(ReloginLists, AReloginLeavesNoRangeReversedAndAReversedRangeIsTold)
{
    PALVENORA_REQUIRE_BACKEND(GetParam());
    apptest::WiredProgram program(onThisDatabase());
    ASSERT_TRUE(program.start());
    core::TFrmMain &window = program.window();
    const QDate today = platform::Clock::now().date();
    const QDate firstOfMonth(today.year(), today.month(), 1);
    const std::pair<QDateEdit *, QDateEdit *> ranges[] = {
        {window.recordsBar().from, window.recordsBar().to},
        {window.statisticsBar().from, window.statisticsBar().to},
        {window.terminalRecordQuery().from, window.terminalRecordQuery().to}};
    for (const auto &[from, to] : ranges) { // last month's range
        from->setDate(firstOfMonth.addMonths(-1));
        to->setDate(firstOfMonth.addDays(-1));
    }
    ASSERT_NO_FATAL_FAILURE(logOnAgainAsClerkOfD3(window));
    for (const auto &[from, to] : ranges) {
        EXPECT_EQ(from->date().toString(Qt::ISODate), firstOfMonth.toString(Qt::ISODate))
            << from->objectName().toStdString();
        EXPECT_EQ(to->date().toString(Qt::ISODate), today.toString(Qt::ISODate)) << to->objectName().toStdString();
    }

    const std::pair<const char *, const char *> told[] = {
        {"English", "The start date is after the end date; please choose the dates again."},
        {"Chinese", "开始日期晚于结束日期，请重新选择日期！"},
    };
    for (const auto &[language, text] : told) {
        ASSERT_NO_FATAL_FAILURE(testsupport::chooseLanguage(window, QString::fromLatin1(language)));
        struct RangeCommand {
            const char *command;
            int tab;
            std::size_t range;
        };
        for (const auto &[command, tab, range] : {RangeCommand{"S_Search", 3, 0}, RangeCommand{"S_Check", 4, 1},
                                                  RangeCommand{"S_Select", 4, 1}, RangeCommand{"S_ReadRecord", 2, 2}}) {
            window.ribbon().setCurrentTab(tab);
            const auto [from, to] = ranges[range];
            from->setDate(today);
            to->setDate(today.addDays(-1));
            const std::size_t infosBefore = program.ui().infos().size();
            const std::size_t questionsBefore = program.ui().questions().size();
            ASSERT_TRUE(window.command(QLatin1String(command))->isEnabled()) << command;
            trigger(window, command);
            EXPECT_EQ(program.ui().infos().size(), infosBefore + 1) << command << " in " << language;
            if (program.ui().infos().size() > infosBefore) {
                EXPECT_EQ(program.ui().infos().back().message, QString::fromUtf8(text)) << command;
            }
            EXPECT_EQ(program.ui().questions().size(), questionsBefore) << command << ": nothing to confirm";
        }
    }
}

// The administrator starts a statistics run (S_Check) or a reload of the saved results (S_Select)
// over his departments D2 and D3; the job is held on the worker while an operator of D3 logs on
// again, and ends after that: the results pages, the reports and the commands that use the results
// stay as the re-login left them, with nobody of D2.
class ReloginDuringLongWork : public apptest::WiredProgramOnDatabase {
protected:
    void workEndsAfterTheRelogin(const char *command)
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        LongWorkGate gate;
        apptest::WiredProgram::Options options = onThisDatabase();
        options.longWorkGate = [&gate] { gate.pass(); };
        apptest::WiredProgram program(options);
        const auto letGo = qScopeGuard([&gate] { gate.open(); }); // a failed test leaves no job waiting
        ASSERT_TRUE(program.start());
        core::TFrmMain &window = program.window();
        apptest::AuditData data; // D2 (people 1, 2), D3 (person 3), a month of punches, a statistics run
        ASSERT_TRUE(data.fill(program));
        const auto waitForTheJob = [] { return QTest::qWaitFor([] { return !core::OpRunning; }, 60000); };
        if (QLatin1String(command) == QLatin1String("S_Select")) { // results to reload
            program.ui().setNextAnswer(true);
            trigger(window, "S_SaveResult");
            ASSERT_TRUE(waitForTheJob());
        }
        ASSERT_TRUE(tablePeople(program, QStringLiteral("MemStat")).contains(QStringLiteral("1")));

        gate.closed = true;
        program.ui().setNextAnswer(true);
        trigger(window, command);
        ASSERT_TRUE(QTest::qWaitFor([&gate] { return bool(gate.holding); }, 30000)) << "the job waits on the worker";
        ASSERT_NO_FATAL_FAILURE(logOnAgainAsClerkOfD3(window));
        const std::size_t infosBefore = program.ui().infos().size();
        gate.open();
        ASSERT_TRUE(waitForTheJob());

        window.ribbon().setCurrentTab(4);
        const auto outsideD3 = [](QStringList ids) {
            ids.removeAll(QStringLiteral("3"));
            ids.removeDuplicates();
            return ids.join(',').toStdString();
        };
        for (const char *table : {"MemStat", "MemRecord2", "MemUClass", "MemAbnor"})
            EXPECT_EQ(outsideD3(tablePeople(program, QLatin1String(table))), "") << table;
        EXPECT_EQ(outsideD3(comboPeople(window.statisticsBar().person)), "") << "the reports' person choice";
        for (const char *name : {"S_Report", "S_ExportData", "S_SaveResult"})
            EXPECT_FALSE(window.command(QLatin1String(name))->isEnabled()) << name << ": no results to use";
        EXPECT_TRUE(window.ribbon().isEnabled());
        EXPECT_EQ(program.ui().infos().size(), infosBefore) << "nothing told about the work of the operator before";
    }
};

TEST_P(ReloginDuringLongWork, AStatisticsRunEndingAfterTheReloginShowsNothing)
{
    workEndsAfterTheRelogin("S_Check");
}

TEST_P(ReloginDuringLongWork, AReloadEndingAfterTheReloginShowsNothing)
{
    workEndsAfterTheRelogin("S_Select");
}

INSTANTIATE_TEST_SUITE_P(Databases, ReloginLists, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
INSTANTIATE_TEST_SUITE_P(Databases, ReloginDuringLongWork, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
