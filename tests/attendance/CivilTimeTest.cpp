// Civil times, their texts and the shift windows of a period on a day.

#include "attendance/engine/CivilTime.h"
#include "attendance/engine/ShiftWindows.h"
#include "EngineTestData.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace attendance;
using enginetest::at;
using enginetest::day;

TEST(CivilTime, DaysRoundTripThroughTextsAndDates)
{
    // Day numbers count from 1899-12-30 as day 0, so 1900-01-01, two days later, is day 2.
    EXPECT_EQ(dayFromCivil(1899, 12, 30), 0);
    EXPECT_EQ(dayFromCivil(1900, 1, 1), 2);
    // Each text must come back unchanged through parseDayText and then dayText, and must give the
    // same date as QDate's ISO reading. The list includes day 0, the century leap day 2000-02-29
    // and a year end.
    for (const char *text : {"1899-12-30", "1900-03-01", "2000-02-29", "2024-02-29", "2024-12-31", "2099-12-31"}) {
        const auto d = parseDayText(QString::fromLatin1(text));
        ASSERT_TRUE(d) << text;
        EXPECT_EQ(dayText(*d), QString::fromLatin1(text));
        EXPECT_EQ(dateFromDay(*d), QDate::fromString(QString::fromLatin1(text), Qt::ISODate));
    }
    // parseDayText rejects each of these: a leap day in a common year, month 13, one-digit fields,
    // an empty text and slashes. Each one returns an empty optional.
    for (const char *bad : {"2023-02-29", "2024-13-01", "2024-5-1", "", "2024/05/01"})
        EXPECT_FALSE(parseDayText(QString::fromLatin1(bad))) << bad;
}

TEST(CivilTime, WeekdaysCountFromSunday)
{
    EXPECT_EQ(weekdayOf(day("2024-05-05")), 0); // Sunday
    EXPECT_EQ(weekdayOf(day("2024-05-06")), 1);
    EXPECT_EQ(weekdayOf(day("2024-05-04")), 6);
    // Day 0 itself falls on a Saturday, so weekdayOf gives 6 for it.
    EXPECT_EQ(weekdayOf(day("1899-12-30")), 6);
}

TEST(CivilTime, TextsHaveTwoDigitFields)
{
    const Seconds t = at("2024-05-06 00:00:00");
    EXPECT_EQ(secondText(t), QStringLiteral("2024-05-06 00:00:00"));
    // 7 h 5 min 59 s past midnight shows as 07:05, because minuteText drops the seconds instead of
    // rounding them.
    EXPECT_EQ(minuteText(t + Seconds{7} * 3600 + Seconds{5} * 60 + 59), QStringLiteral("2024-05-06 07:05"));
    // minuteOf cuts a time down to the start of its minute.
    EXPECT_EQ(minuteOf(t + 59), t);
    // parseClockText accepts a one-digit hour and returns seconds since midnight, here 8 * 3600 +
    // 5 * 60 = 29100. clockMinuteText writes that value back with two-digit fields.
    EXPECT_EQ(*parseClockText(QStringLiteral("8:05")), 8 * 3600 + 5 * 60);
    EXPECT_EQ(clockMinuteText(*parseClockText(QStringLiteral("8:05"))), QStringLiteral("08:05"));
    // 24:00 is refused, so clock texts run from 00:00 to 23:59; an empty text is refused too.
    EXPECT_FALSE(parseClockText(QStringLiteral("24:00")));
    EXPECT_FALSE(parseClockText(QStringLiteral("")));
}

TEST(CivilTime, DurationTextsLoseWholeDays)
{
    struct Case {
        Seconds duration;
        const char *text;
    } cases[] = {
        {0, "00:00:00"},
        {3600 + 61, "01:01:01"},
        {Seconds{25} * 3600, "01:00:00"},  // a day or more loses its whole days
        {Seconds{-30} * 60, "00:30:00"},   // a negative duration is written by its size
        {86400 - 1, "23:59:59"},
    };
    // Each case checks two routes: clockText on the raw seconds, and clockDuration followed by
    // clockDurationText. Both must drop whole days and signs in the same way, e.g. 25 h = 90000 s
    // gives 01:00:00.
    for (const Case &c : cases) {
        EXPECT_EQ(clockText(c.duration), QString::fromLatin1(c.text)) << c.duration;
        EXPECT_EQ(clockDurationText(clockDuration(c.duration)), QString::fromLatin1(c.text));
    }
    // An absent duration is written as an empty text, and an empty text parses to no duration.
    EXPECT_EQ(clockDurationText(std::nullopt), QString());
    EXPECT_EQ(parseClockDuration(QString()), std::nullopt);
    EXPECT_EQ(parseClockDuration(QStringLiteral("01:00:00")), 3600);
}

