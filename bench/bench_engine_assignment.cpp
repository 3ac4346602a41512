// The engine's share of a month's statistics run: 1,000 people x 31 days x 4 punches assigned,
// checked and turned into evaluation, day, shift and month rows, on the in-memory repository (no
// database time). Prints the share of one run; it should stay under one second on one core.

#include "attendance/engine/CalcTables.h"
#include "attendance/engine/MemoryAttendanceRepository.h"
#include "attendance/engine/PersonPipeline.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace attendance;

namespace {

constexpr int kPeople = 1000;
const DayNumber kFrom = dayFromCivil(2024, 5, 1);
// The month as day numbers: kTo - kFrom is 30, so there are 31 days.
const DayNumber kTo = dayFromCivil(2024, 5, 31);

Period makePeriod(int id, const char *name, const char *in, const char *out, const char *bin, const char *ein,
                  const char *bout, const char *eout, int longtime)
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
    // Each period counts half a working day, so the AM and PM periods together make one day.
    p.Workdays = 0.5;
    p.Longtime = longtime;
    p.MustIn = p.MustOut = true;
    return p;
}

// Eight people in ten on fixed schedules (morning and afternoon, a day shift with nights every
// other week), one on automatic scheduling, one without schedule; four punches every day, some
// of them manual and some on verify modes with names.
MemoryAttendanceRepository makeCompany()
{
    MemoryAttendanceRepository r;
    r.timeTable = {makePeriod(1, "AM", "08:00", "12:00", "07:00", "09:00", "11:30", "12:30", 240),
                   makePeriod(2, "PM", "13:00", "17:00", "12:30", "13:30", "16:30", "19:00", 240),
                   makePeriod(3, "Day", "08:00", "17:00", "07:00", "09:00", "16:00", "18:00", 480),
                   makePeriod(4, "Night", "22:00", "06:00", "21:00", "23:00", "05:00", "07:00", 480)};
    r.schedules = {{1, QStringLiteral("Office"), 1, 1}, {2, QStringLiteral("Rota"), 2, 1}};
    // Schedule 1 gives days 1 to 5 the AM and PM periods. Schedule 2 gives days 1 to 5 the Day
    // period and days 8 to 12 the Night period, the second week of its two-cycle rota.
    for (int wd = 1; wd <= 5; ++wd) {
        r.schtimes.push_back({1, wd, 1});
        r.schtimes.push_back({1, wd, 2});
        r.schtimes.push_back({2, wd, 3});
        r.schtimes.push_back({2, 7 + wd, 4});
    }
    r.workCodeRows = {{QStringLiteral("1"), QStringLiteral("Assembly")}, {QStringLiteral("2"), QStringLiteral("Repairs")}};
    for (int i = 1; i <= kPeople; ++i) {
        Person p;
        p.Userid = QString::number(i);
        p.Name = QStringLiteral("Person %1").arg(i);
        p.Deptid = 1 + i % 10;
        p.Deptname = QStringLiteral("Department %1").arg(p.Deptid);
        // i % 10 == 0 means automatic scheduling (2), i % 10 == 5 means no schedule (0), and all
        // others get a fixed schedule (1). That makes 100, 100 and 800 of the 1,000 people.
        p.ClassFlag = i % 10 == 0 ? 2 : (i % 10 == 5 ? 0 : 1);
        r.people.push_back(p);
        if (p.ClassFlag == 2) {
            r.autoClassRows.push_back({p.Userid, 1});
            r.autoClassRows.push_back({p.Userid, 2});
        } else if (p.ClassFlag == 1) {
            // Odd i get schedule 2 and even i schedule 1. The assignment starts 40 to 59 days
            // before kFrom and ends 3,650 days after it, so it covers the whole month.
            r.usershifts.push_back({p.Userid, {1 + i % 2, kFrom - 40 - i % 20, kFrom + 3650}});
        }
        for (int d = 0; d < 31; ++d) {
            const Seconds day = startOfDay(kFrom + d);
            int n = 0;
            // Offsets from midnight are 07:58:00, 12:00:30, 12:59:00 and 17:05:00, each shifted by
            // i % 50 seconds; for example, person 7 punches first at 07:58:07.
            for (Seconds t : {8 * 3600 - 120, 12 * 3600 + 30, 13 * 3600 - 60, 17 * 3600 + 300}) {
                PunchRow pr;
                pr.Logid = qint64(r.punchRows.size()) + 1;
                pr.Userid = p.Userid;
                pr.Checktime = day + t + i % 50;
                // Only the first punch is before noon and is an in (0); the 12:00:30 punch is
                // already an out (1), like the two after it.
                pr.Checktype = t < Seconds{12} * 3600 ? 0 : 1;
                // A punch is marked checked when i + d + n is a multiple of 97. AttFlag is 5 on
                // the first and third punches and 1 on the others. Only the first punch of a day
                // gets a WorkType, 1 + i % 3.
                pr.Checked = (i + d + n) % 97 == 0;
                pr.AttFlag = (n % 2) ? 1 : 5;
                pr.WorkType = n == 0 ? 1 + i % 3 : 0;
                pr.Name = p.Name;
                pr.DeptName = p.Deptname;
                pr.StatusText = QString::number(pr.Checktype);
                r.punchRows.push_back(pr);
                ++n;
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

struct Totals {
    std::size_t records = 0, dayRows = 0, shiftRows = 0;
};

// Every person through the pipeline with the engine's stages, as the run does between people.
Totals evaluateEveryone(attendance::CalcTables &calc)
{
    // Clearing first lets the same tables serve every call, so the returned counts belong to one
    // run only.
    ResultTables results = ResultTables::of(calc);
    results.MemRecord2->clear();
    results.MemRec2->clear();
    results.MemUClass->clear();
    results.MemAbnor->clear();
    results.MemStat->clear();
    results.MemDay->clear();
    results.MemDayHour->clear();
    results.MemDayList2->clear();
    // Controls stay disabled for the whole loop over people and are enabled again only after the
    // last person.
    for (platform::AbstractMemTable *t : results.all())
        t->disableControls();
    RunContext run(company(), results, kFrom, kTo);
    // The statistic columns must exist before the first person is evaluated.
    run.buildStatColumns();
    EngineStages stages;
    for (const Person &p : company().people) {
        PersonContext person(p);
        EvaluatePerson(run, person, stages);
    }
    for (platform::AbstractMemTable *t : results.all())
        t->enableControls();
    // Evaluation rows are counted in MemRecord2, day rows in MemRec2 and shift rows in MemUClass.
    return {std::size_t(calc.MemRecord2.rowCount()), std::size_t(calc.MemRec2.rowCount()),
            std::size_t(calc.MemUClass.rowCount())};
}

} // namespace

static void EngineShareOfAMonth(benchmark::State &state)
{
    attendance::CalcTables calc;
    Totals totals;
    // calc is reused across iterations because evaluateEveryone clears it; totals keeps the counts
    // of the last iteration for the counters.
    for (auto _ : state)
        totals = evaluateEveryone(calc);
    state.counters["records"] = double(totals.records);
    state.counters["dayRows"] = double(totals.dayRows);
    state.counters["shiftRows"] = double(totals.shiftRows);
}
BENCHMARK(EngineShareOfAMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testsupport::TempProgramFolder folder;
    core::setCurrentLanguage(QString());
    core::LoadLanguageGlobals();
    for (int n = 0; n < terminals::kStatusCount; ++n) // as LoadStatusTable leaves a new database
        terminals::StatusList[std::size_t(n)] = {QString::number(n), QString::number(n), QString::number(n)};
    // Global parameters read by the engine, set before any evaluation.
    personnel::BasePar.Workdaylong = 480;
    personnel::BasePar.MinWorkLong = 10;
    personnel::BasePar.MaxWorkLong = 720;
    company(); // the data is made before any timing

    // The share of one run, best of three.
    double best = 1e9;
    Totals totals;
    // Three runs, each with a fresh CalcTables; only the fastest is printed, in milliseconds.
    for (int i = 0; i < 3; ++i) {
        attendance::CalcTables calc;
        const auto start = std::chrono::steady_clock::now();
        totals = evaluateEveryone(calc);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, ms);
    }
    std::printf("Engine share, %d people x 31 days x 4 punches (%zu evaluation rows, %zu day rows, %zu shift rows): "
                "%.0f ms (goal: under 1000 ms on one core)\n",
                kPeople, totals.records, totals.dayRows, totals.shiftRows, best);
    // Flushed so the line appears before the benchmark library's own output.
    std::fflush(stdout);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
