// The rules of the per-person statistics one at a time: shift evaluation, punch pairs and the
// final rounding of the totals.

#include "attendance/engine/PunchPairs.h"
#include "attendance/engine/ShiftEvaluation.h"
#include "StatScenario.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace attendance;
using namespace enginetest;

namespace {

// A shift 09:00-18:00 on 6 May 2024 (480 minutes, allowances 5) with the punches given ("" none).
ShiftInstance shiftWith(const char *in, const char *out)
{
    // Built by hand so that EvaluateShift can be called directly on one instance without the
    // pipeline producing it.
    ShiftInstance s;
    s.UDate = day("2024-05-06");
    s.TimeName = QStringLiteral("Day");
    s.OnTime = at("2024-05-06 09:00:00");
    s.OffTime = at("2024-05-06 18:00:00");
    // Both allowances are 5 minutes, the edge the first two cases test.
    s.LateTime = s.EarlyTime = 5;
    // Both punches are required unless a case clears a flag.
    s.OnFlag = s.OffFlag = true;
    s.Workday = 1;
    s.WorkLong = 480;
    // An empty string leaves the actual time unset, which is how a case models a missing punch.
    if (*in)
        s.AOntime = at((QByteArray("2024-05-06 ") + in).constData());
    if (*out)
        s.AOfftime = at((QByteArray("2024-05-06 ") + out).constData());
    return s;
}

} // namespace

TEST(StatUserRules, ShiftEvaluation)
{
    // Each case gives the punches and an optional change to the run's parameters or the instance.
    // It also gives the expected TLate, TEarly and TAdd texts, the absence and missing check-in
    // flags, and the minutes totalled for lateness and early leaving.
    struct Case {
        const char *what;
        const char *in, *out;
        std::function<void(personnel::TBasePar &, ShiftInstance &)> setUp;
        const char *tLate, *tEarly, *tAdd;
        bool absent, noIn;
        double late, early;
    } cases[] = {
        {"four minutes late is within the allowance", "09:04:00", "18:00:00", nullptr, "", "", "", false, false, 0, 0},
        {"exactly the allowance is not late", "09:05:00", "18:00:00", nullptr, "", "", "", false, false, 0, 0},
        {"six minutes late counts whole", "09:06:00", "18:00:00", nullptr, "00:06:00", "", "", false, false, 6, 0},
        {"both punches missing: absent whatever the parameters", "", "",
         [](personnel::TBasePar &p, ShiftInstance &) { p.Noclockin = p.Noclockout = true; }, "", "", "", true, false, 0, 0},
        {"missing check-in counted as lateness", "", "18:00:00",
         [](personnel::TBasePar &p, ShiftInstance &) { p.Noclockin = true, p.Latetime = 60; }, "01:00:00", "", "", false,
         false, 60, 0},
        {"missing check-in not required", "", "18:00:00", [](personnel::TBasePar &, ShiftInstance &s) { s.OnFlag = false; },
         "", "", "", false, true, 0, 0},
        {"missing check-out counted as early leaving", "09:00:00", "",
         [](personnel::TBasePar &p, ShiftInstance &) { p.Noclockout = true, p.Leavetime = 15; }, "", "00:15:00", "", false,
         false, 0, 15},
        {"thirty minutes early for overtime from 30", "08:30:00", "18:00:00",
         [](personnel::TBasePar &p, ShiftInstance &) { p.IsovertimeIn = true, p.OvertimeIn = 30; }, "", "", "00:30:00",
         false, false, 0, 0},
        {"deducted", "08:30:00", "18:00:00",
         [](personnel::TBasePar &p, ShiftInstance &) { p.IsovertimeIn = true, p.OvertimeIn = 30, p.DeductIn = true; }, "",
         "", "00:00:00", false, false, 0, 0},
        {"overtime from 0: a punctual check-in writes overtime", "09:00:00", "18:00:00",
         [](personnel::TBasePar &p, ShiftInstance &) { p.IsovertimeIn = true; }, "", "", "00:00:00", false, false, 0, 0},
        {"20 minutes before and 40 after", "08:40:00", "18:40:00",
         [](personnel::TBasePar &p, ShiftInstance &) {
             // Thresholds of 20 before and 40 after are met exactly by 08:40 and 18:40, giving 20
             // + 40 = 60 minutes, 01:00:00.
             p.IsovertimeIn = p.Isovertime = true;
             p.OvertimeIn = 20, p.Overtime = 40;
         },
         "", "", "01:00:00", false, false, 0, 0},
        {"a free-time period is judged by its length only", "09:30:00", "17:00:00",
         [](personnel::TBasePar &, ShiftInstance &s) {
             // A free-time period ending at 17:00 is 8 hours long. 09:30 to 17:00 is 7.5 hours, so
             // the 30 missing minutes are counted as early leaving, not lateness.
             s.IsFreeTime = true;
             s.EarlyTime = 0;
             s.OffTime = at("2024-05-06 17:00:00");
         },
         "", "00:30:00", "", false, false, 0, 30},
    };
    // 09:06 against a 5-minute allowance counts as 6 minutes late, not 1. With DeductIn, the
    // 30-minute threshold is taken off 30 minutes early, leaving 00:00:00. Overtime from 0 writes
    // a zero TAdd, not an empty one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StatScenario sc;
        // The one-day run only supplies sc.run; the shift is then evaluated on its own, with fresh
        // PersonStats.
        sc.evaluate("2024-05-06", "2024-05-06");
        ShiftInstance s = shiftWith(c.in, c.out);
        if (c.setUp)
            c.setUp(sc.run->params.basePar, s);
        Person p = sc.who;
        // The person earns overtime, so the overtime cases can write TAdd.
        p.Isovertime = true;
        PersonStats st(*sc.run);
        EXPECT_EQ(EvaluateShift(*sc.run, p, s, st), c.absent);
        EXPECT_EQ(clockDurationText(s.TLate), QString::fromLatin1(c.tLate));
        EXPECT_EQ(clockDurationText(s.TEarly), QString::fromLatin1(c.tEarly));
        EXPECT_EQ(clockDurationText(s.TAdd), QString::fromLatin1(c.tAdd));
        EXPECT_EQ(s.IsNowork, c.absent);
        EXPECT_EQ(s.IsNoIn, c.noIn);
        EXPECT_EQ(st.acc.Noin, c.noIn ? 1 : 0);
        EXPECT_DOUBLE_EQ(double(st.acc.Latetime), c.late);
        EXPECT_DOUBLE_EQ(double(st.acc.Earlytime), c.early);
        EXPECT_DOUBLE_EQ(double(st.acc.Absenttime), c.absent ? 480 : 0);
        // Whatever the punches, the shift adds its 480 minutes to Normal and one scheduled day.
        EXPECT_DOUBLE_EQ(double(st.acc.Normal), 480);
        EXPECT_DOUBLE_EQ(double(st.ScheduledDays), 1);
    }
}

