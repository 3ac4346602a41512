// A generated company of 1,000 people with a month of schedules: the time of the schedule
// expansion for everyone, and of a whole statistics run with the stages built so far, on the
// in-memory repository and on SQLite.

#include "attendance/engine/CalcTables.h"
#include "attendance/engine/MemoryAttendanceRepository.h"
#include "attendance/engine/ScheduleExpansion.h"
#include "attendance/engine/SqlAttendanceRepository.h"
#include "attendance/engine/StatisticsRun.h"
#include "bench/EngineBench.h"
#include "core/language/LanguageTexts.h"
#include "support/SchemaDatabase.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

using namespace attendance;

namespace {

constexpr int kPeople = 1000;

Period makePeriod(int id, const char *name, const char *in, const char *out, const char *bin, const char *ein,
                  const char *bout, const char *eout)
{
    Period p;
    p.Timeid = id;
    p.Timename = QString::fromLatin1(name);
    p.Intime = QString::fromLatin1(in);
    p.Outtime = QString::fromLatin1(out);
    p.BIntime = QString::fromLatin1(bin);
    p.EIntime = QString::fromLatin1(ein);
    p.BOuttime = QString::fromLatin1(bout);
    p.EOuttime = QString::fromLatin1(eout);
    // Every period counts one working day with a Longtime of 480.
    p.Workdays = 1;
    p.Longtime = 480;
    p.MustIn = p.MustOut = true;
    return p;
}

// Four schedules (office week, two-week rota with nights, four-day cycle, month cycle), holidays,
// a temporary shift per ten people, one person in ten on automatic scheduling; four punches a day.
MemoryAttendanceRepository makeCompany()
{
    MemoryAttendanceRepository r;
    r.timeTable = {makePeriod(1, "Day", "08:00", "17:00", "07:00", "09:00", "16:00", "18:00"),
                   makePeriod(2, "Night", "22:00", "06:00", "21:00", "23:00", "05:00", "07:00"),
                   makePeriod(3, "AM", "08:00", "12:00", "07:00", "09:00", "11:30", "12:30"),
                   makePeriod(4, "PM", "13:00", "17:30", "12:30", "13:30", "17:00", "19:00")};
    // The schedule ids 1 to 4 match the fixed assignments below, which use schedule 1 + i % 4.
    r.schedules = {{1, QStringLiteral("Office"), 1, 1}, {2, QStringLiteral("Rota"), 2, 1},
                   {3, QStringLiteral("Four"), 4, 0}, {4, QStringLiteral("Month"), 1, 2}};
    // Schedule 1 gives days 1 to 5 the AM and PM periods. Schedule 2 gives days 1 to 5 the Day
    // period and days 8 to 12 the Night period.
    for (int wd = 1; wd <= 5; ++wd) {
        r.schtimes.push_back({1, wd, 3});
        r.schtimes.push_back({1, wd, 4});
        r.schtimes.push_back({2, wd, 1});
        r.schtimes.push_back({2, 7 + wd, 2});
    }
    // Schedule 3 puts Day on days 0 and 1 and Night on day 2. Schedule 4 puts Day on every even
    // day from 0 to 30, 16 days in all.
    r.schtimes.push_back({3, 0, 1});
    r.schtimes.push_back({3, 1, 1});
    r.schtimes.push_back({3, 2, 2});
    for (int d = 0; d < 31; d += 2)
        r.schtimes.push_back({4, d, 1});
    // One holiday row of 3 days, beginning on the month's first day.
    r.holidayRows = {{*parseDayText(QStringLiteral("2024-05-01")), 3}};
    const DayNumber from = *parseDayText(QStringLiteral("2024-05-01"));
    for (int i = 1; i <= kPeople; ++i) {
        Person p;
        p.Userid = QString::number(i);
        p.Name = QStringLiteral("Person %1").arg(i);
        p.Deptid = 1 + i % 10;
        p.Deptname = QStringLiteral("Department %1").arg(p.Deptid);
        // One person in ten is on automatic scheduling with periods 1 and 2 as candidates, and all
        // others get a fixed schedule; even i have Isrest set.
        p.ClassFlag = i % 10 == 0 ? 2 : 1;
        p.Isrest = i % 2 == 0;
        r.people.push_back(p);
        if (p.ClassFlag == 2) {
            r.autoClassRows.push_back({p.Userid, 1});
            r.autoClassRows.push_back({p.Userid, 2});
        } else {
            // For example, i = 3 gets schedule 4, starting 43 days before the month. Because i %
            // 10 == 3, that person also gets a temporary shift row at from + 10.
            r.usershifts.push_back({p.Userid, {1 + i % 4, from - 40 - i % 20, from + 3650}});
            if (i % 10 == 3)
                r.tempshiftRows.push_back({p.Userid, {from + 10, 2}});
        }
        for (int d = 0; d < 31; ++d) {
            const Seconds day = startOfDay(from + d);
            for (Seconds t : {8 * 3600 - 120, 12 * 3600 + 30, 13 * 3600 - 60, 17 * 3600 + 300}) {
                PunchRow pr;
                pr.Userid = p.Userid;
                pr.Checktime = day + t + i % 50;
                pr.Checktype = t < Seconds{12} * 3600 ? 0 : 1;
                r.punchRows.push_back(pr);
            }
        }
    }
    return r;
}

MemoryAttendanceRepository &company()
{
    static MemoryAttendanceRepository r = makeCompany();
    return r;
}

} // namespace

