/*
 * Builds a synthetic company in an in-memory repository and sets the global parameters the engine
 * benchmarks run it with. makePeriod fills a period from its times; makeCompany uses four periods,
 * three schedules, one holiday, two leave classes and two work codes. It then makes the given
 * number of people with schedules, leave and punches that vary with the person's number and the
 * day, so that each case recurs at a steady rate. setCompanyParameters writes the shared BasePar,
 * StatRules and status list, so it must run before an engine run that reads them.
 */
#pragma once

// The generated company of the engine benchmarks and the parameters they run it with.

#include "attendance/engine/CivilTime.h"
#include "attendance/engine/MemoryAttendanceRepository.h"
#include "personnel/params/AttParams.h"
#include "terminals/params/StatusList.h"

namespace enginebench {

using namespace attendance;

inline Period makePeriod(int id, const char *name, const char *in, const char *out, const char *bin, const char *ein,
                  const char *bout, const char *eout, int minutes)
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
    p.Latetime = p.Leavetime = 5;
    // Workdays is the length over an eight-hour day. For example, 240 minutes give 0.5 and 270
    // give 0.5625.
    p.Workdays = minutes / 480.0;
    p.Longtime = minutes;
    p.MustIn = p.MustOut = true;
    return p;
}

// Office weeks of two periods, a day-and-night rota, a four-day cycle; one person in ten on
// automatic scheduling, one in ten without schedule; holidays, leave, trips, work codes; four
// punches a day with lateness, overtime and a break now and then.
inline MemoryAttendanceRepository makeCompany(int people)
{
    MemoryAttendanceRepository r;
    r.timeTable = {makePeriod(1, "Day", "08:00", "17:00", "07:00", "09:00", "16:00", "20:00", 480),
                   makePeriod(2, "Night", "22:00", "06:00", "21:00", "23:00", "05:00", "07:00", 480),
                   makePeriod(3, "AM", "08:00", "12:00", "07:00", "09:00", "11:30", "12:30", 240),
                   makePeriod(4, "PM", "13:00", "17:30", "12:30", "13:30", "17:00", "20:00", 270)};
    r.schedules = {{1, QStringLiteral("Office"), 1, 1}, {2, QStringLiteral("Rota"), 2, 1}, {3, QStringLiteral("Four"), 4, 0}};
    // Schedule 1 gets the AM and PM periods on days 1 to 5. Schedule 2 gets the Day period on days
    // 1 to 5 and again on days 8 to 12. Schedule 3 gets Day, Day, Night on its days 0 to 2.
    for (int wd = 1; wd <= 5; ++wd) {
        r.schtimes.push_back({1, wd, 3});
        r.schtimes.push_back({1, wd, 4});
        r.schtimes.push_back({2, wd, 1});
        r.schtimes.push_back({2, 7 + wd, 1});
    }
    r.schtimes.push_back({3, 0, 1});
    r.schtimes.push_back({3, 1, 1});
    r.schtimes.push_back({3, 2, 2});
    r.holidayRows = {{*parseDayText(QStringLiteral("2024-05-01")), 2}};
    r.leaveClassRows = {{1, QStringLiteral("Sick"), 0, 1, 0.5, 0, false, false, QStringLiteral("S"), true},
                        {2, QStringLiteral("Annual"), 0, 2, 0.5, 2, false, false, QStringLiteral("Y"), true}};
    r.workCodeRows = {{QStringLiteral("1"), QStringLiteral("Assembly"), false, 1, 0.5, 0},
                      {QStringLiteral("2"), QStringLiteral("Repair"), true, 0, 1, 2}};
    const DayNumber from = *parseDayText(QStringLiteral("2024-05-01"));
    for (int i = 1; i <= people; ++i) {
        Person p;
        p.Userid = QString::number(i);
        p.Name = QStringLiteral("Person %1").arg(i);
        p.Deptid = 1 + i % 10;
        p.Deptname = QStringLiteral("Department %1").arg(p.Deptid);
        // Every tenth person (i ending in 0) is scheduled automatically from periods 1 and 3.
        // Those ending in 5 have no schedule. All others get schedule 1 + i % 3 from well before
        // the range to ten years after it.
        p.ClassFlag = i % 10 == 0 ? 2 : i % 10 == 5 ? 0 : 1;
        p.Isrest = i % 2 == 0;
        p.Isovertime = i % 3 == 0;
        r.people.push_back(p);
        if (p.ClassFlag == 2) {
            r.autoClassRows.push_back({p.Userid, 1});
            r.autoClassRows.push_back({p.Userid, 3});
        } else if (p.ClassFlag == 1) {
            r.usershifts.push_back({p.Userid, {1 + i % 3, from - 40 - i % 20, from + 3650}});
        }
        if (i % 7 == 0) {
            LeaveRecord l;
            // Sequence numbers follow the vector's size, so the two leave rows of every seventh
            // person stay unique and consecutive.
            l.Lsh = qint64(r.leaveRows.size()) + 1;
            l.Userid = p.Userid;
            l.BeginTime = startOfDay(from + 9) + Seconds{10} * 3600;
            l.EndTime = startOfDay(from + 9) + Seconds{12} * 3600;
            l.LeaveClassid = 1 + i % 2;
            r.leaveRows.push_back(l);
            l.Lsh += 1;
            // The second row runs from the start of day 20 to one minute before day 22, with class
            // 0, which is neither of the two listed leave classes.
            l.BeginTime = startOfDay(from + 20);
            l.EndTime = startOfDay(from + 22) - 60;
            l.LeaveClassid = 0;
            r.leaveRows.push_back(l);
        }
        for (int d = 0; d < 31; ++d) {
            const Seconds day = startOfDay(from + d);
            const int late = (i + d) % 9 == 0 ? 900 : 0;
            const int after = (i + d) % 5 == 0 ? 5400 : 300;
            const bool breakPunches = (i + d) % 4 == 0;
            // Four punches a day. For example, person 3 on day 6 has (3 + 6) % 9 == 0, so the
            // first punch is 15 minutes late, at 08:13 plus 3 seconds from i % 50. The last punch
            // is 90 minutes after 17:00 when (i + d) % 5 == 0, and 5 minutes after otherwise.
            const std::pair<Seconds, int> punches[] = {{8 * 3600 - 120 + late, 0},
                                                       {12 * 3600 + 30, breakPunches ? 2 : 1},
                                                       {13 * 3600 - 60, breakPunches ? 2 : 0},
                                                       {17 * 3600 + after, 1}};
            for (const auto &[t, type] : punches) {
                PunchRow pr;
                pr.Userid = p.Userid;
                // The i % 50 seconds spread the people's punches apart, so no two people share the
                // exact time unless their numbers differ by a multiple of 50.
                pr.Checktime = day + t + i % 50;
                pr.Checktype = type;
                pr.WorkType = i % 11 == 0 ? 1 + d % 2 : 0;
                r.punchRows.push_back(pr);
            }
        }
    }
    // The result holds people × 31 × 4 punch rows.
    return r;
}

