// Day rows and their work time from punch pairs, the copies into the run's tables, and the shift,
// month and day-hour result rows.

#include "attendance/engine/DayRows.h"
#include "attendance/engine/EvaluationRows.h"
#include "attendance/engine/RecordCopy.h"
#include "attendance/engine/ResultRows.h"
#include "AssignmentScenario.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace attendance;
using namespace enginetest;

namespace {

// The hours SumDayPunchPairs gives one day whose punches are listed at these clock times.
double dayHours(const QStringList &clockTimes, int *times = nullptr, QString *utime = nullptr)
{
    // Builds a run for the single day 2024-05-06 and lists each clock time into that day's row.
    // The optional pointers are filled only when a caller passes them.
    AssignmentScenario s;
    s.start(0, "2024-05-06", "2024-05-06");
    for (const QString &c : clockTimes)
        ListPunchInDayRow(*s.run, *s.person, at(("2024-05-06 " + c).toLatin1().constData()));
    // SumDayPunchPairs fills row 0 of the run's MemRec2 table, which the helper then reads back.
    SumDayPunchPairs(*s.run, *s.person);
    if (times)
        *times = s.calc.MemRec2.row(0).Times;
    if (utime)
        *utime = s.calc.MemRec2.row(0).Utime;
    return s.calc.MemRec2.row(0).Worktime;
}

} // namespace

TEST(DayWorkTime, PairsTheDaysPunchesFirstWithSecond)
{
    // Punches pair first with second and third with fourth. 08:00-12:00 is 4 h and 13:00-17:30 is
    // 4.5 h, 8.5 in all.
    EXPECT_DOUBLE_EQ(dayHours({"08:00:00", "12:00:00", "13:00:00", "17:30:00"}), 8.5);
    EXPECT_DOUBLE_EQ(dayHours({"08:00:00", "12:00:00", "13:00:00"}), 4.0); // the third is unpaired
    // A single punch, or none, forms no pair and gives 0 hours.
    EXPECT_DOUBLE_EQ(dayHours({"08:00:00"}), 0.0);
    EXPECT_DOUBLE_EQ(dayHours({}), 0.0);
}

TEST(DayWorkTime, NinetyFivePunchesKeepNinetyOneEntriesAndFortyFivePairs)
{
    // 95 punches from 06:00 in ten-minute steps end at 06:00 + 94 * 10 min = 21:40.
    QStringList clocks;
    for (int i = 0; i < 95; ++i)
        clocks << clockText(6 * 3600 + i * 600); // every ten minutes from 06:00
    int times = 0;
    QString utime;
    const double hours = dayHours(clocks, &times, &utime);
    // Times counts all 95 punches, even though the list keeps fewer of them.
    EXPECT_EQ(times, 95);
    // Utime is cut to exactly kDayPunchListWidth characters. Since 998 characters plus " -" fill
    // it, the width is 1000.
    EXPECT_EQ(utime.size(), kDayPunchListWidth);
    // 91 entries of 8 characters and separators make 998; the cut leaves " -" of the next one.
    EXPECT_EQ(utime.left(998).split(QStringLiteral(" - ")).size(), 91);
    // The 91st entry, 06:00 + 90 * 10 min = 21:00, is the last one that fits.
    EXPECT_TRUE(utime.endsWith(QLatin1String("21:00:00 -")));
    EXPECT_TRUE(utime.startsWith(QLatin1String("06:00:00 - 06:10:00")));
    // Only the 91 listed entries are paired: 45 pairs of 600 s, with the 91st left single, give 45
    // * 600 / 3600 = 7.5 hours. The four punches past the cut add nothing.
    EXPECT_NEAR(hours, 45 * 600 / 3600.0, 1e-9);
}

TEST(DayWorkTime, DroppedPunchesPairLikeAnyOther)
{
    AssignmentScenario s;
    s.start(0, "2024-05-09", "2024-05-09");
    s.punches({{"09 08:58:00", 0}, {"09 08:58:40", 0}, {"09 19:30:00", 1}});
    EXPECT_EQ(s.rows(), (QStringList{"09 08:58:00 0 - drop", "09 08:58:40 0 - ok", "09 19:30:00 1 - ok"}));
    SumDayPunchPairs(*s.run, *s.person);
    // The dropped 08:58:00 still opens the first pair, so the day holds 40 s of work. The unpaired
    // 19:30:00 adds nothing, yet Utime still lists all three punches.
    EXPECT_NEAR(s.calc.MemRec2.row(0).Worktime, 40 / 3600.0, 1e-9);
    EXPECT_EQ(s.calc.MemRec2.row(0).Utime, QStringLiteral("08:58:00 - 08:58:40 - 19:30:00"));
}

