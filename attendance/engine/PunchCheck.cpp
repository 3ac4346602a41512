/*
 * Walks a person's evaluation rows once, in order, marking duplicates and misplaced break punches
 * and adding break spans to shift instances. Between rows the walk carries the last accepted punch
 * time, whether it is inside a shift, one open break per kind, and the instance found for the
 * latest check-in. A row counts as a check-in or check-out by its type with an empty disposition,
 * or by a disposition equal to the in or out status text. Marks overwrite Errorshow and
 * Disposeplan with texts cut to 20 characters, which CopyRecordRows later copies out.
 */
#include "attendance/engine/PunchCheck.h"

namespace attendance {

namespace {

// Less than 0.0007 day (60.48 s) after the last accepted punch: in whole seconds, 60 or less.
constexpr Seconds kDuplicateGap = 60;

} // namespace

void CheckPunchSequence(std::vector<EvalRow> &rows, std::vector<ShiftInstance> &instances,
                        const std::array<terminals::TStatusEntry, terminals::kStatusCount> &statuses, const RunTexts &texts)
{
    const QString inName = statuses[0].StatusText;
    const QString outName = statuses[1].StatusText;
    const QString breakName = statuses[2].StatusText.left(20);
    const QString invalid = texts.recordInvalid.left(20);
    const QString dispose = texts.disposeRecord.left(20);
    const QString normal = texts.recordNormal.left(20);
    const QString wrongStatus = texts.recordWrongStatus.left(20);

    Seconds lastAccepted = 0;
    int shiftState = 0; // 0 outside a shift, 1 on the row that opened one, 2 inside one
    Seconds breakA = 0; // break opened by a punch of status 0 to 3
    Seconds breakB = 0; // break opened by a punch of status 4
    int shift = -1; // first instance of the last check-in's filter, -1 none

    auto markInvalid = [&](EvalRow &r) {
        r.Errorshow = invalid;
        r.Disposeplan = dispose;
    };
    auto addBreak = [&](Seconds span) {
        if (shift < 0)
            return; // no instance around the check-in: the span is not recorded
        ShiftInstance &s = instances[std::size_t(shift)];
        s.gbreaktime = clockDuration(Seconds(s.gbreaktime.value_or(0)) + span);
    };

    for (std::size_t i = 0; i < rows.size(); ++i) {
        EvalRow &row = rows[i];
        const Seconds t = row.Checktime;
        // A duplicate does not move lastAccepted, so punches at 100, 140 and 180 s are all judged
        // against 100. The one at 140 is invalid; the one at 180 is 80 s later and accepted.
        if (t - lastAccepted <= kDuplicateGap) {
            markInvalid(row);
            continue;
        }
        lastAccepted = t;
        const bool inLike = (row.gtype == 0 && row.Disposeplan.isEmpty()) || row.Disposeplan == inName;
        const bool outLike = (row.gtype == 1 && row.Disposeplan.isEmpty()) || row.Disposeplan == outName;

        // Each check-in resets both breaks and takes the first instance whose window holds the
        // punch's minute, with SOntime inclusive and OffTime exclusive. Later break spans go to
        // that instance.
        if (inLike) {
            shiftState = 1;
            breakA = breakB = 0;
            // "Offtime>'<punch>' and Sontime<='<punch>'": by the punch's minute.
            const Seconds m = minuteOf(t);
            shift = -1;
            for (std::size_t k = 0; k < instances.size(); ++k)
                if (instances[k].OffTime > m && instances[k].SOntime <= m) {
                    shift = int(k);
                    break;
                }
        }
        if (outLike) {
            // A check-out while a break is still open marks the row just before the check-out
            // invalid.
            if ((breakA || breakB) && i > 0)
                markInvalid(rows[i - 1]);
            breakA = breakB = 0;
            shiftState = 0;
        }
        // shiftState reaches 2 only from the row after the check-in, so the check-in row is never
        // taken as a break punch. A check-out resets the state to 0 before this test, so it is
        // never taken either.
        if (shiftState == 2) {
            // Status-4 punches pair only with each other: punches at 12:00 and 12:30 add 1800 s to
            // the instance's gbreaktime. An open break of the other kind is abandoned, and the
            // previous row is marked invalid.
            if (row.gtype == 4) {
                if (breakA) {
                    if (i > 0)
                        markInvalid(rows[i - 1]);
                    breakA = 0;
                }
                row.Errorshow = normal;
                row.Disposeplan.clear();
                if (!breakB) {
                    breakB = t;
                } else {
                    addBreak(t - breakB);
                    breakB = 0;
                }
            } else if (row.gtype >= 0 && row.gtype <= 3) {
                if (breakB) {
                    if (i > 0)
                        markInvalid(rows[i - 1]);
                    breakB = 0;
                }
                if (!breakA) {
                    breakA = t;
                } else {
                    addBreak(t - breakA);
                    breakA = 0;
                }
                if (row.gtype == 2) {
                    row.Errorshow = normal;
                    row.Disposeplan.clear();
                } else {
                    row.Errorshow = wrongStatus;
                    row.Disposeplan = breakName;
                }
            }
        }
        // The promotion comes last so the row that opened the shift is not checked as inside it.
        if (shiftState == 1)
            shiftState = 2;
    }
}

} // namespace attendance
