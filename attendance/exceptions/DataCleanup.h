#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace attendance {

// Old data may be cleared only up to a day at least 30 days before today (dates compared).
bool CleanupCutoffAllowed(const QDate &today, const QDate &cutoff);

// Deletes, in one transaction, everything before `cutoff` (the day itself stays): punches and
// edit-log rows of earlier punch times, shift assignments ending earlier, temporary shifts of earlier
// days and operation-log rows written earlier. `step` is told 1-4 before each table group.
// Empty on success, else the database's text (nothing deleted).
QString CleanUpBefore(QSqlDatabase db, const QDate &cutoff, const std::function<void(int step)> &step = {});

// Deletes the invalid punches (AttFlag 128) from `from` 00:00:00 to the midnight after `to`, both
// included; gives how many went, -1 on a database error (its text in error).
int DeleteInvalidPunches(QSqlDatabase db, const QDate &from, const QDate &to, QString *error = nullptr);

} // namespace attendance