TEST(DayRows, OneRowPerDayWithTheWeekDayText)
{
    AssignmentScenario s;
    s.start(1, "2024-05-05", "2024-05-08"); // from a Sunday
    // The week texts are given in weekdayOf order, Sunday first. Wednesday is spelled out at nine
    // letters so the cut shows.
    s.run->texts.week = {QStringLiteral("Su"), QStringLiteral("Mo"), QStringLiteral("Tu"),
                         QStringLiteral("Wednesday"), QStringLiteral("Th"), QStringLiteral("Fr"), QStringLiteral("Sa")};
    // Clearing MemRec leaves only the rows InitDayRows makes itself, one per day from 2024-05-05
    // to 2024-05-08.
    s.person->MemRec.clear();
    InitDayRows(*s.run, *s.person);
    InitMonthSheetRows(*s.run, *s.person);
    QStringList days, weeks, monthWeeks;
    for (const auto &r : s.person->MemRec)
        days << r.Udate, weeks << r.Uweek;
    for (const auto &r : s.person->MemDayList)
        monthWeeks << r.UWeek;
    EXPECT_EQ(days, (QStringList{"2024-05-05", "2024-05-06", "2024-05-07", "2024-05-08"}));
    EXPECT_EQ(weeks, (QStringList{"Su", "Mo", "Tu", "Wednes"})); // MemRec keeps 6 characters
    // The month sheet rows keep the week text whole.
    EXPECT_EQ(monthWeeks, (QStringList{"Su", "Mo", "Tu", "Wednesday"}));
    EXPECT_EQ(s.person->MemRec[0].Ucode, QStringLiteral("1"));
    // A new day row starts with no punches.
    EXPECT_EQ(s.person->MemRec[0].Times, 0);
    EXPECT_EQ(s.person->MemDayList[3].UName, QStringLiteral("Person"));
}

TEST(RecordCopy, RowsGoToTheRunsTableWithTheIdAsText)
{
    AssignmentScenario s;
    s.start(0);
    s.person = std::make_unique<PersonContext>(person("007", 0));
    PunchRow p = AssignmentScenario::punchOf({"06 08:00:00", 0});
    p.Logid = 0; // copied even when empty
    // The first row is written as normal and unchecked. The second, for the 17:00 punch, is
    // written as dropped and checked, with period name Day. CopyRecordRows then appends both rows
    // to the run's MemRecord2.
    AddRecordRow(*s.run, *s.person, p, 0, QString(), Disposition::normal(*s.run), false);
    p = AssignmentScenario::punchOf({"06 17:00:00", 1, true});
    p.Logid = 88;
    AddRecordRow(*s.run, *s.person, p, 1, QStringLiteral("Day"), Disposition::dropped(*s.run), true);
    CopyRecordRows(*s.run, *s.person);

    const auto &t = s.calc.MemRecord2;
    ASSERT_EQ(t.rowCount(), 2);
    // The id 007 is written as the text 7 and the number 7, so leading zeros are not kept.
    EXPECT_EQ(t.value(0, QStringLiteral("UidS")).toString(), QStringLiteral("7"));
    EXPECT_EQ(t.value(0, QStringLiteral("Uid")).toDouble(), 7.0);
    EXPECT_EQ(t.value(0, QStringLiteral("Checktime")).toString(), QStringLiteral("2024-05-06 08:00:00"));
    // A Logid of 0 is written as an empty ULogid, and 88 as the text 88.
    EXPECT_EQ(t.value(0, QStringLiteral("ULogid")).toString(), QString());
    EXPECT_EQ(t.value(1, QStringLiteral("ULogid")).toString(), QStringLiteral("88"));
    EXPECT_EQ(t.value(1, QStringLiteral("Disposeplan")).toString(), QStringLiteral("Drop"));
    EXPECT_EQ(t.value(1, QStringLiteral("Timename")).toString(), QStringLiteral("Day"));
    EXPECT_TRUE(t.value(1, QStringLiteral("Checked")).toBool());
    // The copied table has no gtype column, even though the evaluation rows carry one.
    EXPECT_LT(t.fieldIndex(QStringLiteral("gtype")), 0);

    // An id longer than a double holds exactly keeps every digit in UidS.
    AssignmentScenario l;
    l.start(0);
    // Twenty digits with two leading zeros leave eighteen digits to keep. p here is still the
    // 17:00 punch with Logid 88.
    l.person = std::make_unique<PersonContext>(person("00123456789012345678", 0));
    AddRecordRow(*l.run, *l.person, p, 1, QString(), Disposition::normal(*l.run), false);
    CopyRecordRows(*l.run, *l.person);
    EXPECT_EQ(l.calc.MemRecord2.value(0, QStringLiteral("UidS")).toString(), QStringLiteral("123456789012345678"));
}

