#pragma once

#include "core/database/Dialect.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace attendance {

// Record kinds of the records bar (E_RecordFlag): -1 nothing chosen, 0 all, 1 attendance,
// 2 access control, 3 attendance and access control, 4 invalid records.
enum RecordKind { RecordKindNone = -1, RecordKindAll = 0, RecordKindAttendance = 1, RecordKindAccess = 2,
                  RecordKindBoth = 3, RecordKindInvalid = 4 };

// What the records bar asks for.
struct RecordQueryRequest {
    QString personId;   // one person's Userid; empty: the departments below
    QList<int> deptIds; // the department list (CheckedDepts)
    int recordKind = RecordKindAll;
    QString terminalNumber; // E_deviceno; empty adds no terminal condition
    QDate from, to;     // first and last day, both included
};

// The condition of a record query on V_Record, with its values in placeholder order ("?").
struct RecordQuery {
    QString where;
    QVariantList values;

    // "SELECT * FROM V_Record WHERE ... ORDER BY <numeric Userid>, Checktime, Logid".
    QString selectSql(const core::Dialect &dialect) const;
    QString countSql() const;
    // The condition for reading in the grid's order. SQLite would pick the time index for the day
    // range and sort every page; with the range left to filtering it walks the order's index.
    QString orderedWhere(const core::Dialect &dialect) const;
};

// The order of the record grid and of every export: the numeric id, then the time, then the key.
QString recordOrderBy(const core::Dialect &dialect);

// Builds the query; nullopt when the terminal number is not 1-9 decimal digits.
std::optional<RecordQuery> buildRecordQuery(const RecordQueryRequest &request);

// The verification-mode text of a record's AttFlag as the record grid shows it (column 13).
QString recordVerifyModeText(const QString &attFlagText);

} // namespace attendance
