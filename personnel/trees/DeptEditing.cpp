/*
 * Changes the Dept table and keeps the operator grants in OpDept in step with it. The name checks
 * run before any write, and an empty or already used name comes back as a refusal. Adding and
 * deleting each run their statements in one transaction and roll back at the first failure,
 * returning the failing query's error text. Renaming is a single update.
 */
#include "personnel/trees/DeptEditing.h"

#include "core/database/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace personnel {

namespace {

DeptEditResult failed(const QSqlQuery &q)
{
    return {DeptEditOutcome::DatabaseError, 0, q.lastError().text()};
}

// The query's error is read before the rollback, so the returned text describes the failing
// statement.
DeptEditResult failedTransaction(QSqlDatabase &db, const QSqlQuery &q)
{
    DeptEditResult result = failed(q);
    db.rollback();
    return result;
}

// Returns a refusal, or nothing when the name may be used; the name goes to the duplicate check
// untrimmed.
std::optional<DeptEditResult> checkName(QSqlDatabase db, const QString &name)
{
    if (name.trimmed().isEmpty())
        return DeptEditResult{DeptEditOutcome::EmptyName, 0, {}};
    if (DeptNameExists(db, name))
        return DeptEditResult{DeptEditOutcome::Duplicate, 0, {}};
    return std::nullopt;
}

} // namespace

bool DeptNameExists(QSqlDatabase db, const QString &name)
{
    QSqlQuery q(db);
    // core::Dialect builds the case-insensitive comparison for the connected database; a failed
    // query counts as no match.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Dept WHERE ") + core::Dialect::of(db).equalsNoCase(QStringLiteral("DeptName"), QStringLiteral(":name")));
    q.bindValue(QStringLiteral(":name"), name);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

DeptEditResult AddDepartment(QSqlDatabase db, const QString &name, int parentId, int operatorId)
{
    if (auto refused = checkName(db, name))
        return *refused;
    const core::Dialect dialect = core::Dialect::of(db);
    if (!db.transaction())
        return {DeptEditOutcome::DatabaseError, 0, db.lastError().text()};
    QSqlQuery insert(db);
    // The dialect wraps the insert so that it yields the new Deptid, which the grant below needs.
    insert.prepare(dialect.returning(QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) VALUES (:name, :parent)"), QStringLiteral("Deptid")));
    insert.bindValue(QStringLiteral(":name"), name.left(kDeptNameLength));
    insert.bindValue(QStringLiteral(":parent"), parentId);
    const auto id = core::execReturningId(insert);
    if (!id)
        return failedTransaction(db, insert);
    QSqlQuery grant(db);
    // Grants the new department to the adding operator; an OpDept pair that already exists is
    // ignored rather than failing.
    grant.prepare(dialect.insertIgnore(QStringLiteral("OpDept"), {QStringLiteral("OPid"), QStringLiteral("Deptid")}));
    grant.bindValue(QStringLiteral(":OPid"), operatorId);
    grant.bindValue(QStringLiteral(":Deptid"), int(*id));
    if (!grant.exec())
        return failedTransaction(db, grant);
    if (!db.commit())
        return {DeptEditOutcome::DatabaseError, 0, db.lastError().text()};
    return {DeptEditOutcome::Done, int(*id), {}};
}

DeptEditResult RenameDepartment(QSqlDatabase db, int deptId, const QString &name)
{
    // The department's own current name counts as taken, so renaming "Sales" to "sales" comes back
    // as Duplicate.
    if (auto refused = checkName(db, name))
        return *refused;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE Dept SET DeptName = :name WHERE Deptid = :id"));
    q.bindValue(QStringLiteral(":name"), name.left(kDeptNameLength));
    q.bindValue(QStringLiteral(":id"), deptId);
    if (!q.exec())
        return failed(q);
    return {DeptEditOutcome::Done, deptId, {}};
}

DeptEditResult DeleteDepartment(QSqlDatabase db, int deptId)
{
    // Department 1 is refused before any transaction opens.
    if (deptId == kStaffDeptId)
        return {DeptEditOutcome::Protected, deptId, {}};
    if (!db.transaction())
        return {DeptEditOutcome::DatabaseError, 0, db.lastError().text()};
    // These run in this order inside the transaction: the row is removed, its staff move to
    // department 1, and then its grants go; a failure in any one rolls back all three.
    const QString statements[] = {QStringLiteral("DELETE FROM Dept WHERE Deptid = :id"),
                                  QStringLiteral("UPDATE Userinfo SET Deptid = 1 WHERE Deptid = :id"),
                                  QStringLiteral("DELETE FROM OpDept WHERE Deptid = :id")};
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        q.prepare(sql);
        q.bindValue(QStringLiteral(":id"), deptId);
        if (!q.exec())
            return failedTransaction(db, q);
    }
    if (!db.commit())
        return {DeptEditOutcome::DatabaseError, 0, db.lastError().text()};
    return {DeptEditOutcome::Done, deptId, {}};
}

DeptButtons DeptButtonsFor(bool managed, bool company, bool topLevel, bool hasChildren)
{
    // Unmanaged nodes get no buttons, and the company node gets add and edit but never delete.
    // Other roots get none. A lower node can take add and edit, and delete only when it has no
    // children.
    if (!managed)
        return {};
    if (company)
        return {true, true, false};
    if (topLevel)
        return {};
    return {true, true, !hasChildren};
}

} // namespace personnel