static void ExpandSchedulesOfAllPeople(benchmark::State &state)
{
    MemoryAttendanceRepository &repo = company();
    attendance::CalcTables calc;
    std::int64_t instances = 0;
    for (auto _ : state) {
        // A new RunContext each iteration, so every pass expands from scratch.
        RunContext run(repo, ResultTables::of(calc), *parseDayText(QStringLiteral("2024-05-01")),
                       *parseDayText(QStringLiteral("2024-05-31")));
        // Reset each pass, so the counter shows the instances of one pass.
        instances = 0;
        for (const Person &p : repo.people) {
            PersonContext person(p);
            // Fixed-schedule people are expanded from their assignments and everyone else into
            // automatic candidates; both tables of the person count toward instances.
            if (p.ClassFlag == 1)
                ExpandFixedSchedule(run, person);
            else
                ExpandAutoCandidates(run, person);
            instances += std::int64_t(person.MemTab.size() + person.MemTabTemp.size());
        }
    }
    state.counters["instances"] = double(instances);
}
BENCHMARK(ExpandSchedulesOfAllPeople)->Unit(benchmark::kMillisecond);

static void WholeRunInMemory(benchmark::State &state)
{
    attendance::CalcTables calc;
    for (auto _ : state) {
        // A new StatisticsRun each iteration over the same company and result tables; any outcome
        // other than Completed skips the benchmark.
        StatisticsRun command(company(), ResultTables::of(calc));
        if (enginebench::runMonth(command) != StatisticsRun::Outcome::Completed)
            state.SkipWithError("the run did not complete");
    }
    // The number of MemStat rows after the last run.
    state.counters["people"] = calc.MemStat.rowCount();
}
BENCHMARK(WholeRunInMemory)->Unit(benchmark::kMillisecond);

static void WholeRunOnSqlite(benchmark::State &state)
{
    testsupport::SchemaDatabase s(testsupport::Backend::Sqlite);
    QSqlDatabase db = s.db();
    // The company is loaded into a fresh SQLite schema database once, before timing, so only the
    // runs reading through SQL are measured.
    enginebench::loadIntoDatabase(db, company());

    attendance::CalcTables calc;
    SqlAttendanceRepository repo(db);
    for (auto _ : state) {
        StatisticsRun command(repo, ResultTables::of(calc));
        if (enginebench::runMonth(command) != StatisticsRun::Outcome::Completed)
            state.SkipWithError(command.failure().toStdString().c_str());
    }
    state.counters["people"] = calc.MemStat.rowCount();
}
BENCHMARK(WholeRunOnSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testsupport::TempProgramFolder folder;
    core::setCurrentLanguage(QString());
    for (int n = 0; n < terminals::kStatusCount; ++n) // as LoadStatusTable leaves a new database
        terminals::StatusList[std::size_t(n)] = {QString::number(n), QString::number(n), QString::number(n)};
    personnel::BasePar.Workdaylong = 480;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
