#pragma once

#include "attendance/engine/RunContext.h"

namespace attendance {

// How a punch is treated: its Disposeplan and verdict (Errorshow).
struct Disposition {
    QString Disposeplan;
    QString Errorshow;

    // Counts as recorded.
    static Disposition normal(const RunContext &run);
    // Counts as status s although recorded with another.
    static Disposition converted(const RunContext &run, int status);
    // Does not count.
    static Disposition dropped(const RunContext &run);
    // Normal when the recorded status is the one it counts as, else converted to that one.
    static Disposition asStatus(const RunContext &run, int recorded, int status);
};

// The name of a verify mode (Checkinout.AttFlag) from the run's AttFlag texts: single modes,
// the listed pairs, and finger numbers (both low bits set: the number in the high bits); empty for
// anything else. Cut to the field's 20 characters.
QString verifyModeName(int attFlag, const RunTexts &texts);

// The work-code name of a punch: the WorkName of the work code whose id is the punch's WorkType;
// empty for 0 or an unknown code.
QString workCodeName(const RunContext &run, int workType);

// Appends the evaluation row of a punch to the person's MemRecord and gives its index.
std::size_t AddRecordRow(const RunContext &run, PersonContext &person, const PunchRow &punch, int utype,
                         const QString &timename, const Disposition &disposition, bool manual);

// Gives a written row another disposition.
void setDisposition(EvalRow &row, const Disposition &disposition);
// Its Disposeplan is the text of a dropped punch.
bool isDropped(const RunContext &run, const EvalRow &row);

// The evaluation row of the punch at a time (the rules find rows by their Checktime), or nullptr.
EvalRow *recordAt(PersonContext &person, Seconds checktime);

// The person's latest evaluation row, or nullptr before the first.
inline EvalRow *latestRow(PersonContext &person)
{
    return person.MemRecord.empty() ? nullptr : &person.MemRecord.back();
}

} // namespace attendance
