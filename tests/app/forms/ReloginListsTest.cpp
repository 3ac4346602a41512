// "Log on again" as an operator of one department: every page that the operator before filled
// (the personnel list, the records, the statistics and analysis results, the person lists of the
// records, statistics and data pages, the data pages' lists, the access page's people) shows
// nobody outside the new operator's departments, on SQLite and on PostgreSQL; neither do the
// results of a statistics run or a reload the operator before started and that end after it.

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
#include "personnel/people/PeopleTableModel.h"
#include "personnel/people/PersonPicker.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/memtable/MemTable.h"
#include "support/SchemaDatabase.h"
#include "support/forms/WhenShown.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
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
    EXPECT_FALSE(window.command(QStringLiteral("S_ModifyU"))->isEnabled()) << "nobody to modify";
    for (const char *command : {"S_Report", "S_ExportData", "S_SaveResult"})
        EXPECT_FALSE(window.command(QLatin1String(command))->isEnabled()) << command << ": no results to use";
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
