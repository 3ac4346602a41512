/*
 * Builds the screen audit's data set. fill starts the simulated terminal's TCP server, writes
 * departments, people, a shift, the terminal row and a month of punches with SQL on the main
 * connection, and widens the logged-in operator's department scope. It then runs the startup hooks
 * so the trees and machine list reload, and drives the main window: a personnel search, date
 * ranges and a statistics run it waits out. Each failing step adds a gtest failure and returns
 * false; rows already written stay.
 */
#include "AuditData.h"

#include "WiredProgram.h"

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FrmMain.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "core/startup/StartupHooks.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <gtest/gtest.h>

namespace apptest {

namespace {

// Upper bound, in milliseconds, on waiting for the statistics run to clear core::OpRunning.
constexpr int kRunMs = 30000;
// First day of the audited month; the ranges below run to addMonths(1).addDays(-1), its last day.
const QDate kMonth(2026, 3, 1);

// A failure records the statement and the driver's error without ending the test, and returns
// false to the caller.
bool exec(const QString &sql)
{
    QSqlQuery q(core::DM->ADOConnection1());
    if (q.exec(sql))
        return true;
    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return false;
}

} // namespace

AuditData::AuditData() : m_terminal(std::make_shared<simterminal::SimTerminal>())
{
    // Machine number 1, the same number as the FingerClient row fill inserts.
    m_terminal->withState([](simterminal::SimState &s) {
        s.machineNo = 1;
        s.model = QStringLiteral("LJ82");
    });
}

AuditData::~AuditData() = default;

bool AuditData::fill(WiredProgram &program)
{
    // The server's port goes into the terminal row's CommPort, so the program's terminal list
    // connects to this simulated terminal.
    simterminal::SimTcpServer *server = m_host.startTcpServer(m_terminal);
    if (!server) {
        ADD_FAILURE() << "the simulated terminal cannot listen";
        return false;
    }
    // Names with digits read the same in both languages.
    QStringList sql = {
        // A company named as companies are, as long as most: the boxes that show it must hold it.
        QStringLiteral("UPDATE Dept SET DeptName = '深圳市帕尔维诺拉科技有限公司' WHERE Deptid = 1"),
        QStringLiteral("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, 'D2', 1), (3, 'D3', 1)"),
        QStringLiteral("INSERT INTO Userinfo (Userid, UserCode, Name, Cardnum, Deptid) VALUES "
                       "('1', '1', 'P1', '', 2), ('2', '2', 'P2', '', 2), ('3', '3', 'P3', '', 3)"),
        QStringLiteral(
            "INSERT INTO TimeTable (Timeid, Timename, Intime, Outtime, Bintime, Eintime, Bouttime, Eouttime, "
            "Latetime, Leavetime, WorkDays, Longtime, Mustin, Mustout) VALUES "
            "(1, 'T1', '09:00', '18:00', '07:00', '12:00', '17:00', '23:00', 5, 5, 1, 480, 1, 1)"),
        QStringLiteral("INSERT INTO Schedule (Schid, Schname, Cycles, Units) VALUES (1, 'S1', 1, 1)"),
        QStringLiteral("INSERT INTO Usershift (Userid, Schid, BeginDate, EndDate) VALUES "
                       "('1', 1, '2024-01-01', '2099-12-31'), ('2', 1, '2024-01-01', '2099-12-31'), "
                       "('3', 1, '2024-01-01', '2099-12-31')"),
        QStringLiteral(
            "INSERT INTO FingerClient (ClientNumber, Clientid, ClientName, LinkMode, IPaddress, CommPort, DeviceType) "
            "VALUES (1, '1', 'G1', 1, '127.0.0.1', '%1', 0)")
            .arg(server->port()),
        QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES ('1', 1, 1), ('2', 1, 1)"),
    };
    // Days 1 to 5 of schedule 1 use timetable 1.
    for (int wd = 1; wd <= 5; ++wd)
        sql << QStringLiteral("INSERT INTO Schtime (Schid, BeginDay, Timeid) VALUES (1, %1, 1)").arg(wd);
    // Walks every day whose month is kMonth's; dayOfWeek 6 and 7, Saturday and Sunday, get no
    // punches.
    for (QDate day = kMonth; day.month() == kMonth.month(); day = day.addDays(1)) {
        if (day.dayOfWeek() > 5)
            continue;
        // arg(id) fills every %1, including a minute digit. For person 2 that gives user '2' with
        // punches at 08:52:00 and 18:02:00, so each person's times differ.
        for (int id : {1, 2, 3})
            sql << QStringLiteral("INSERT INTO Checkinout (Userid, Checktime, Checktype, Sensorid) VALUES "
                                  "('%1', '%2 08:5%1:00', 0, 1), ('%1', '%2 18:0%1:00', 1, 1)")
                       .arg(id)
                       .arg(day.toString(Qt::ISODate));
    }
    // Stops at the first failing statement.
    for (const QString &statement : sql)
        if (!exec(statement))
            return false;
    // The administrator's scope takes in the new departments and the terminal, as its pages would set.
    core::OperatorStore store(core::DM->ADOConnection1());
    if (!store.setOperatorDepts(core::LoginUser.OPid, {1, 2, 3})) {
        ADD_FAILURE() << "the administrator's departments";
        return false;
    }
    // Reloaded from the store so the in-memory login carries the scope just saved.
    core::LoginUser.DeptList = store.deptList(core::LoginUser.OPid);
    // The result is not checked here: a failure still records a gtest failure, but fill goes on.
    exec(QStringLiteral("INSERT INTO OpClient (OPid, ClientNumber) VALUES (%1, 1)").arg(core::LoginUser.OPid));
    core::runHook(core::startupHooks().refreshDeptTrees);
    core::runHook(core::startupHooks().fillMachineList);

    core::TFrmMain &window = program.window();
    // P1, P2 and P3 all start with "P", so the search must show exactly these three rows.
    window.personnelSearch().name->setText(QStringLiteral("P"));
    window.command(QStringLiteral("S_SearchU"))->trigger();
    if (window.personnelArea().people->model()->rowCount() != 3) {
        ADD_FAILURE() << "the personnel grid does not show the three people";
        return false;
    }

    window.statisticsBar().from->setDate(kMonth);
    window.statisticsBar().to->setDate(kMonth.addMonths(1).addDays(-1));
    window.recordsBar().from->setDate(kMonth);
    window.recordsBar().to->setDate(kMonth.addMonths(1).addDays(-1));
    program.ui().setNextAnswer(true); // run the statistics
    window.command(QStringLiteral("S_Check"))->trigger();
    QDeadlineTimer deadline(kRunMs);
    // Pumps events in slices of at most 20 ms so the queued work of the run proceeds while
    // waiting; core::OpRunning still set at the deadline counts as a failure.
    while (core::OpRunning && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (core::OpRunning) {
        ADD_FAILURE() << "the statistics run did not end";
        return false;
    }
    return true;
}

} // namespace apptest
