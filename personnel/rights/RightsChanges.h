#pragma once

#include "personnel/rights/OperatorScope.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <set>
#include <utility>

namespace personnel {

// The person a change stopped at, and the database's text.
struct RightsFailure {
    QString userid;
    QString error;
};

// The rights (Userid, terminal) the people hold on the scope's terminals that are not ticked:
// what a deletion on the terminals must cover, taken before the rights change.
std::set<std::pair<QString, int>> RightsToLose(QSqlDatabase db, const QStringList &userids, const OperatorScope &scope,
                                              const std::set<int> &ticked);

// Each person's rights on the scope's terminals become the ticked ones (PowerFlag 0), one
// transaction per person; rights on other terminals and people outside the scope's departments
// stay as they were. Stops at the first failure.
std::optional<RightsFailure> ReplaceRights(QSqlDatabase db, const QStringList &userids, const OperatorScope &scope,
                                           const std::set<int> &ticked);

// Whether a Userid may be the source of a copy: he exists and belongs to the scope's departments.
enum class CopySource { Usable, NotFound, OutOfScope };
CopySource CheckCopySource(QSqlDatabase db, const OperatorScope &scope, const QString &source);

// Copies the source's access group, verification mode and rights on the scope's terminals onto
// each person of the scope (the source itself skipped), one transaction per person; the
// people's rights on other terminals stay. done(n) after each person. Stops at the first failure.
std::optional<RightsFailure> CopyRights(QSqlDatabase db, const QString &source, const QStringList &userids,
                                        const OperatorScope &scope, const std::function<void(int done)> &progress = {});

// Moves the people of the scope's departments into a department the scope manages; false
// (nothing done) for any other department.
enum class TransferResult { Done, Refused, Failed };
TransferResult TransferPeople(QSqlDatabase db, const QStringList &userids, int deptId, const OperatorScope &scope,
                              RightsFailure *failure = nullptr);

} // namespace personnel
