#pragma once

#include "core/database/DbDateTime.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace attendance {

// What an edit-log row records of a changed punch (CheckLog's OPFlag).
enum class PunchEdit { Added = 1, Changed = 2, Removed = 3 };

// One CheckLog row: the punch as it was (removed), as it is (added) or its status before (changed).
// DTime is left to the database.
struct EditLogEntry {
    QString userId;
    core::DbDateTime checkTime;
    int checkType = 0;
    std::optional<int> sensorId, workType, attFlag; // kept for a removed punch, so its undo is exact
    PunchEdit edit = PunchEdit::Added;
    QString whys;
    QString opName;
};

// Appends the row inside the caller's transaction; false on a database error.
bool WriteEditLog(QSqlDatabase db, const EditLogEntry &entry);

} // namespace attendance