namespace {

// One row of the window table holds the period's work, check-in and check-out ranges as entered,
// the Twoday flag and the day to place the period on. It then holds the six expected minute texts
// in windowsText's order.
struct WindowCase {
    const char *name;
    const char *work, *inWindow, *outWindow;
    int twoday;
    const char *day;
    const char *on, *off, *son, *eon, *soff, *eoff;
};

QString windowsText(const ShiftWindows &w)
{
    // Joins the six placed times with '|', so one comparison covers all of them and a failure
    // prints every field.
    return QStringList{minuteText(w.OnTime),  minuteText(w.OffTime),  minuteText(w.SOntime),
                       minuteText(w.EOntime), minuteText(w.SOfftime), minuteText(w.EOfftime)}
        .join(QLatin1Char('|'));
}

} // namespace

TEST(ShiftWindows, PlacesPeriodsAndWindowsOnTheirDays)
{
    // With Twoday 0 a period starts on the given day; with 1 it ends on it, so 2024-05-02 gets a
    // night shift starting 2024-05-01 22:00. A window whose end is earlier than its start either
    // begins the day before (23:00-09:00) or ends the day after (23:00-01:00).
    const WindowCase cases[] = {
        {"day shift", "08:00-17:00", "07:00-09:00", "16:30-18:00", 0, "2024-05-01", "2024-05-01 08:00",
         "2024-05-01 17:00", "2024-05-01 07:00", "2024-05-01 09:00", "2024-05-01 16:30", "2024-05-01 18:00"},
        {"night shift belongs to its first day", "22:00-06:00", "21:00-23:00", "05:00-07:00", 0, "2024-05-01",
         "2024-05-01 22:00", "2024-05-02 06:00", "2024-05-01 21:00", "2024-05-01 23:00", "2024-05-02 05:00",
         "2024-05-02 07:00"},
        {"night shift belongs to its last day", "22:00-06:00", "21:00-23:00", "05:00-07:00", 1, "2024-05-02",
         "2024-05-01 22:00", "2024-05-02 06:00", "2024-05-01 21:00", "2024-05-01 23:00", "2024-05-02 05:00",
         "2024-05-02 07:00"},
        {"check-in window passing midnight", "08:00-17:00", "23:00-09:00", "16:30-18:00", 0, "2024-05-01",
         "2024-05-01 08:00", "2024-05-01 17:00", "2024-04-30 23:00", "2024-05-01 09:00", "2024-05-01 16:30",
         "2024-05-01 18:00"},
        {"check-out window passing midnight", "14:00-23:30", "13:00-15:00", "23:00-01:00", 0, "2024-05-31",
         "2024-05-31 14:00", "2024-05-31 23:30", "2024-05-31 13:00", "2024-05-31 15:00", "2024-05-31 23:00",
         "2024-06-01 01:00"},
        {"equal start and end is a 24-hour period", "08:00-08:00", "07:00-09:00", "07:00-09:00", 0, "2024-05-01",
         "2024-05-01 08:00", "2024-05-02 08:00", "2024-05-01 07:00", "2024-05-01 09:00", "2024-05-02 07:00",
         "2024-05-02 09:00"},
        {"equal start and end with Twoday", "08:00-08:00", "07:00-09:00", "07:00-09:00", 1, "2024-05-01",
         "2024-04-30 08:00", "2024-05-01 08:00", "2024-04-30 07:00", "2024-04-30 09:00", "2024-05-01 07:00",
         "2024-05-01 09:00"},
        // A check-out window after midnight that does not pass midnight itself lands before the period.
        {"check-out window after midnight, not wrapping", "16:00-23:00", "15:00-17:00", "00:00-01:00", 0,
         "2024-05-01", "2024-05-01 16:00", "2024-05-01 23:00", "2024-05-01 15:00", "2024-05-01 17:00",
         "2024-05-01 00:00", "2024-05-01 01:00"},
    };
    for (const WindowCase &c : cases) {
        const attendance::Period p = enginetest::period(1, "P", c.work, c.inWindow, c.outWindow);
        // The period's six texts are read first, and SetShiftWindows only gets a successful read,
        // hence the assert.
        const auto times = readPeriodTimes(p.Intime, p.Outtime, p.BIntime, p.EIntime, p.BOuttime, p.EOuttime);
        ASSERT_TRUE(times.times) << c.name;
        const QString expected = QStringList{QString::fromLatin1(c.on),  QString::fromLatin1(c.off),
                                             QString::fromLatin1(c.son), QString::fromLatin1(c.eon),
                                             QString::fromLatin1(c.soff), QString::fromLatin1(c.eoff)}
                                     .join(QLatin1Char('|'));
        EXPECT_EQ(windowsText(SetShiftWindows(*times.times, day(c.day), c.twoday)), expected) << c.name;
    }
}

TEST(ShiftWindows, NamesAnUnreadableTime)
{
    const auto r = readPeriodTimes(QStringLiteral("08:00"), QStringLiteral("17:00"), QStringLiteral("07:00"),
                                   QString(), QStringLiteral("16:00"), QStringLiteral("18:00"));
    // One empty field, the end of the check-in window, makes the whole read fail, and badColumn
    // names that field by its column name.
    EXPECT_FALSE(r.times);
    EXPECT_EQ(r.badColumn, QStringLiteral("EIntime"));
}
