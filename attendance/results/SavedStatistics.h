#pragma once

#include "attendance/engine/RunContext.h"
#include "attendance/engine/UnitConversion.h"

#include <QStringList>
#include <vector>

// A person's totals from the stored shift rows and intervals of saved results, by the run's rules
// and conversions, written as the run writes them (MemStat and the database table MemStat).
namespace attendance {

// What a reload met that it could not use: each kind is told once.
struct SavedStatNotes {
    QStringList unknownColumns; // periods named by stored rows that have no statistics column
    bool dayOutsideMonth = false; // a no-schedule interval outside days 1-31 of the range
};

void StatSavedUser(RunContext &run, const PersonContext &person, const std::vector<TMemUClassRow> &shifts,
                   const std::vector<TMemAbnorRow> &intervals, const std::vector<HolidayRow> &holidays,
                   SavedStatNotes &notes);

// A span text "HH:mm:ss" whose hours may go beyond 24, as a fraction of a day; 0 when unreadable.
Real spanDays(const QString &text);

} // namespace attendance
