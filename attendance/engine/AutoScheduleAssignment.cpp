#include "attendance/engine/AutoScheduleAssignment.h"

#include "attendance/engine/DayRows.h"
#include "attendance/engine/EvaluationRows.h"
#include "attendance/engine/FixedScheduleAssignment.h"

#include <algorithm>
#include <optional>

namespace attendance {

namespace {

bool complete(const ShiftInstance &c)
{
    return c.AOntime && c.AOfftime;
}

// Checked in no later than the start and out no earlier than the end (punch seconds against the
// nominal minutes).
bool covers(const ShiftInstance &c)
{
    return *c.AOntime <= c.OnTime && *c.AOfftime >= c.OffTime;
}

Seconds distance(const ShiftInstance &c)
{
    return std::abs(*c.AOfftime - c.OffTime) + std::abs(c.OnTime - *c.AOntime);
}

enum class Kind { Covering, Other };

// The same-times rule: an instance adopted before with the same nominal times is replaced when the
// candidate is longer (covering) or not shorter (other); else the candidate is not adopted.
void adoptUnderSameTimesRule(const RunContext &run, PersonContext &person, const ShiftInstance &candidate, Kind kind)
{
    auto &tab = person.MemTab;
    const auto same = std::find_if(tab.begin(), tab.end(), [&](const ShiftInstance &s) {
        return s.OnTime == candidate.OnTime && s.OffTime == candidate.OffTime;
    });
    if (same != tab.end()) {
        const bool replace = kind == Kind::Covering ? same->WorkLong < candidate.WorkLong
                                                    : same->WorkLong <= candidate.WorkLong;
        if (!replace)
            return;
        tab.erase(same);
    }
    AdoptCandidate(run, person, candidate);
}

void markAdoptedRow(const RunContext &run, PersonContext &person, Seconds checktime, const QString &name, int status)
{
    EvalRow *row = recordAt(person, checktime);
    if (!row)
        return;
    row->Timename = name.left(20);
    // The row keeps the status it was written with: a check-in recorded as 4 stays Utype 4,
    // converted to 0.
    setDisposition(*row, row->Utype == status ? Disposition::normal(run) : Disposition::converted(run, status));
}

void stampCandidate(const RunContext &run, ShiftInstance &c, const PunchRow &punch, Seconds m, bool &completed)
{
    const bool manual = punch.Checked;
    const int t = punch.Checktype;
    auto takeCheckIn = [&] {
        c.AOntime = punch.Checktime;
        c.AOntime2 = clockDuration(secondsOfDay(punch.Checktime));
        c.UWorkname = workCodeName(run, punch.WorkType);
    };
    // The first and last branches are two different rules that both take the check-in.
    if (!c.AOntime && m <= c.EOntime) { // NOLINT(bugprone-branch-clone)
        takeCheckIn();
    } else if (m >= c.EOntime) {
        if (manual && t == 0)
            return;
        // A manual check-out never replaces one already taken.
        if (m >= c.SOfftime && (!c.AOfftime || !manual)) {
            c.AOfftime = punch.Checktime;
            c.AOfftime2 = clockDuration(secondsOfDay(punch.Checktime));
            if (c.AOntime)
                completed = true;
        }
    } else if (manual && t == 0) {
        takeCheckIn(); // a manual check-in replaces the one taken
    }
}

// Weighs the candidates around a completing punch (indexes into MemTabTemp, in order) and deletes
// the ones the walk drops.
void weighCandidates(const RunContext &run, PersonContext &person, const std::vector<std::size_t> &set,
                     Seconds punchTime)
{
    auto &temp = person.MemTabTemp;
    std::vector<bool> deleted(temp.size(), false);
    std::vector<std::size_t> left; // members of the set still there, in order
    bool covering = false;
    std::optional<Seconds> smallest;
    for (std::size_t i : set) {
        const ShiftInstance &c = temp[i];
        if (!complete(c) || *c.AOntime == punchTime) {
            deleted[i] = true;
            continue;
        }
        if (covers(c)) {
            adoptUnderSameTimesRule(run, person, c, Kind::Covering);
            covering = true;
        } else {
            const Seconds d = distance(c);
            if (!smallest) {
                smallest = d;
            } else if (d < *smallest) {
                // The candidate just before it goes, not the one with the largest distance: with
                // distances 5, 6, 4 the 6 is deleted and the 5 adopted.
                if (!left.empty()) {
                    deleted[left.back()] = true;
                    left.pop_back();
                }
                smallest = d;
            }
        }
        left.push_back(i);
    }
    if (!covering && !left.empty())
        adoptUnderSameTimesRule(run, person, temp[left.front()], Kind::Other);

    std::size_t out = 0;
    for (std::size_t i = 0; i < temp.size(); ++i)
        if (!deleted[i])
            temp[out++] = std::move(temp[i]);
    temp.resize(out);
}

} // namespace

void AdoptCandidate(const RunContext &run, PersonContext &person, const ShiftInstance &candidate)
{
    if (candidate.AOntime)
        markAdoptedRow(run, person, *candidate.AOntime, candidate.TimeName, 0);
    if (candidate.AOfftime)
        markAdoptedRow(run, person, *candidate.AOfftime, candidate.TimeName, 1);
    ShiftInstance copy = candidate;
    copy.Checked = false;
    copy.MemoTime.reset();
    copy.gbreaktime.reset();
    auto &tab = person.MemTab;
    const auto at = std::upper_bound(tab.begin(), tab.end(), copy, [](const ShiftInstance &a, const ShiftInstance &b) {
        return a.UDate != b.UDate ? a.UDate < b.UDate : a.OnTime < b.OnTime;
    });
    tab.insert(at, std::move(copy));
}

void AssignAutoPunch(RunContext &run, PersonContext &person, const PunchRow &punch)
{
    ListPunchInDayRow(run, person, punch.Checktime);
    const Seconds m = minuteOf(punch.Checktime);
    const int t = punch.Checktype;
    if (punch.Checked && t >= 2) {
        if (m >= startOfDay(run.From) && m <= startOfDay(run.To + 1))
            AddRecordRow(run, person, punch, t, QString(), Disposition::normal(run), true);
        return;
    }

    std::vector<std::size_t> set;
    for (std::size_t i = 0; i < person.MemTabTemp.size(); ++i) {
        const ShiftInstance &c = person.MemTabTemp[i];
        if (c.SOntime <= m && m <= c.EOfftime)
            set.push_back(i);
    }
    if (set.empty()) {
        AssignOutsidePunch(run, person, punch);
        return;
    }

    AddRecordRow(run, person, punch, t, QString(), Disposition::dropped(run), punch.Checked);
    bool completed = false;
    for (std::size_t i : set)
        stampCandidate(run, person.MemTabTemp[i], punch, m, completed);
    if (completed)
        weighCandidates(run, person, set, punch.Checktime);
}

} // namespace attendance