namespace {

ShiftInstance instance(const char *day, const char *on, const char *off)
{
    // Builds an instance with only its date, the name Shift and its on and off times. Every
    // worked, presence and break duration stays unset until a case sets it.
    ShiftInstance s;
    s.UDate = enginetest::day(day);
    s.TimeName = QStringLiteral("Shift");
    s.OnTime = at(on);
    s.OffTime = at(off);
    return s;
}

} // namespace

TEST(ShiftResultRows, LengthTimesAndTheSwappedWorkTimes)
{
    ShiftInstance night = instance("2024-05-06", "2024-05-06 22:00", "2024-05-07 06:00");
    attendance::TMemUClassRow r = shiftResultRow(night, QStringLiteral("1"));
    // 22:00 to 06:00 across midnight gives a length of 08:00:00. OnTime2 and OffTime2 hold clock
    // minutes only, while OnTime keeps the date.
    EXPECT_EQ(r.gshifttime, QStringLiteral("08:00:00"));
    EXPECT_EQ(r.OnTime2, QStringLiteral("22:00"));
    EXPECT_EQ(r.OffTime2, QStringLiteral("06:00"));
    EXPECT_EQ(r.ShiftTime, QStringLiteral("22:00-06:00"));
    EXPECT_EQ(r.OnTime, QStringLiteral("2024-05-06 22:00"));
    EXPECT_EQ(r.UWorktime, QStringLiteral("00:00:00")); // no worked time, no break
    EXPECT_EQ(r.AWorktime, QString());

    struct Case {
        const char *worked;   // the instance's AWorktime
        const char *presence; // its UWorktime
        const char *breaks;   // gbreaktime
        const char *shownWork, *shownPresence; // MemUClass's UWorktime and AWorktime
    };
    // The shown work is the worked time minus the breaks, e.g. 08:00:00 - 00:45:00 = 07:15:00.
    // With no worked time, the presence is shown in its place.
    const Case cases[] = {
        {"08:00:00", "08:30:00", "", "08:00:00", "08:30:00"},
        {"08:00:00", "08:30:00", "00:45:00", "07:15:00", "08:30:00"},
        {"", "08:30:00", "00:45:00", "08:30:00", "08:30:00"}, // no work: the presence stays
        {"", "", "", "00:00:00", ""},
        {"00:30:00", "01:00:00", "00:45:00", "00:15:00", "01:00:00"}, // breaks beyond the work: by size
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.worked);
        ShiftInstance s = instance("2024-05-06", "2024-05-06 08:00", "2024-05-06 17:00");
        // Empty case texts parse to no duration, so these fields stay unset.
        s.AWorktime = parseClockDuration(QString::fromLatin1(c.worked));
        s.UWorktime = parseClockDuration(QString::fromLatin1(c.presence));
        s.gbreaktime = parseClockDuration(QString::fromLatin1(c.breaks));
        r = shiftResultRow(s, QStringLiteral("1"));
        EXPECT_EQ(r.UWorktime, QString::fromLatin1(c.shownWork));
        EXPECT_EQ(r.AWorktime, QString::fromLatin1(c.shownPresence));
        // The break text passes through unchanged, and stays empty when unset.
        EXPECT_EQ(r.gbreaktime, QString::fromLatin1(c.breaks));
    }
}

