#pragma once

// A person's punch assignment as a scenario: periods and a schedule (or allowed periods), the
// punches of the person, and the evaluation rows and instances rendered one line each.
//
// A row line: "<dd HH:mm:ss> <Utype> <Timename or -> <ok | drop | as <status>>[ manual]"; "?" in
// place of the disposition when the verdict text does not belong to the plan.

#include "attendance/engine/AutoScheduleAssignment.h"
#include "attendance/engine/CalcTables.h"
#include "attendance/engine/DayRows.h"
#include "attendance/engine/FixedScheduleAssignment.h"
#include "attendance/engine/NoScheduleAssignment.h"
#include "attendance/engine/ScheduleExpansion.h"
#include "EngineTestData.h"

#include <memory>

namespace enginetest {

struct PunchSpec {
    const char *time; // "yyyy-MM-dd HH:mm:ss" or "dd HH:mm:ss" in May 2024
    int status = 0;
    bool manual = false;
    int workType = 0;
    int attFlag = 0;
};

inline const char *kRunFrom = "2024-05-06"; // a Monday
inline const char *kRunTo = "2024-05-10";

struct AssignmentScenario {
    attendance::MemoryAttendanceRepository repo;
    attendance::CalcTables calc;
    std::unique_ptr<attendance::RunContext> run;
    std::unique_ptr<attendance::PersonContext> person;

    AssignmentScenario()
    {
        personnel::BasePar = personnel::TBasePar{};
        personnel::BasePar.MinWorkLong = 10;
        personnel::BasePar.MaxWorkLong = 720;
        personnel::BasePar.Workdaylong = 480;
        for (int n = 0; n < terminals::kStatusCount; ++n)
            terminals::StatusList[std::size_t(n)] = {QString::number(n), QString::number(n), QString::number(n)};
        terminals::StatusList[0].StatusText = QStringLiteral("In");
        terminals::StatusList[1].StatusText = QStringLiteral("Out");
        terminals::StatusList[2].StatusText = QStringLiteral("Break");
        terminals::StatusList[3].StatusText = QStringLiteral("Outside");
    }

    // A fixed schedule of one period every day.
    void everyDay(const attendance::Period &p)
    {
        repo.timeTable.push_back(p);
        schedule(repo, 1, "Daily", 1, 0, {{0, p.Timeid}});
        assign(repo, "1", 1, "2024-01-01", "2099-12-31");
    }
    // A fixed schedule with several periods every day.
    void everyDay(std::initializer_list<attendance::Period> periods)
    {
        repo.schedules.push_back({1, QStringLiteral("Daily"), 1, 0});
        for (const auto &p : periods) {
            repo.timeTable.push_back(p);
            repo.schtimes.push_back({1, 0, p.Timeid});
        }
        assign(repo, "1", 1, "2024-01-01", "2099-12-31");
    }
    // Automatic scheduling with these periods allowed.
    void allowed(std::initializer_list<attendance::Period> periods)
    {
        for (const auto &p : periods) {
            repo.timeTable.push_back(p);
            repo.autoClassRows.push_back({QStringLiteral("1"), p.Timeid});
        }
    }

    // Makes the run and the person, expands the schedule and lays out the day rows.
    void start(int classFlag, const char *from = kRunFrom, const char *to = kRunTo)
    {
        using namespace attendance;
        run = std::make_unique<RunContext>(repo, ResultTables::of(calc), day(from), day(to));
        run->texts.recordNormal = QStringLiteral("Normal");
        run->texts.recordInvalid = QStringLiteral("Invalid");
        run->texts.recordWrongStatus = QStringLiteral("Wrong status");
        run->texts.disposeRecord = QStringLiteral("Drop");
        run->workCodes = repo.workCodeRows;
        person = std::make_unique<PersonContext>(enginetest::person("1", classFlag));
        if (classFlag == 1)
            ExpandFixedSchedule(*run, *person);
        else if (classFlag == 2)
            ExpandAutoCandidates(*run, *person);
        InitDayRows(*run, *person);
    }

    static attendance::PunchRow punchOf(const PunchSpec &s)
    {
        QByteArray text(s.time);
        if (text.size() == 11)
            text.prepend("2024-05-");
        attendance::PunchRow p;
        p.Logid = 0;
        p.Userid = QStringLiteral("1");
        p.Checktime = at(text.constData());
        p.Checktype = s.status;
        p.Checked = s.manual;
        p.WorkType = s.workType;
        p.AttFlag = s.attFlag;
        p.StatusText = terminals::StatusList[std::size_t(s.status)].StatusText;
        p.Name = QStringLiteral("Person");
        p.DeptName = QStringLiteral("Dept");
        return p;
    }

    // Assigns the punches by the person's schedule kind (no punch check).
    void punches(std::initializer_list<PunchSpec> list)
    {
        for (const PunchSpec &s : list) {
            const attendance::PunchRow p = punchOf(s);
            if (person->person.ClassFlag == 1)
                attendance::AssignFixedPunch(*run, *person, p);
            else if (person->person.ClassFlag == 2)
                attendance::AssignAutoPunch(*run, *person, p);
            else
                attendance::AssignUnscheduledPunch(*run, *person, p);
        }
    }

    QString disposition(const attendance::EvalRow &r) const
    {
        if (r.Disposeplan.isEmpty())
            return r.Errorshow == QLatin1String("Normal") ? QStringLiteral("ok") : QStringLiteral("?");
        if (r.Disposeplan == QLatin1String("Drop"))
            return r.Errorshow == QLatin1String("Invalid") ? QStringLiteral("drop") : QStringLiteral("?");
        return r.Errorshow == QLatin1String("Wrong status") ? QStringLiteral("as ") + r.Disposeplan : QStringLiteral("?");
    }

    QStringList rows() const
    {
        QStringList out;
        for (const attendance::EvalRow &r : person->MemRecord)
            out << attendance::secondText(r.Checktime).mid(8) + QLatin1Char(' ') + QString::number(r.Utype)
                       + QLatin1Char(' ') + (r.Timename.isEmpty() ? QStringLiteral("-") : r.Timename) + QLatin1Char(' ')
                       + disposition(r) + (r.Checked ? QStringLiteral(" manual") : QString());
        return out;
    }

    // "<dd> <name> <AOntime2 or -> <AOfftime2 or ->" per instance; only the stamped ones when asked.
    static QStringList stamps(const std::vector<attendance::ShiftInstance> &list, bool onlyStamped)
    {
        QStringList out;
        for (const attendance::ShiftInstance &s : list) {
            if (onlyStamped && !s.AOntime && !s.AOfftime)
                continue;
            auto text = [](const attendance::ClockDuration &d) {
                return d ? attendance::clockDurationText(d) : QStringLiteral("-");
            };
            out << attendance::dayText(s.UDate).mid(8) + QLatin1Char(' ') + s.TimeName + QLatin1Char(' ')
                       + text(s.AOntime2) + QLatin1Char(' ') + text(s.AOfftime2);
        }
        return out;
    }
    // The instances of MemTab that took a punch.
    QStringList instances() const { return stamps(person->MemTab, true); }
    // Every instance of MemTab, stamped or not.
    QStringList allInstances() const { return stamps(person->MemTab, false); }
    QStringList candidates() const { return stamps(person->MemTabTemp, false); }
};

} // namespace enginetest
