#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace personnel {

// Units of a shift's cycle (Schedule.Units).
namespace cycleUnit {
inline constexpr int Days = 0;
inline constexpr int Weeks = 1;
inline constexpr int Months = 2;
} // namespace cycleUnit

// Day rows of a cycle: Cycles days, Cycles x 7 weekdays or Cycles x 31 days of month. Row r
// (from 1) is BeginDay r - 1. A cycle below 1 or an unknown unit has no rows.
int CycleRowCount(int units, int cycles);
// The label of day row r (from 1) in the current language: "第 r 日", the weekday (the first
// row a Sunday) or the day of the month ("31 日" for every 31st row).
QString CycleDayLabel(int units, int row);
QStringList CycleDayLabels(int units, int cycles);

// A calendar day's label in the staff-schedule view: "mm-dd" and the weekday's name in the current
// language (as the weekly cycle rows name it).
QString ScheduleDayLabel(const QDate &day);

// The up to four periods (by name) of one day; an empty text is a free slot.
using DayPeriods = std::array<QString, 4>;

enum class Placement { Placed, AlreadyThere, Full };

// Puts a period into the first free slot of a day, unless a slot before it already holds the
// same name; a day whose four slots hold other names takes nothing.
Placement AddDayPeriod(DayPeriods &day, const QString &name);

// Placing one period on chosen days of a grid (the period dialogs): the labels of the days that
// already held it, in day order.
QStringList PlacePeriodOnDays(std::vector<DayPeriods> &days, const QStringList &dayLabels, const std::vector<int> &chosenDays,
                              const QString &name);
// The message for days that already held the period ([Resource] InsertTimeErr1 ... InsertTimeErr2),
// shownPeriod being "name(in-out)"; empty when there were none.
QString DuplicatePlacementMessage(const QStringList &dayLabels, const QString &shownPeriod);

// A cell of a day grid: the day (row) and one of its four slots.
struct DayCell {
    int day = 0;
    int slot = 0;
};
// Placing a period on chosen cells (the wizard's day grid): each cell takes the name, replacing
// what it held, unless its day holds the name in another slot; cells outside the days are ignored.
void PutPeriodInCells(std::vector<DayPeriods> &days, const std::vector<DayCell> &cells, const QString &name);

} // namespace personnel
