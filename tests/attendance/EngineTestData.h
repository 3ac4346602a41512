/*
 * Turns short test texts into engine inputs. Day and time texts become day numbers and seconds.
 * Period, schedule, assignment and person rows take the values a test spells out. schedule and
 * assign append to the lists of a MemoryAttendanceRepository, so a scenario fills one repository
 * before the engine reads it. instanceLine and instanceLines turn shift instances back into text,
 * so expectations compare as string lists.
 */
#pragma once

// Small builders for engine scenarios: periods, schedules, assignments, holidays and temporary
// shifts written as the operator would enter them, and shift instances rendered as one line each.

#include "attendance/engine/MemoryAttendanceRepository.h"
#include "attendance/engine/ShiftInstance.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

namespace enginetest {

inline attendance::DayNumber day(const char *text)
{
    // The optional is read without a check, so a test must pass only a valid day text.
    return *attendance::parseDayText(QString::fromLatin1(text));
}

inline attendance::Seconds at(const char *text)
{
    // Likewise only valid texts may be passed here; the tests use both the minute form and the
    // seconds form.
    return *attendance::parseDateTimeText(QString::fromLatin1(text));
}

// A period: name, work "HH:mm-HH:mm", check-in window, check-out window.
inline attendance::Period period(int timeid, const char *name, const char *work, const char *inWindow,
                                 const char *outWindow, double workdays = 1, int longtime = 480)
{
    // Each range is split at '-', so it must hold exactly one dash, with the start before it and
    // the end after it.
    auto split = [](const char *range) { return QString::fromLatin1(range).split(QLatin1Char('-')); };
    const QStringList w = split(work), i = split(inWindow), o = split(outWindow);
    attendance::Period p;
    p.Timeid = timeid;
    p.Timename = QString::fromUtf8(name);
    p.Intime = w[0];
    p.Outtime = w[1];
    p.BIntime = i[0];
    p.EIntime = i[1];
    p.BOuttime = o[0];
    p.EOuttime = o[1];
    // Every period built here gets the same late and leave allowances, and requires both a
    // check-in and a check-out.
    p.Latetime = 5;
    p.Leavetime = 5;
    p.Workdays = workdays;
    p.Longtime = longtime;
    p.MustIn = true;
    p.MustOut = true;
    return p;
}

struct SlotSpec {
    int beginday;
    int timeid;
};

inline void schedule(attendance::MemoryAttendanceRepository &repo, int schid, const char *name, int cycles, int units,
                     std::initializer_list<SlotSpec> slotList)
{
    // The schedule row goes first, then one Schtime row per slot. Slots may share a beginday to
    // put two periods on one cycle day.
    repo.schedules.push_back({schid, QString::fromUtf8(name), cycles, units});
    for (const SlotSpec &s : slotList)
        repo.schtimes.push_back({schid, s.beginday, s.timeid});
}

inline void assign(attendance::MemoryAttendanceRepository &repo, const char *userid, int schid, const char *begin,
                   const char *end)
{
    // The assignment covers the schedule from begin to end, both turned into day numbers.
    repo.usershifts.push_back({QString::fromLatin1(userid), {schid, day(begin), day(end)}});
}

inline attendance::Person person(const char *userid, int classFlag, bool isrest = false, int deptid = 1,
                                 const char *name = "Person")
{
    attendance::Person p;
    p.Userid = QString::fromLatin1(userid);
    p.Name = QString::fromUtf8(name);
    p.Deptid = deptid;
    p.Deptname = QStringLiteral("Dept");
    p.ClassFlag = classFlag;
    p.Isrest = isrest;
    return p;
}

// "2024-05-01 Day 08:00-17:00" with the on and off days when they differ from the instance's date:
// "2024-05-01 Night 22:00-2024-05-02 06:00".
inline QString instanceLine(const attendance::ShiftInstance &s)
{
    using namespace attendance;
    auto timeOn = [&](Seconds t) {
        // A time on the instance's own date is written as a clock minute, and any other time with
        // its date. That is how a night shift's next-day end shows.
        return dayOf(t) == s.UDate ? clockMinuteText(secondsOfDay(t)) : minuteText(t);
    };
    return dayText(s.UDate) + QLatin1Char(' ') + s.TimeName + QLatin1Char(' ') + timeOn(s.OnTime) + QLatin1Char('-')
           + timeOn(s.OffTime);
}

inline QStringList instanceLines(const std::vector<attendance::ShiftInstance> &instances)
{
    QStringList lines;
    for (const auto &s : instances)
        lines << instanceLine(s);
    return lines;
}

// The day-of-month numbers of the instances, one per instance.
inline QList<int> daysOfMonth(const std::vector<attendance::ShiftInstance> &instances)
{
    QList<int> days;
    for (const auto &s : instances)
        days << attendance::civilFromDay(s.UDate).day;
    return days;
}

} // namespace enginetest
