#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace personnel {

// A time period (one TimeTable row).
struct PeriodRow {
    int Timeid = 0;
    QString Timename;
    QString Intime, Outtime;   // "HH:mm"
    QString Bintime, Eintime;  // check-in window
    QString Bouttime, Eouttime; // check-out window
    int Latetime = 5, Leavetime = 5;
    double WorkDays = 1;
    int Longtime = 480;
    bool Mustin = true, Mustout = true, IsOvertime = false, IsFreetime = false;
};

// Minutes after midnight of a time of day "H:mm" or "HH:mm" (hours 0-23, minutes 0-59); blanks
// around the parts are allowed, so a half-typed mask still reads as the operator meant it.
std::optional<int> ParseClock(const QString &text);
// "HH:mm" of a time of day, nullopt when it does not parse.
std::optional<QString> NormalClock(const QString &text);

// The window proposed around a time: two hours before and two after, wrapping at midnight
// ("08:30" gives "06:30" and "10:30"). Nothing when the time does not parse.
std::optional<std::pair<QString, QString>> ProposeWindow(const QString &time);

// The work length of a period whose end parses: the minutes from start to end, plus a day when
// that is 0 or less (overnight; equal times count a whole day); 480 when the start does not parse.
int LongtimeFor(const QString &intime, const QString &outtime);

// The texts of the period editor, as typed.
struct PeriodEdits {
    QString name, intime, outtime, in1, in2, out1, out2, late, early, days, longtime;
    bool mustIn = true, mustOut = true, overtime = false, floating = false;
};

// The editor field an input check stops at.
enum class PeriodField { Name, Intime, Outtime, In1, In2, Out1, Out2, Late, Early, Days, Longtime };

// The first field the input check refuses, in the editor's order: an empty name, a time that
// does not parse, minutes that are not whole numbers, work days that are no number or the text
// "0". Nothing when the edits make a period.
std::optional<PeriodField> FirstBadPeriodField(const PeriodEdits &edits);
// The wizard's extra check: the check-out window starts inside the check-in window (its start
// not before the check-in start and before the check-in end). False while a time does not parse.
bool CheckOutStartsInCheckIn(const PeriodEdits &edits);
// The period the edits describe; only for edits the check passed.
PeriodRow PeriodFromEdits(const PeriodEdits &edits);
// The edits showing a period.
PeriodEdits EditsFromPeriod(const PeriodRow &period);
// The edits for a new period of that name: blank times and the defaults.
PeriodEdits NewPeriodEdits(const QString &name);

// Work days as the editor and the description show them: "%8.2f" trimmed (1 shows as "1.00").
QString WorkDaysText(double workDays);

// The period's description for the day grids' tooltip, in the current language.
QString PeriodDescription(const PeriodRow &period);

} // namespace personnel
