#pragma once

// A person's month through the whole per-person pipeline with the statistics: the rules in
// minutes (step 1, nearest) unless a test changes them, the upgrade's overtime caps, and the rows
// of MemStat, MemAbnor, MemDay and MemDayList read back by field name.

#include "attendance/engine/PersonPipeline.h"
#include "AssignmentScenario.h"

#include <gtest/gtest.h>

namespace enginetest {

inline void minuteRules()
{
    const char *symbols[personnel::kStatItemCount] = {"N", "L", "E", "T", "V", "A", "O", "J", "F"};
    for (int i = 0; i < personnel::kStatItemCount; ++i) {
        personnel::TRULE &r = personnel::StatRules[std::size_t(i)];
        r = personnel::TRULE{};
        r.Itemname = personnel::statItemName(i);
        r.Units = 0;
        r.MinUnit = 1;
        r.SRControl = 2;
        r.Showas = QString::fromLatin1(symbols[i]);
    }
}

// Work days 09:00-18:00 (480 minutes), check-in window 07:00-12:00, check-out 17:00-18:30.
inline attendance::Period officeDay()
{
    return period(1, "Day", "09:00-18:00", "07:00-12:00", "17:00-18:30");
}

struct StatScenario : AssignmentScenario {
    attendance::Person who = enginetest::person("1", 1);

    StatScenario()
    {
        minuteRules();
        personnel::BasePar.RestDays = 96; // Saturday and Sunday
        personnel::BasePar.gw_leave1 = 24;
        personnel::BasePar.gr_leave2 = 24;
        personnel::BasePar.gh_leave3 = 24;
        personnel::BasePar.WOvertime = 1;
        personnel::BasePar.HOvertime = 1;
        personnel::BasePar.FOvertime = 1;
    }

    // The office period Monday to Friday (a weekly schedule).
    void weekdays(const attendance::Period &p = officeDay())
    {
        repo.timeTable.push_back(p);
        schedule(repo, 1, "Week", 1, 1, {{1, p.Timeid}, {2, p.Timeid}, {3, p.Timeid}, {4, p.Timeid}, {5, p.Timeid}});
        assign(repo, "1", 1, "2024-01-01", "2099-12-31");
    }

    void punch(const char *time, int status)
    {
        PunchSpec s{time, status};
        repo.punchRows.push_back(punchOf(s));
    }
    // A check-in and a check-out on each day of May 2024 listed, at these clock times.
    void workDays(std::initializer_list<int> days, const char *in = "08:55:00", const char *out = "18:02:00")
    {
        for (int d : days) {
            punch(QStringLiteral("2024-05-%1 %2").arg(d, 2, 10, QLatin1Char('0')).arg(QLatin1String(in)).toLatin1(), 0);
            punch(QStringLiteral("2024-05-%1 %2").arg(d, 2, 10, QLatin1Char('0')).arg(QLatin1String(out)).toLatin1(), 1);
        }
    }
    void punch(const QByteArray &time, int status) { punch(time.constData(), status); }

    void leave(const char *begin, const char *end, int classid, const char *why = "")
    {
        attendance::LeaveRecord l;
        l.Lsh = qint64(repo.leaveRows.size()) + 1;
        l.Userid = QStringLiteral("1");
        l.BeginTime = at(begin);
        l.EndTime = at(end);
        l.LeaveClassid = classid;
        l.Whys = QString::fromUtf8(why);
        repo.leaveRows.push_back(l);
    }

    // The person evaluated over May 2024 (or the range given) as a statistics run does.
    void evaluate(const char *from = "2024-05-01", const char *to = "2024-05-31")
    {
        startRun(from, to);
        attendance::EngineStages stages;
        EvaluatePerson(*run, *person, stages);
    }

    // The run over the range with its statistics columns, and the person, before any of its steps.
    void startRun(const char *from = "2024-05-01", const char *to = "2024-05-31")
    {
        using namespace attendance;
        run = std::make_unique<RunContext>(repo, ResultTables::of(calc), day(from), day(to));
        run->texts.recordNormal = QStringLiteral("Normal");
        run->texts.recordInvalid = QStringLiteral("Invalid");
        run->texts.recordWrongStatus = QStringLiteral("Wrong status");
        run->texts.disposeRecord = QStringLiteral("Drop");
        run->texts.beaway = QStringLiteral("Trip");
        run->texts.scheduleType1 = QStringLiteral("No schedule");
        run->buildStatColumns();
        person = std::make_unique<PersonContext>(who);
    }

    double stat(const char *column) const
    {
        const QVariant v = calc.MemStat.value(0, QString::fromLatin1(column));
        EXPECT_TRUE(v.isValid()) << column;
        return v.toDouble();
    }
    const attendance::SqlMemStatRow &sqlRow() const { return repo.sqlMemStat.at(0); }
    QString daySymbols(int dayOfMonth) const { return calc.MemDay.row(0).Day[std::size_t(dayOfMonth - 1)]; }
    const attendance::TMemDayListRow &detail(int dayOfMonth) const
    {
        return person->MemDayList.at(std::size_t(dayOfMonth - 1)); // ranges from the 1st
    }
    // "<Abnorshow> <Begintime> <Endtime> <Timelong> <Worklong> <Workday> <Remark>" per MemAbnor row.
    QStringList abnorRows() const
    {
        QStringList out;
        for (const attendance::TMemAbnorRow &a : calc.MemAbnor.allRows())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(a.Abnorshow, a.Begintime.mid(5, 11), a.Endtime.mid(5, 11), a.Timelong, a.Worklong)
                       .arg(a.Workday)
                       .arg(a.Remark)
                       .trimmed();
        return out;
    }
};

} // namespace enginetest
