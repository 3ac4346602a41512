#pragma once

#include "core/database/DbDateTime.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace attendance {

// A leave or business-trip period, to the second.
struct LeavePeriod {
    core::DbDateTime begin, end;
    // A period must start before it ends.
    bool isValid() const { return !begin.isNull() && !end.isNull() && begin < end; }
};

// Whether a stored period conflicts with a wanted one: it holds the wanted begin (b <= S < e), holds
// the wanted end (b < E <= e) or lies strictly inside it (S < b, e < E). Periods that only touch
// (e == S or b == E) do not conflict; equal periods do.
bool LeavePeriodsConflict(const LeavePeriod &stored, const LeavePeriod &wanted);

// What an add or a rewrite asks for: the people, the period, the leave class (0 business trip).
struct LeaveRequest {
    QStringList userIds;
    LeavePeriod period;
    int leaveClassId = 0;
    QString whys;
};

struct LeaveWriteOutcome {
    enum class Result { Stored, InvalidPeriod, NoPeople, Conflict, Failed };
    Result result = Result::Failed;
    QStringList conflicting; // the people whose stored periods conflict
    QString error;           // the database's text for Failed
    int stored = 0;
};

// Adds the period for every person, in one transaction: nobody gets it when one of them has a
// conflicting period or a row cannot be stored.
LeaveWriteOutcome AddLeavePeriods(QSqlDatabase db, const LeaveRequest &request);
// Rewrites period `lsh` for the one person of the request; the overlap rule applies against the
// person's other periods.
LeaveWriteOutcome RewriteLeavePeriod(QSqlDatabase db, qint64 lsh, const LeaveRequest &request);
// Deletes the periods; gives how many went. A statement the database refuses ends the deletion,
// its text in error.
int DeleteLeavePeriods(QSqlDatabase db, const QList<qint64> &lshs, QString *error = nullptr);

// One row of the leave list.
struct LeaveRow {
    qint64 lsh = 0;
    QString userId, userCode, name, deptName, whys, className;
    core::DbDateTime begin, end;
    int leaveClassId = 0;
    std::optional<quint32> viewColor; // the class's colour as stored (0x00BBGGRR); none for a trip
};

// The leave list: periods that meet [from, to] (touching included), of one person, or of the people
// of the departments, optionally of one leave class; ordered by numeric id and begin.
struct LeaveSearch {
    LeavePeriod range;
    std::optional<QString> personId;
    std::optional<QList<int>> deptIds; // none and no person: everybody
    std::optional<int> leaveClassId;
};
std::optional<QList<LeaveRow>> SearchLeavePeriods(QSqlDatabase db, const LeaveSearch &search);

} // namespace attendance
