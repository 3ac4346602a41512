/*
 * Turns stored result rows back into the engine's working rows, so that reloaded results go
 * through the same builders as a fresh run. Both converters read text columns with the engine's
 * parsers and copy every other field as it stands. The shift converter also undoes the stored
 * layout of the worked times, and the punch converter takes its sequence number from the caller.
 */
#include "attendance/results/SavedRows.h"

namespace attendance {

namespace {

// A nominal time that does not read becomes 0, never an empty value, since the instance's nominal
// times are plain numbers.
Seconds timeOf(const QString &text)
{
    return parseDateTimeText(text).value_or(0);
}

// An empty punch stays absent; a non-empty text that does not parse is also absent, because it is
// whatever the parser returns.
std::optional<Seconds> punchOf(const QString &text)
{
    return text.isEmpty() ? std::nullopt : parseDateTimeText(text);
}

} // namespace

ShiftInstance savedShiftInstance(const TMemUClassRow &saved)
{
    ShiftInstance s;
    s.Uid = saved.Uid;
    s.Ucode = saved.Ucode;
    s.UDate = parseDayText(saved.UDate).value_or(0);
    s.Udept = saved.Udept;
    s.Uname = saved.Uname;
    s.TimeName = saved.TimeName;
    s.OnTime = timeOf(saved.OnTime);
    s.OffTime = timeOf(saved.OffTime);
    s.SOntime = timeOf(saved.SOntime);
    s.EOntime = timeOf(saved.EOntime);
    s.SOfftime = timeOf(saved.SOfftime);
    s.EOfftime = timeOf(saved.EOfftime);
    s.LateTime = saved.LateTime;
    s.EarlyTime = saved.EarlyTime;
    s.OnFlag = saved.OnFlag;
    s.OffFlag = saved.OffFlag;
    s.Workday = saved.Workday;
    s.WorkLong = saved.WorkLong;
    s.AOntime = punchOf(saved.AOntime);
    s.AOfftime = punchOf(saved.AOfftime);
    s.TLate = parseClockDuration(saved.TLate);
    s.TEarly = parseClockDuration(saved.TEarly);
    s.TAdd = parseClockDuration(saved.TAdd);
    s.IsNoIn = saved.IsNoIn;
    s.IsNoOut = saved.IsNoOut;
    s.IsNowork = saved.IsNowork;
    s.IsFreeTime = saved.IsFreeTime;
    s.IsOverTime = saved.IsOverTime;
    s.Memo = saved.Memo;
    s.MemoTime = parseClockDuration(saved.MemoTime);
    s.AbnorFlag = saved.AbnorFlag;
    s.AOntime2 = parseClockDuration(saved.AOntime2);
    s.AOfftime2 = parseClockDuration(saved.AOfftime2);
    s.UWorkname = saved.UWorkname;
    s.Checked = saved.Checked;
    // The crossed assignment undoes the stored layout: the stored AWorktime holds presence and
    // UWorktime the worked time less breaks, while the instance keeps them the other way round.
    s.UWorktime = parseClockDuration(saved.AWorktime);
    s.AWorktime = parseClockDuration(saved.UWorktime);
    // Breaks are not stored. An empty worked time was written for a shift with a break and no
    // work: a zero break keeps it empty, where no break would show "00:00:00".
    if (!s.AWorktime)
        s.gbreaktime = 0;
    return s;
}

EvalRow savedEvalRow(const TMemRecordRow &saved, qint64 lsh)
{
    EvalRow r;
    r.Lsh = lsh;
    r.Uid = saved.Uid;
    r.Ucode = saved.Ucode;
    r.Checktime = timeOf(saved.Checktime);
    r.Udept = saved.Udept;
    r.Uname = saved.Uname;
    r.Utype = saved.Utype;
    r.Utypename = saved.Utypename;
    r.Sensorid = saved.Sensorid;
    r.Timename = saved.Timename;
    r.Disposeplan = saved.Disposeplan;
    r.Errorshow = saved.Errorshow;
    r.Checked = saved.Checked;
    r.UAttFlag = saved.UAttFlag;
    r.UAttFlagName = saved.UAttFlagName;
    r.UWorktype = saved.UWorktype;
    r.ULogid = saved.ULogid;
    return r;
}

} // namespace attendance
