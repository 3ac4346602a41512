// A statistics run with the engine's own stages: people on a fixed schedule, on automatic
// scheduling and without schedule, and the rows their punches leave in the run's tables.

#include "attendance/engine/CalcTables.h"
#include "attendance/engine/StatisticsRun.h"
#include "core/jobs/JobProgress.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "EngineTestData.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace attendance;
using namespace enginetest;

namespace {

// Builds one punch of the given user, time and status, taking its status text from StatusList at
// index type, so the list must already be filled (the test does so before the punch list is built)
// and type must be a valid index into it.
PunchRow punch(const char *userid, const char *time, int type)
{
    PunchRow p;
    p.Userid = QString::fromLatin1(userid);
    p.Checktime = at(time);
    p.Checktype = type;
    p.StatusText = terminals::StatusList[std::size_t(type)].StatusText;
    return p;
}

} // namespace

TEST(AssignmentRun, EveryPunchOfEveryScheduleKindEndsInTheRunsTables)
{
    testsupport::TempProgramFolder folder;
    core::setCurrentLanguage(QString());
    core::LoadLanguageGlobals();
    personnel::BasePar = personnel::TBasePar{};
    personnel::BasePar.MinWorkLong = 10;
    personnel::BasePar.MaxWorkLong = 720;
    // Every status gets its own number as text; only 0 and 1 are renamed, so the break punches of
    // status 2 carry the text "2".
    for (int n = 0; n < terminals::kStatusCount; ++n)
        terminals::StatusList[std::size_t(n)] = {QString::number(n), QString::number(n), QString::number(n)};
    terminals::StatusList[0].StatusText = QStringLiteral("In");
    terminals::StatusList[1].StatusText = QStringLiteral("Out");

    MemoryAttendanceRepository repo;
    repo.timeTable = {period(1, "Day", "08:00-17:00", "07:00-08:30", "17:00-19:00")};
    schedule(repo, 1, "Office", 1, 0, {{0, 1}});
    // The second argument is the schedule kind: person 1 is on a fixed schedule, person 2 on
    // automatic scheduling, person 3 without schedule.
    repo.people = {person("1", 1), person("2", 2), person("3", 0)};
    assign(repo, "1", 1, "2024-01-01", "2099-12-31");
    // Person 2 may only be given period 1 by automatic scheduling.
    repo.autoClassRows = {{"2", 1}};
    // Person 1 has two In punches 40 seconds apart on the 6th, a break pair at noon and no punch
    // on the 7th; person 3's punches belong to no period.
    repo.punchRows = {punch("1", "2024-05-06 07:58:00", 0), punch("1", "2024-05-06 07:58:40", 0),
                      punch("1", "2024-05-06 12:00:00", 2), punch("1", "2024-05-06 13:00:00", 2),
                      punch("1", "2024-05-06 17:05:00", 1), punch("1", "2024-05-08 07:55:00", 0),
                      punch("1", "2024-05-08 17:10:00", 1), punch("2", "2024-05-07 07:55:00", 0),
                      punch("2", "2024-05-07 17:05:00", 1), punch("3", "2024-05-06 08:00:00", 0),
                      punch("3", "2024-05-06 17:30:00", 1), punch("3", "2024-05-08 20:00:00", 0)};

    attendance::CalcTables calc;
    // The run writes its results into calc's tables, which the checks below read.
    StatisticsRun command(repo, ResultTables::of(calc));
    StatRunRequest request;
    request.from = QDate(2024, 5, 6);
    request.to = QDate(2024, 5, 8);
    request.departmentIds = {1};
    core::SilentJobProgress progress;
    ASSERT_EQ(command.execute(request, progress), StatisticsRun::Outcome::Completed) << command.failure().toStdString();

    QStringList records;
    // Checktime.mid(8) drops the year and month, so "2024-05-06 07:58:00" becomes "06 07:58:00".
    for (int r = 0; r < calc.MemRecord2.rowCount(); ++r) {
        auto v = [&](const char *f) { return calc.MemRecord2.value(r, QString::fromLatin1(f)).toString(); };
        records << QStringList{v("UidS"), v("Checktime").mid(8), v("Utype"), v("Timename"), v("Disposeplan"),
                               v("Errorshow")}.join(QLatin1Char('|'));
    }
    // The punch check has run: the duplicate within 60 seconds is invalid, the break pair normal.
    EXPECT_EQ(records, (QStringList{
                           "1|06 07:58:00|0|Day||正常记录",
                           "1|06 07:58:40|0||删除|无效记录",
                           "1|06 12:00:00|2|||正常记录",
                           "1|06 13:00:00|2|||正常记录",
                           "1|06 17:05:00|1|Day||正常记录",
                           "1|08 07:55:00|0|Day||正常记录",
                           "1|08 17:10:00|1|Day||正常记录",
                           "2|07 07:55:00|0|Day||正常记录",
                           "2|07 17:05:00|1|Day||正常记录",
                           "3|06 08:00:00|0|||正常记录",
                           "3|06 17:30:00|1|||正常记录",
                           "3|08 20:00:00|0|||正常记录",
                       }));

    // Day rows of everyone, with the day's work time from punch pairs.
    ASSERT_EQ(calc.MemRec2.rowCount(), 9);
    // The day's punch list keeps the invalid duplicate.
    EXPECT_EQ(calc.MemRec2.row(0).Utime, QStringLiteral("07:58:00 - 07:58:40 - 12:00:00 - 13:00:00 - 17:05:00"));
    // The punches pair in order: 07:58:00 to 07:58:40 gives 40 seconds, 12:00 to 13:00 one hour,
    // and 17:05:00 is left unpaired, so 1 + 40/3600 hours.
    EXPECT_NEAR(calc.MemRec2.row(0).Worktime, 1 + 40 / 3600.0, 1e-9);
    // 6 May 2024 is a Monday.
    EXPECT_EQ(calc.MemRec2.row(0).Uweek, QStringLiteral("一"));
    // Nine rows are three people times three days; row 1 is person 1's 7th, which has no punch.
    EXPECT_EQ(calc.MemRec2.row(1).Times, 0);
    // Row 6 is person 3's 6th: 08:00 to 17:30 is 9.5 hours.
    EXPECT_NEAR(calc.MemRec2.row(6).Worktime, 9.5, 1e-9);

    // Shift results: every fixed instance, only the adopted automatic one, none without schedule.
    QStringList shifts;
    for (int r = 0; r < calc.MemUClass.rowCount(); ++r) {
        const auto &u = calc.MemUClass.row(r);
        shifts << u.UidS + QLatin1Char(' ') + u.UDate.mid(8) + QLatin1Char(' ') + u.AOntime2 + QLatin1Char('-')
                      + u.AOfftime2 + QLatin1Char(' ') + u.gbreaktime;
    }
    // Person 1's empty 7th still has an instance; the 01:00:00 break on the 6th comes from the
    // noon pair, and person 2 keeps only the 7th, the day with punches.
    EXPECT_EQ(shifts, (QStringList{"1 06 07:58:00-17:05:00 01:00:00", "1 07 - ", "1 08 07:55:00-17:10:00 ",
                                   "2 07 07:55:00-17:05:00 "}));
    // Two scheduled people times three days gives 6.
    EXPECT_EQ(calc.MemDayList2.rowCount(), 6); // people with a schedule
    EXPECT_EQ(calc.MemDayHour.rowCount(), 3);
}
