#include "personnel/rights/RightsChanges.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace personnel {

namespace {

// Runs the statements of one person in a transaction; the failure names him.
std::optional<RightsFailure> inTransaction(QSqlDatabase db, const QString &userid, const std::function<bool(QSqlQuery &)> &work)
{
    // Nothing runs if no transaction can be opened; the failure then carries the connection's
    // error.
    if (!db.transaction())
        return RightsFailure{userid, db.lastError().text()};
    QSqlQuery q(db);
    if (!work(q)) {
        // The message is taken from the statement that failed before the rollback, so it names the
        // statement's own error.
        const QString error = q.lastError().text();
        db.rollback();
        return RightsFailure{userid, error};
    }
    if (!db.commit())
        return RightsFailure{userid, db.lastError().text()};
    return std::nullopt;
}

// Binds the values in order to the "?" placeholders and reports whether exec succeeded.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

// The person's rights on the scope's terminals go; the given ones come.
bool replaceScopedRights(QSqlQuery &q, const QString &userid, const OperatorScope &scope,
                         const std::vector<std::pair<int, int>> &rights)
{
    // Only rows on the scope's terminals are deleted; with no terminals the list is "(NULL)" and
    // nothing is removed.
    if (!run(q, QStringLiteral("DELETE FROM UserPower WHERE Userid = ? AND ClientNumber IN ") + IntegerList(scope.terminals),
             {userid}))
        return false;
    // Rights on terminals outside the scope are skipped even when given, so no right is ever added
    // on a terminal the operator does not manage.
    for (const auto &[terminal, flag] : rights)
        if (scope.terminals.count(terminal)
            && !run(q, QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES (?, ?, ?)"),
                    {userid, terminal, flag}))
            return false;
    return true;
}

} // namespace

std::set<std::pair<QString, int>> RightsToLose(QSqlDatabase db, const QStringList &userids, const OperatorScope &scope,
                                              const std::set<int> &ticked)
{
    std::set<std::pair<QString, int>> lost;
    QSqlQuery q(db);
    // Prepared once and reused for every person, with a new Userid bound on each pass.
    q.prepare(QStringLiteral("SELECT ClientNumber FROM UserPower WHERE Userid = ? AND ClientNumber IN ")
              + IntegerList(scope.terminals));
    for (const QString &id : userids) {
        if (!scope.hasPerson(db, id))
            continue;
        q.addBindValue(id);
        // A person whose query fails contributes nothing, and the remaining people are still
        // processed.
        if (!q.exec())
            continue;
        // Example: person "12" holds terminals 3 and 5 in scope and ticked is {3}, so the result
        // gains ("12", 5).
        while (q.next())
            if (!ticked.count(q.value(0).toInt()))
                lost.insert({id, q.value(0).toInt()});
    }
    return lost;
}

std::optional<RightsFailure> ReplaceRights(QSqlDatabase db, const QStringList &userids, const OperatorScope &scope,
                                           const std::set<int> &ticked)
{
    std::vector<std::pair<int, int>> rights;
    rights.reserve(ticked.size());
    // Every ticked terminal gets PowerFlag 0.
    for (int terminal : ticked)
        rights.push_back({terminal, 0});
    for (const QString &id : userids) {
        if (!scope.hasPerson(db, id))
            continue;
        // People committed before a failure keep their new rights; only the failing person's
        // change is rolled back.
        if (auto failure = inTransaction(db, id, [&](QSqlQuery &q) { return replaceScopedRights(q, id, scope, rights); }))
            return failure;
    }
    return std::nullopt;
}

CopySource CheckCopySource(QSqlDatabase db, const OperatorScope &scope, const QString &source)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Deptid FROM Userinfo WHERE Userid = ?"));
    q.addBindValue(source);
    if (!q.exec() || !q.next())
        return CopySource::NotFound;
    return scope.departments.count(q.value(0).toInt()) ? CopySource::Usable : CopySource::OutOfScope;
}

std::optional<RightsFailure> CopyRights(QSqlDatabase db, const QString &source, const QStringList &userids,
                                        const OperatorScope &scope, const std::function<void(int done)> &progress)
{
    // An unusable source yields a failure with an empty error text, which sets it apart from a
    // database error.
    if (CheckCopySource(db, scope, source) != CopySource::Usable)
        return RightsFailure{source, QString()};
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Groupid, UserFlag FROM Userinfo WHERE Userid = ?"));
    q.addBindValue(source);
    if (!q.exec() || !q.next())
        return RightsFailure{source, q.lastError().text()};
    const QVariant group = q.value(0);
    const QVariant flag = q.value(1);
    std::vector<std::pair<int, int>> rights;
    // Only the source's rights on the scope's terminals are copied; his rights on other terminals
    // are ignored.
    q.prepare(QStringLiteral("SELECT ClientNumber, PowerFlag FROM UserPower WHERE Userid = ? AND ClientNumber IN ")
              + IntegerList(scope.terminals));
    q.addBindValue(source);
    if (!q.exec())
        return RightsFailure{source, q.lastError().text()};
    while (q.next())
        rights.push_back({q.value(0).toInt(), q.value(1).toInt()});

    // done counts every listed Userid, including the source and skipped people: for [a, source, b]
    // progress sees 1, 2, 3.
    int done = 0;
    for (const QString &id : userids) {
        if (id != source && scope.hasPerson(db, id)) {
            auto failure = inTransaction(db, id, [&](QSqlQuery &w) {
                return run(w, QStringLiteral("UPDATE Userinfo SET Groupid = ?, UserFlag = ? WHERE Userid = ?"), {group, flag, id})
                    && replaceScopedRights(w, id, scope, rights);
            });
            if (failure)
                return failure;
        }
        if (progress)
            progress(++done);
    }
    return std::nullopt;
}

TransferResult TransferPeople(QSqlDatabase db, const QStringList &userids, int deptId, const OperatorScope &scope,
                              RightsFailure *failure)
{
    // A negative department, such as the leaving-staff department -1, is refused even when it is
    // in the scope.
    if (!scope.departments.count(deptId) || deptId < 0)
        return TransferResult::Refused;
    QSqlQuery q(db);
    // The moves run without a transaction, so people moved before a failure stay moved.
    for (const QString &id : userids) {
        if (!scope.hasPerson(db, id))
            continue;
        if (!run(q, QStringLiteral("UPDATE Userinfo SET Deptid = ? WHERE Userid = ?"), {deptId, id})) {
            if (failure)
                *failure = {id, q.lastError().text()};
            return TransferResult::Failed;
        }
    }
    return TransferResult::Done;
}

} // namespace personnel
