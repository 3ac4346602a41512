/*
 * Formats a person's shift instances into MemUClass rows and copies the month sheet rows. It also
 * adds each instance's worked and extra hours into the day columns of MemDayHour. Time texts come
 * from SharedTimeTexts: BuildShiftResultRows passes the run's shared instance, while the
 * two-argument overload makes its own.
 */
#include "attendance/engine/ResultRows.h"

#include "platform/Rounding.h"

namespace attendance {

namespace {

QString punchText(const std::optional<Seconds> &t)
{
    // A missing punch gives an empty text.
    return t ? secondText(*t) : QString();
}

double roundTwoDecimals(double v)
{
    return double(platform::roundHalfEven(v * 100.0)) / 100.0;
}

double hoursOf(const ClockDuration &d)
{
    // The duration must be set; SumDayHours checks it before each call.
    return double(*d) / 3600.0;
}

} // namespace

TMemUClassRow shiftResultRow(const ShiftInstance &s, const QString &uidS, SharedTimeTexts &texts)
{
    TMemUClassRow r;
    r.Uid = s.Uid;
    r.UidS = uidS;
    r.Ucode = s.Ucode;
    r.UDate = texts.day(s.UDate);
    r.Udept = s.Udept;
    r.Uname = s.Uname;
    r.TimeName = s.TimeName;
    r.OnTime = texts.minute(s.OnTime);
    r.OffTime = texts.minute(s.OffTime);
    r.SOntime = texts.minute(s.SOntime);
    r.SOfftime = texts.minute(s.SOfftime);
    r.EOntime = texts.minute(s.EOntime);
    r.EOfftime = texts.minute(s.EOfftime);
    r.LateTime = s.LateTime;
    r.EarlyTime = s.EarlyTime;
    r.OnFlag = s.OnFlag;
    r.OffFlag = s.OffFlag;
    r.Workday = s.Workday;
    r.WorkLong = s.WorkLong;
    r.AOntime = punchText(s.AOntime);
    r.AOfftime = punchText(s.AOfftime);
    r.TLate = texts.clockDuration(s.TLate);
    r.TEarly = texts.clockDuration(s.TEarly);
    r.TAdd = texts.clockDuration(s.TAdd);
    r.IsNoIn = s.IsNoIn;
    r.IsNoOut = s.IsNoOut;
    r.IsNowork = s.IsNowork;
    r.Memo = s.Memo;
    r.MemoTime = texts.clockDuration(s.MemoTime);
    r.AbnorFlag = s.AbnorFlag;
    r.IsFreeTime = s.IsFreeTime;
    r.IsOverTime = s.IsOverTime;
    r.AOntime2 = texts.clockDuration(s.AOntime2);
    r.AOfftime2 = texts.clockDuration(s.AOfftime2);
    r.UWorkname = s.UWorkname;
    r.Checked = s.Checked;
    r.gbreaktime = texts.clockDuration(s.gbreaktime);

    // gshifttime is the nominal shift length, from on time to off time.
    r.gshifttime = texts.clock(s.OffTime - s.OnTime);
    const Seconds worked = s.AWorktime.value_or(0);
    // The row's AWorktime shows the instance's UWorktime. The row's UWorktime is the worked time
    // less breaks: 28800 s worked with a 1800 s break gives 27000 s. With breaks but nothing
    // worked, it falls back to the instance's UWorktime.
    r.AWorktime = texts.clockDuration(s.UWorktime);
    if (!s.gbreaktime)
        r.UWorktime = texts.clock(worked);
    else if (worked != 0)
        r.UWorktime = texts.clock(worked - *s.gbreaktime);
    else
        r.UWorktime = texts.clockDuration(s.UWorktime);
    r.OnTime2 = texts.minuteClock(s.OnTime);
    r.OffTime2 = texts.minuteClock(s.OffTime);
    r.ShiftTime = texts.minuteSpan(s.OnTime, s.OffTime);
    return r;
}

TMemUClassRow shiftResultRow(const ShiftInstance &s, const QString &uidS)
{
    SharedTimeTexts texts;
    return shiftResultRow(s, uidS, texts);
}

void BuildShiftResultRows(RunContext &run, PersonContext &person)
{
    // Every instance has its nominal times (an unreadable period stops the run at the expansion).
    const QString uidS = uidText(person.person.Userid);
    for (const ShiftInstance &s : person.MemTab) {
        TMemUClassRow row = shiftResultRow(s, uidS, run.sharedTexts);
        row.Userid = person.person.Userid;
        run.results.MemUClass->append(std::move(row));
    }
}

void CopyMonthSheetRows(RunContext &run, PersonContext &person)
{
    // Rows go out unchanged, in the person's order.
    for (const TMemDayListRow &row : person.MemDayList)
        run.results.MemDayList2->append(row);
}

void SumDayHours(RunContext &run, PersonContext &person)
{
    if (person.memDayHourRow < 0)
        return;
    run.results.MemDayHour->edit(person.memDayHourRow, [&](TMemDayHourRow &row) {
        for (const ShiftInstance &s : person.MemTab) {
            // Column n is the instance's UDate offset from From plus 1. Instances outside the
            // row's columns are skipped.
            const DayNumber n = s.UDate - run.From + 1;
            if (n < 1 || n > DayNumber(row.Day.size()))
                continue;
            const std::size_t i = std::size_t(n - 1);
            // Only set durations add, and each addition is rounded half-even to two decimals.
            if (s.AWorktime)
                row.Day[i] = roundTwoDecimals(row.Day[i] + hoursOf(s.AWorktime));
            if (s.TAdd)
                row.Over[i] = roundTwoDecimals(row.Over[i] + hoursOf(s.TAdd));
        }
    });
}

} // namespace attendance