TEST(ShiftResultRows, EveryInstanceGoesToTheRunsTable)
{
    AssignmentScenario s;
    // A Day period on every day, assigned to person 007 over a range covering the run, expands to
    // one instance per run day. That is five instances here, the last on 2024-05-10.
    s.everyDay(period(1, "Day", "08:00-17:00", "07:00-08:30", "17:00-19:00"));
    assign(s.repo, "007", 1, "2024-01-01", "2099-12-31");
    s.start(1);
    s.person = std::make_unique<PersonContext>(person("007", 1));
    ExpandFixedSchedule(*s.run, *s.person);
    ASSERT_EQ(s.person->MemTab.size(), 5u);
    // An actual on time set on the first instance before building is carried into row 0 as a text
    // with seconds.
    s.person->MemTab[0].AOntime = at("2024-05-06 07:55:00");
    BuildShiftResultRows(*s.run, *s.person);
    ASSERT_EQ(s.calc.MemUClass.rowCount(), 5);
    EXPECT_EQ(s.calc.MemUClass.value(0, QStringLiteral("UidS")).toString(), QStringLiteral("7"));
    EXPECT_EQ(s.calc.MemUClass.value(0, QStringLiteral("AOntime")).toString(), QStringLiteral("2024-05-06 07:55:00"));
    EXPECT_EQ(s.calc.MemUClass.value(4, QStringLiteral("UDate")).toString(), QStringLiteral("2024-05-10"));
    EXPECT_EQ(s.calc.MemUClass.value(4, QStringLiteral("ShiftTime")).toString(), QStringLiteral("08:00-17:00"));
}

TEST(MonthSheetRows, CopyCutsShiftNamesToEleven)
{
    AssignmentScenario s;
    s.start(1, "2024-05-06", "2024-05-07");
    InitMonthSheetRows(*s.run, *s.person);
    // The copy is cut to 11 characters while the person's own month row keeps all fifteen.
    s.person->MemDayList[0].TimeTable[0] = QStringLiteral("Fifteen letters");
    CopyMonthSheetRows(*s.run, *s.person);
    ASSERT_EQ(s.calc.MemDayList2.rowCount(), 2);
    EXPECT_EQ(s.person->MemDayList[0].TimeTable[0], QStringLiteral("Fifteen letters"));
    EXPECT_EQ(s.calc.MemDayList2.row(0).TimeTable[0], QStringLiteral("Fifteen let"));
    EXPECT_EQ(s.calc.MemDayList2.row(1).UDate, QStringLiteral("2024-05-07"));
}

TEST(DayHours, WorkedTimeAndOvertimeAddUpPerDay)
{
    AssignmentScenario s;
    s.start(1, "2024-05-01", "2024-05-31");
    attendance::TMemDayHourRow hour;
    // SumDayHours writes into the MemDayHour row the person points at, so that row is appended and
    // its index stored first.
    s.person->memDayHourRow = s.calc.MemDayHour.append(hour);

    ShiftInstance am = instance("2024-05-03", "2024-05-03 08:00", "2024-05-03 12:00");
    am.AWorktime = parseClockDuration(QStringLiteral("04:00:00"));
    // Two instances on 2024-05-03 add up into one day: 4.0 + 3.5 = 7.5 hours.
    ShiftInstance pm = instance("2024-05-03", "2024-05-03 13:00", "2024-05-03 17:00");
    pm.AWorktime = parseClockDuration(QStringLiteral("03:30:00"));
    pm.TAdd = parseClockDuration(QStringLiteral("00:20:00"));
    ShiftInstance last = instance("2024-05-31", "2024-05-31 08:00", "2024-05-31 17:00");
    last.AWorktime = parseClockDuration(QStringLiteral("07:59:00"));
    s.person->MemTab = {am, pm, last};
    SumDayHours(*s.run, *s.person);

    const attendance::TMemDayHourRow &r = s.calc.MemDayHour.row(0);
    // Day and Over are indexed by day of month minus one, so the 3rd is index 2 and the 31st is
    // index 30.
    EXPECT_DOUBLE_EQ(r.Day[2], 7.5);
    EXPECT_DOUBLE_EQ(r.Over[2], 0.33); // 20 minutes to two decimals
    // 7:59 is 7.9833 h, kept to two decimals as 7.98.
    EXPECT_DOUBLE_EQ(r.Day[30], 7.98);
    EXPECT_DOUBLE_EQ(r.Day[0], 0.0);

    // A person without instances keeps an empty row.
    AssignmentScenario none;
    none.start(1, "2024-05-01", "2024-05-31");
    none.person->memDayHourRow = none.calc.MemDayHour.append(attendance::TMemDayHourRow{});
    SumDayHours(*none.run, *none.person);
    for (double d : none.calc.MemDayHour.row(0).Day)
        EXPECT_EQ(d, 0.0);
}
