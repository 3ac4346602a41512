#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace core {

// Where the operation log writes: the data module's connection and the logged-on operator.
// Set at start-up; until then, or while the database is closed, AddOpLog writes nothing.
struct OpLogTarget {
    std::function<QSqlDatabase()> database;
    std::function<int()> operatorId; // LoginUser's OPid
};
void setOpLogTarget(OpLogTarget target);

// Appends one row to OPLog for the logged-on operator, stamped with now. The text is cut to
// the column's 250 characters. A database error is swallowed: the action it logs stands.
void AddOpLog(const QString &text);

} // namespace core
