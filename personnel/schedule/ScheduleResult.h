#pragma once

#include <QString>
#include <QStringList>

namespace personnel {

// How a change of periods, shifts or schedules ended. Nothing is written unless it is Done.
enum class ScheduleOutcome {
    Done,
    DuplicateName,  // another period or shift has this name (letter case aside)
    InUse,          // still used by shifts or schedules
    UnknownPeriods, // period names that match no period (listed in names)
    DatabaseError,  // the database's text in error
};

struct ScheduleResult {
    ScheduleOutcome outcome = ScheduleOutcome::Done;
    QString error;
    QStringList names;
    int id = 0; // the new row's key after an add

    bool ok() const { return outcome == ScheduleOutcome::Done; }
    static ScheduleResult failed(const QString &error) { return {ScheduleOutcome::DatabaseError, error, {}, 0}; }
};

} // namespace personnel
