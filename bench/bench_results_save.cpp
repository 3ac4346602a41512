// Saving and reloading the results of a month of 1,000 people on SQLite: four punches and one
// shift a day per person, and an interval a week, as a statistics run leaves them.

#include "attendance/results/ResultReload.h"
#include "attendance/results/ResultSave.h"
#include "core/jobs/JobProgress.h"
#include "core/language/LanguageTexts.h"
#include "personnel/params/AttParams.h"
#include "support/SchemaDatabase.h"
#include "support/TempProgramFolder.h"
#include "terminals/params/StatusList.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

using namespace attendance;

namespace {

// One month of results for 1,000 people: with the counts below, monthOfResults makes 124,000 punch
// records, 31,000 shifts and 4,000 intervals, 159,000 rows in all.
constexpr int kPeople = 1000;
constexpr int kDays = 31;

// Gives any row type the same identity fields for person i, so records, shifts and intervals of
// one person match; the department cycles over 1 to 10, e.g. i = 23 gives "Department 4".
template <class Row>
void identify(Row &r, int i)
{
    r.Userid = QString::number(i);
    r.Uid = i;
    r.UidS = r.Userid;
    r.Ucode = r.Userid;
    r.Udept = QStringLiteral("Department %1").arg(1 + i % 10);
    r.Uname = QStringLiteral("Person %1").arg(i);
}

SavedResults monthOfResults()
{
    SavedResults results;
    for (int i = 1; i <= kPeople; ++i) {
        for (int d = 1; d <= kDays; ++d) {
            // Zero-padded to two digits, e.g. d = 5 gives "2024-05-05", so each row's times start
            // with a proper date.
            const QString day = QStringLiteral("2024-05-%1").arg(d, 2, 10, QLatin1Char('0'));
            for (const char *time : {" 07:58:00", " 12:00:30", " 12:59:00", " 17:05:00"}) {
                attendance::TMemRecordRow r;
                identify(r, i);
                r.Checktime = day + QLatin1String(time);
                r.Utypename = QStringLiteral("In");
                r.Errorshow = QStringLiteral("正常记录");
                r.Timename = QStringLiteral("Day");
                // Person 12 on day 5 gets 12005; each (person, day) pair gets its own value
                // because d stays below 1000.
                r.ULogid = QString::number(i * 1000 + d);
                results.records.push_back(r);
            }
            attendance::TMemUClassRow s;
            identify(s, i);
            s.UDate = day;
            s.TimeName = QStringLiteral("Day");
            s.OnTime = day + QStringLiteral(" 08:00");
            s.OffTime = day + QStringLiteral(" 17:00");
            s.Workday = 1;
            s.WorkLong = 480;
            s.AOntime = day + QStringLiteral(" 07:58:00");
            s.AOfftime = day + QStringLiteral(" 17:05:00");
            s.AWorktime = QStringLiteral("08:00:00");
            s.UWorktime = QStringLiteral("09:07:00");
            results.shifts.push_back(s);
            // Only days 7, 14, 21 and 28 meet this, so each person gets four intervals in the
            // month.
            if (d % 7 == 0) {
                attendance::TMemAbnorRow a;
                identify(a, i);
                a.Begintime = day + QStringLiteral(" 10:00:00");
                a.Endtime = day + QStringLiteral(" 11:00:00");
                a.Abnorshow = QStringLiteral("2");
                a.Timelong = QStringLiteral("01:00:00");
                results.intervals.push_back(a);
            }
        }
    }
    return results;
}

// Everything is inserted in one transaction. Time table 1 is named "Day", as the rows' time names
// are, and each person's Deptid follows the same 1 + i % 10 rule as identify, so every person
// falls in departments 1 to 10.
void addPeople(QSqlDatabase db)
{
    db.transaction();
    QSqlQuery q(db);
    q.exec(QStringLiteral("Insert into TimeTable (Timeid, Timename, Intime, Outtime, Bintime, Eintime, Bouttime, "
                          "Eouttime, WorkDays, Longtime) values (1, 'Day', '08:00', '17:00', '07:00', '09:00', '16:00', "
                          "'18:00', 1, 480)"));
    // Prepared once; each pass binds the three values in order and executes again.
    q.prepare(QStringLiteral("Insert into Userinfo (Userid, Name, Deptid, ClassFlag) values (?, ?, ?, 1)"));
    for (int i = 1; i <= kPeople; ++i) {
        q.addBindValue(QString::number(i));
        q.addBindValue(QStringLiteral("Person %1").arg(i));
        q.addBindValue(1 + i % 10);
        q.exec();
    }
    db.commit();
}

} // namespace

// Each iteration saves over the rows of the one before (the first into empty tables).
static void SaveAMonthOnSqlite(benchmark::State &state)
{
    testsupport::SchemaDatabase s(testsupport::Backend::Sqlite);
    // Built before the timed loop, so only saveResults is measured.
    const SavedResults results = monthOfResults();
    const SaveTexts texts = SaveTexts::load();
    core::SilentJobProgress progress;
    for (auto _ : state)
        if (saveResults(s.db(), results, texts, progress).outcome != SaveOutcome::Completed)
            state.SkipWithError("the save did not complete");
    // Reported as the row count of one save: 159,000 with the constants above.
    state.counters["rows"] = double(results.records.size() + results.shifts.size() + results.intervals.size());
}
BENCHMARK(SaveAMonthOnSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

static void ReloadAMonthOnSqlite(benchmark::State &state)
{
    testsupport::SchemaDatabase s(testsupport::Backend::Sqlite);
    addPeople(s.db());
    core::SilentJobProgress progress;
    // A single save before timing gives the reload its rows; its outcome is not checked here.
    saveResults(s.db(), monthOfResults(), SaveTexts::load(), progress);
    StatRunRequest request;
    request.from = QDate(2024, 5, 1);
    request.to = QDate(2024, 5, 31);
    // These ten ids cover every Deptid that addPeople writes.
    request.departmentIds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const StatRunSnapshot snapshot = StatRunSnapshot::take();
    int people = 0;
    for (auto _ : state) {
        ResultTableSet tables;
        const ReloadResult result = reloadResults(s.db(), request, snapshot, tables.tables(), progress);
        if (result.outcome != StatisticsRun::Outcome::Completed)
            state.SkipWithError(result.failure.toStdString().c_str());
        // Only the last iteration's count reaches the counter.
        people = result.people;
    }
    state.counters["people"] = people;
}
BENCHMARK(ReloadAMonthOnSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Kept alive until main returns, for both benchmarks.
    testsupport::TempProgramFolder folder;
    core::setCurrentLanguage(QString());
    for (int n = 0; n < terminals::kStatusCount; ++n) // as LoadStatusTable leaves a new database
        terminals::StatusList[std::size_t(n)] = {QString::number(n), QString::number(n), QString::number(n)};
    // Same 480 minutes as the shifts' WorkLong and the time table's Longtime.
    personnel::BasePar.Workdaylong = 480;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