// A check-in at 10:00 the next day is 25 hours late. The total takes all 25 * 60 = 1500 minutes,
// while TLate's text shows only the clock part, 01:00:00.
TEST(StatUserRules, ADelayOfMoreThanADayKeepsOnlyTheClockInItsText)
{
    StatScenario sc;
    sc.evaluate("2024-05-06", "2024-05-06");
    ShiftInstance s = shiftWith("09:00:00", "18:00:00");
    s.AOntime = at("2024-05-07 10:00:00");
    PersonStats st(*sc.run);
    EvaluateShift(*sc.run, sc.who, s, st);
    EXPECT_EQ(clockDurationText(s.TLate), QStringLiteral("01:00:00"));
    EXPECT_DOUBLE_EQ(double(st.acc.Latetime), 25 * 60);
}

// Rows are "dd HH:mm" in May 2024 with a punch status, and a leading "!" gives that punch the
// run's drop text. The abnor list holds the MemAbnor rows written.
TEST(StatUserRules, PunchPairWalks)
{
    struct Case {
        const char *what;
        int classFlag;
        std::vector<std::pair<const char *, int>> rows; // "dd HH:mm" on May 2024, status; "!" first drops it
        QStringList abnor;
        double freeOvertime, awaytime, worktime;
    } cases[] = {
        {"3, 0, 3, 3: only the last two pair", 1,
         {{"06 18:00", 3}, {"06 18:30", 0}, {"06 19:00", 3}, {"06 20:00", 3}},
         {"Outside 05-06 19:00 05-06 20:00 01:00:00 00:00:00 0"}, 1.0, 0, 0},
        {"a dropped start starts nothing", 1, {{"!06 18:00", 3}, {"06 19:00", 3}, {"06 20:00", 3}},
         {"Outside 05-06 19:00 05-06 20:00 01:00:00 00:00:00 0"}, 1.0, 0, 0},
        {"a dropped end still ends time out", 1, {{"06 12:00", 2}, {"!06 12:30", 2}},
         {"Break 05-06 12:00 05-06 12:30 00:30:00 00:00:00 0"}, 0, 30, -0.5},
        {"status 2 then a check-in: no pair", 1, {{"06 12:00", 2}, {"06 12:30", 0}, {"06 13:00", 2}}, {}, 0, 0, 0},
        {"a status without column counts nowhere", 1, {{"06 12:00", 2}, {"06 12:30", 7}},
         {"7 05-06 12:00 05-06 12:30 00:30:00 00:00:00 0"}, 0, 0, -0.5},
        {"without schedule: 0, 0, 1 pairs nothing", 0, {{"06 08:00", 0}, {"06 09:00", 0}, {"06 17:00", 1}}, {}, 0, 0, 0},
        {"without schedule: a dropped check-out ends nothing", 0, {{"06 08:00", 0}, {"!06 17:00", 1}}, {}, 0, 0, 0},
        {"without schedule: check-in and check-out", 0, {{"06 08:00", 0}, {"06 17:00", 1}},
         {"No schedule 05-06 08:00 05-06 17:00 09:00:00 00:00:00 0"}, 0, 0, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StatScenario sc;
        // ClassFlag 0 is used by the cases marked without schedule, which pair a check-in with a
        // later check-out.
        sc.who.ClassFlag = c.classFlag;
        // Free overtime is counted in hours, so a 19:00 to 20:00 pair adds 1.0.
        personnel::StatRules[personnel::ItemFreeOT].Units = 1;
        sc.evaluate("2024-05-06", "2024-05-06");
        // Cleared so that only the rows CountPunchPairs writes are compared.
        sc.calc.MemAbnor.clear();
        for (const auto &[text, status] : c.rows) {
            QByteArray t(text);
            const bool drop = t.startsWith('!');
            EvalRow r;
            // The date prefix and seconds complete the text; for example, "06 18:00" becomes
            // 2024-05-06 18:00:00.
            r.Checktime = at(("2024-05-" + t.mid(drop ? 1 : 0) + ":00").constData());
            r.Utype = status;
            // "Drop" matches the disposeRecord text that StatScenario sets on the run.
            r.Disposeplan = drop ? QStringLiteral("Drop") : QString();
            sc.person->MemRecord.push_back(r);
        }
        PersonStats st(*sc.run);
        CountPunchPairs(*sc.run, *sc.person, st);
        // A status 3 pair becomes an Outside row of free overtime. A status 2 pair closed by a
        // status without a column is named by that closing status, 7, and only lowers Worktime by
        // 0.5 hours. A dropped end still closes time out, 30 minutes away.
        EXPECT_EQ(sc.abnorRows(), c.abnor);
        EXPECT_DOUBLE_EQ(double(st.acc.Freeovertime), c.freeOvertime);
        EXPECT_DOUBLE_EQ(double(st.acc.Awaytime), c.awaytime);
        EXPECT_DOUBLE_EQ(double(st.acc.Worktime), c.worktime);
    }
}

// Evaluating an empty day makes MemStat row 0; each finishPersonStats call then appends one
// MemStat row and one database row from the hand-filled totals.
TEST(StatUserRules, FinalRoundingRateAndTheTwoRows)
{
    StatScenario sc;
    terminals::StatusList[4].StatusText = QStringLiteral("Meeting");
    terminals::StatusList[5].StatusText = QStringLiteral("Training");
    terminals::StatusList[7].StatusText = QStringLiteral("Visit"); // after the unnamed 6: no column
    // Lateness is added up in steps of 5 with SRControl 1, and early leaving is counted in
    // occurrences with the same step.
    personnel::StatRules[personnel::ItemLate].Isaddup = true;
    personnel::StatRules[personnel::ItemLate].MinUnit = 5;
    personnel::StatRules[personnel::ItemLate].SRControl = 1;
    personnel::StatRules[personnel::ItemEarly].Isaddup = true;
    personnel::StatRules[personnel::ItemEarly].Istimes = true;
    personnel::StatRules[personnel::ItemEarly].MinUnit = 5;
    sc.evaluate("2024-05-06", "2024-05-06");
    ASSERT_EQ(sc.calc.MemStat.rowCount(), 1);
    // Column lookup by name ignores case; Visit has no column and gives -1.
    EXPECT_EQ(sc.run->statColumn(QStringLiteral("training")), sc.run->statLayout.firstStatus + 1);
    EXPECT_EQ(sc.run->statColumn(QStringLiteral("Visit")), -1);
    // A person without instances, leave or punches: zeros in both rows.
    EXPECT_DOUBLE_EQ(sc.stat("Attrate"), 0);
    EXPECT_DOUBLE_EQ(sc.stat("Normal"), 0);
    ASSERT_EQ(sc.repo.sqlMemStat.size(), 1u);

    PersonStats st(*sc.run);
    st.acc.Userid = QStringLiteral("1");
    st.acc.Latetime = 12;     // rounded as a total: up to 15
    st.acc.Earlytime = 3;     // occurrences are never rounded
    st.acc.Worktime = -2.5;   // time out longer than the work
    st.acc.UWorktime = 0.5;   // days
    st.ScheduledDays = 8;
    st.AttendedDays = 1;      // 12.5 % rounds to 12
    st.columns[std::size_t(sc.run->statColumn(QStringLiteral("Training")))] = 1.005;
    finishPersonStats(*sc.run, *sc.person, st);
    auto value = [&](const char *c) { return sc.calc.MemStat.value(1, QString::fromLatin1(c)).toDouble(); };
    EXPECT_DOUBLE_EQ(value("Latetime"), 15);
    EXPECT_DOUBLE_EQ(value("Earlytime"), 3);
    EXPECT_DOUBLE_EQ(value("Worktime"), 0) << "never negative in the table shown";
    EXPECT_DOUBLE_EQ(sc.repo.sqlMemStat.at(1).Worktime, -2.5) << "negative in the database table";
    EXPECT_DOUBLE_EQ(value("UWorktime"), 12.0);
    EXPECT_DOUBLE_EQ(value("Attrate"), 12);
    EXPECT_NEAR(value("Training"), 1.0, 1e-9);

    // Two trip days on one scheduled day would be 200 %, but the rate is expected capped at 100,
    // and Worktime 7.999 is expected as 8.0.
    PersonStats over(*sc.run);
    over.ScheduledDays = 1;
    over.TripDays = 2; // trips overlapping on one shift
    over.acc.Worktime = 7.999;
    finishPersonStats(*sc.run, *sc.person, over);
    EXPECT_DOUBLE_EQ(sc.calc.MemStat.value(2, QStringLiteral("Attrate")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(sc.calc.MemStat.value(2, QStringLiteral("Worktime")).toDouble(), 8.0);
}

// Each pair of status punches is named by its closing punch: 2 then 2 is Break, and 2 then 5 is
// Training. Free overtime and regular overtime are in hours, stepped by 0.5 with SRControl 0.
TEST(StatUserMonth, TimeOutNamedStatusesAndOvertimeOutsideTheSchedule)
{
    StatScenario s;
    terminals::StatusList[2].StatusText = QStringLiteral("Break");
    terminals::StatusList[4].StatusText = QStringLiteral("Meeting");
    terminals::StatusList[5].StatusText = QStringLiteral("Training");
    for (int item : {personnel::ItemFreeOT, personnel::ItemOvertime}) {
        personnel::StatRules[std::size_t(item)].Units = 1;
        personnel::StatRules[std::size_t(item)].MinUnit = 0.5L;
        personnel::StatRules[std::size_t(item)].SRControl = 0;
    }
    s.weekdays();
    for (auto [time, status] : std::initializer_list<std::pair<const char *, int>>{
             {"2024-05-06 08:55:00", 0}, {"2024-05-06 12:00:00", 2}, {"2024-05-06 13:00:00", 2},
             {"2024-05-06 18:02:00", 1}, {"2024-05-06 19:00:00", 3}, {"2024-05-06 21:00:00", 3},
             {"2024-05-07 08:55:00", 0}, {"2024-05-07 14:00:00", 2}, {"2024-05-07 15:30:00", 5},
             {"2024-05-07 18:02:00", 1}, {"2024-05-11 10:00:00", 3}, {"2024-05-11 13:00:00", 3}})
        s.punch(time, status);
    // One week, from Monday 6 to Sunday 12 May, so 11 May is the Saturday.
    s.evaluate("2024-05-06", "2024-05-12");

    EXPECT_EQ(s.abnorRows(), (QStringList{"Break 05-06 12:00 05-06 13:00 01:00:00 00:00:00 0",
                                          "Outside 05-06 19:00 05-06 21:00 02:00:00 00:00:00 0",
                                          "Training 05-07 14:00 05-07 15:30 01:30:00 00:00:00 0",
                                          "Outside 05-11 10:00 05-11 13:00 03:00:00 00:00:00 0"}));
    // Awaytime gets 60 minutes from the Break, and the Training column gets 90. Worktime is 8 + 8
    // hours less 1 and 1.5 hours of time out.
    EXPECT_DOUBLE_EQ(s.stat("Awaytime"), 60);
    EXPECT_DOUBLE_EQ(s.stat("Training"), 90);
    // Weekday 19:00 to 21:00 outside the shift is free overtime, 2.0 hours; Saturday 10:00 to
    // 13:00 goes to level 2, 3.0 hours.
    EXPECT_DOUBLE_EQ(s.stat("Freeovertime"), 2.0);
    EXPECT_DOUBLE_EQ(s.stat("Overtime2"), 3.0); // a Saturday
    EXPECT_DOUBLE_EQ(s.stat("Overtime1"), 0);
    EXPECT_DOUBLE_EQ(s.stat("Worktime"), 16 - 1 - 1.5);
    // The first instance keeps the hour of Break as its break time.
    EXPECT_EQ(clockDurationText(s.person->MemTab.at(0).gbreaktime), QStringLiteral("01:00:00"));
}

// Without a schedule, only check-in/check-out pairs count. 3 May 08:00-17:00 is 9 hours and 6 May
// 08:00-16:30 is 8.5 hours. 7 May's lone check-in pairs nothing, so the total is 17.5 hours.
TEST(StatUserMonth, PeopleWithoutSchedule)
{
    StatScenario s;
    s.who = person("1", 0);
    // Work code 7, named Assembly, collects the 9 hours of 3 May; code 3 on 6 May matches no row
    // and appears only as 3 in the remark.
    s.repo.workCodeRows = {{QStringLiteral("7"), QStringLiteral("Assembly"), false, 1, 0.5, 0}};
    PunchSpec in{"2024-05-03 08:00:00", 0};
    in.workType = 7;
    s.repo.punchRows.push_back(AssignmentScenario::punchOf(in));
    s.punch("2024-05-03 17:00:00", 1);
    PunchSpec unknown{"2024-05-06 08:00:00", 0};
    unknown.workType = 3;
    s.repo.punchRows.push_back(AssignmentScenario::punchOf(unknown));
    s.punch("2024-05-06 16:30:00", 1);
    s.punch("2024-05-07 08:00:00", 0);
    s.evaluate();

    EXPECT_DOUBLE_EQ(s.stat("Worktime"), 17.5);
    EXPECT_DOUBLE_EQ(s.stat("UWorktime"), 17.5);
    EXPECT_DOUBLE_EQ(s.stat("Assembly"), 9.0);
    EXPECT_DOUBLE_EQ(s.stat("Normal"), 0);
    EXPECT_DOUBLE_EQ(s.stat("Attrate"), 0);
    EXPECT_EQ(s.calc.MemDay.rowCount(), 0) << "no symbol sheet without schedule";
    ASSERT_EQ(s.calc.MemDayHour.rowCount(), 1);
    // Counting from 0, Day[2] is 3 May and Day[5] is 6 May.
    EXPECT_DOUBLE_EQ(s.calc.MemDayHour.row(0).Day[2], 9.0);
    EXPECT_DOUBLE_EQ(s.calc.MemDayHour.row(0).Day[5], 8.5);
    EXPECT_EQ(s.abnorRows(), (QStringList{"No schedule 05-03 08:00 05-03 17:00 09:00:00 00:00:00 0 Assembly",
                                          "No schedule 05-06 08:00 05-06 16:30 08:30:00 00:00:00 0 3"}));
}