// BasePar, StatRules and the status names as the benchmarks run them.
inline void setCompanyParameters()
{
    // Every status text is set to its own number, so no status from 4 upward counts as named.
    for (int n = 0; n < terminals::kStatusCount; ++n) // as LoadStatusTable leaves a new database
        terminals::StatusList[std::size_t(n)] = {QString::number(n), QString::number(n), QString::number(n)};
    personnel::BasePar.Workdaylong = 480;
    personnel::BasePar.RestDays = 96;
    personnel::BasePar.MinWorkLong = 10;
    personnel::BasePar.MaxWorkLong = 720;
    personnel::BasePar.Isovertime = personnel::BasePar.IsovertimeIn = true;
    personnel::BasePar.Overtime = personnel::BasePar.OvertimeIn = 30;
    personnel::BasePar.gw_leave1 = personnel::BasePar.gr_leave2 = personnel::BasePar.gh_leave3 = 24;
    personnel::BasePar.WOvertime = 1.5L, personnel::BasePar.HOvertime = 2, personnel::BasePar.FOvertime = 3;
    for (int i = 0; i < personnel::kStatItemCount; ++i) // as a new database's items: minutes, step 1, nearest
        personnel::StatRules[std::size_t(i)] = {personnel::statItemName(i), 0, 1, 2, false, false, QString()};
    // Only overtime and free overtime move off minutes to units 1, and overtime rounds to
    // half-unit steps.
    personnel::StatRules[personnel::ItemOvertime].Units = 1;
    personnel::StatRules[personnel::ItemOvertime].MinUnit = 0.5L;
    personnel::StatRules[personnel::ItemFreeOT].Units = 1;
}

} // namespace enginebench
