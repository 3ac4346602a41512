/*
 * Copies a person's evaluation rows and day rows into the run's result tables. The day rows also
 * get a work time computed from their listed punch times.
 */
#include "attendance/engine/RecordCopy.h"

namespace attendance {

void CopyRecordRows(RunContext &run, PersonContext &person)
{
    // The id text is built once per person and shared by every copied row.
    const QString uidS = uidText(person.person.Userid);
    for (const EvalRow &r : person.MemRecord) {
        TMemRecordRow row;
        row.Uid = r.Uid;
        row.UidS = uidS;
        row.Userid = person.person.Userid;
        row.Ucode = r.Ucode;
        row.Checktime = secondText(r.Checktime);
        row.Udept = r.Udept;
        row.Uname = r.Uname;
        row.Utype = r.Utype;
        row.Utypename = r.Utypename;
        row.Sensorid = r.Sensorid;
        row.Timename = r.Timename;
        row.Disposeplan = r.Disposeplan;
        row.Errorshow = r.Errorshow;
        row.Checked = r.Checked;
        row.UAttFlag = r.UAttFlag;
        row.UAttFlagName = r.UAttFlagName;
        row.UWorktype = r.UWorktype;
        row.ULogid = r.ULogid;
        run.results.MemRecord2->append(std::move(row));
    }
}

// Entries start at 0, 11, 22 and 33. With Times 4 and entries 08:00:00, 12:00:00, 13:00:00,
// 17:30:00, the pairs give 14400 + 16200 = 30600 s. An odd Times leaves the last entry unpaired.
Seconds dayPunchPairSeconds(const QString &utime, int times)
{
    // Entry i (from 0) is the "HH:mm:ss" text at 11 * i.
    constexpr int kEntryStep = 11;
    constexpr int kEntryWidth = 8;
    Seconds sum = 0;
    for (int k = 0; k < times / 2; ++k) {
        const auto first = parseClockText(utime.mid(qsizetype(k) * 2 * kEntryStep, kEntryWidth));
        const auto second = parseClockText(utime.mid((qsizetype(k) * 2 + 1) * kEntryStep, kEntryWidth));
        // Stops at the first unreadable entry and keeps the sum so far.
        if (!first || !second)
            break;
        sum += *second - *first;
    }
    return sum;
}

void SumDayPunchPairs(RunContext &run, PersonContext &person)
{
    for (const TMemRecRow &day : person.MemRec) {
        TMemRecRow row = day;
        // Only the appended copy gets the hours; the day row in MemRec stays as it was.
        row.Worktime = double(dayPunchPairSeconds(day.Utime, day.Times)) / 3600.0;
        run.results.MemRec2->append(std::move(row));
    }
}

} // namespace attendance
