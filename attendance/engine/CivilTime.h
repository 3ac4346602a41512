#pragma once

#include <QString>
#include <QDate>
#include <cstdint>
#include <optional>

// Times of the attendance engine: naive civil times without time zone or daylight saving, held as
// whole seconds from day zero 1899-12-30 00:00 (so a night shift is always as long as its clock says).
// Days are whole day numbers from the same zero. Every text the engine writes comes from the
// formatters below, so fields compared as strings always have two-digit parts.
namespace attendance {

using DayNumber = std::int32_t;   // days since 1899-12-30
using Seconds = std::int64_t;     // seconds since 1899-12-30 00:00
inline constexpr Seconds kSecondsPerDay = 86400;
inline constexpr Seconds kSecondsPerMinute = 60;

struct CivilDate {
    int year = 0, month = 0, day = 0;
};

DayNumber dayFromCivil(int year, int month, int day);
CivilDate civilFromDay(DayNumber day);
DayNumber dayFromDate(const QDate &date);
QDate dateFromDay(DayNumber day);
// 0 Sunday, 1 Monday ... 6 Saturday.
int weekdayOf(DayNumber day);

inline Seconds startOfDay(DayNumber day) { return Seconds(day) * kSecondsPerDay; }
inline DayNumber dayOf(Seconds t) { return DayNumber(t >= 0 ? t / kSecondsPerDay : -((-t + kSecondsPerDay - 1) / kSecondsPerDay)); }
inline Seconds secondsOfDay(Seconds t) { return t - startOfDay(dayOf(t)); }
// The minute of a time, seconds dropped (windows are tested by the punch's minute).
inline Seconds minuteOf(Seconds t) { return t - (((t % 60) + 60) % 60); }

// "yyyy-MM-dd".
QString dayText(DayNumber day);
// "yyyy-MM-dd HH:mm" (nominal times and windows of shift instances).
QString minuteText(Seconds t);
// "yyyy-MM-dd HH:mm:ss" (punch times).
QString secondText(Seconds t);
// "HH:mm" of a time of day given in seconds.
QString clockMinuteText(Seconds secondsOfDay);
// "HH:mm:ss" of a duration or time of day. A duration loses its whole days, and a negative one is
// written by its size: -30 minutes gives "00:30:00".
QString clockText(Seconds duration);

// "yyyy-MM-dd" with a real date.
std::optional<DayNumber> parseDayText(const QString &text);
// "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm" or a bare day.
std::optional<Seconds> parseDateTimeText(const QString &text);
// "H:mm", "HH:mm" or "HH:mm:ss" (hours 0-23): seconds of the day.
std::optional<Seconds> parseClockText(const QString &text);

// A duration kept as its "HH:mm:ss" text would keep it: seconds of one day, or none (empty text).
using ClockDuration = std::optional<std::int32_t>;
ClockDuration clockDuration(Seconds duration); // |duration| mod one day
QString clockDurationText(const ClockDuration &d); // empty when none
ClockDuration parseClockDuration(const QString &text);

} // namespace attendance
