/*
 * Replaces the Dept table with the wizard's department tree. WriteWizardDepartments runs
 * DeptWriter's steps in a fixed order inside one transaction: remember the old ids by name, delete
 * every department, write the tree depth first with the root at id 1, then give operator 1 every
 * written department in OpDept. A department whose name existed before gets its old id back. Any
 * failed step rolls everything back and reports that step's error text.
 */
#include "personnel/wizard/WizardDepartments.h"

#include "core/database/Dialect.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace personnel {

namespace {

constexpr int kRootDeptid = 1; // the default department everything else falls back to

class DeptWriter {
public:
    explicit DeptWriter(QSqlDatabase db) : m_db(db), m_dialect(core::Dialect::of(db)) {}

    QString error() const { return m_error; }

    // The first row for a name wins when names repeat; id 1 is left out because the root is always
    // written with it. The highest id is tracked over all rows, including 1.
    bool readOldIds()
    {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("SELECT Deptid, DeptName FROM Dept")))
            return fail(q);
        while (q.next()) {
            const int id = q.value(0).toInt();
            m_maxOldId = std::max(m_maxOldId, id);
            if (id != kRootDeptid && !m_oldIds.contains(q.value(1).toString()))
                m_oldIds.insert(q.value(1).toString(), id);
        }
        return true;
    }

    bool clear()
    {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("DELETE FROM Dept")))
            return fail(q);
        // Kept ids are written as they were: new ones must come after every one of them.
        if (m_dialect.isPostgres()) {
            q.prepare(QStringLiteral("SELECT setval(pg_get_serial_sequence('dept', 'deptid'), :top)"));
            q.bindValue(QStringLiteral(":top"), std::max(m_maxOldId, kRootDeptid));
            if (!q.exec())
                return fail(q);
        }
        return true;
    }

    // The root gets id 1 from the caller; any other department takes the old id of its name, or
    // else the database assigns one and execReturningId reads it back. Each child's parent is the
    // id just written for its parent, so the tree keeps its shape.
    bool write(const WizardDept &dept, int parentId, std::optional<int> id)
    {
        if (!id && m_oldIds.contains(dept.name))
            id = m_oldIds.value(dept.name);
        QSqlQuery q(m_db);
        std::optional<qint64> written;
        if (id) {
            q.prepare(QStringLiteral("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (:id, :name, :parent)"));
            q.bindValue(QStringLiteral(":id"), *id);
        } else {
            q.prepare(m_dialect.returning(QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) VALUES (:name, :parent)"),
                                          QStringLiteral("Deptid")));
        }
        q.bindValue(QStringLiteral(":name"), dept.name);
        q.bindValue(QStringLiteral(":parent"), parentId);
        if (id)
            written = q.exec() ? std::optional<qint64>(*id) : std::nullopt;
        else
            written = core::execReturningId(q);
        if (!written)
            return fail(q);
        // Every written id is kept in write order for grantOperatorOne.
        m_written.push_back(int(*written));
        // Recursion goes depth first; the first failing child stops the whole write, and its error
        // remains in m_error.
        for (const WizardDept &child : dept.children)
            if (!write(child, int(*written), std::nullopt))
                return false;
        return true;
    }

    bool grantOperatorOne()
    {
        QSqlQuery q(m_db);
        // Operator 1's earlier department rights are removed, so only the departments just written
        // remain granted.
        if (!q.exec(QStringLiteral("DELETE FROM OpDept WHERE OPid = 1")))
            return fail(q);
        // The statement is prepared once and bound again for each id.
        q.prepare(QStringLiteral("INSERT INTO OpDept (OPid, Deptid) VALUES (1, :dept)"));
        for (int id : m_written) {
            q.bindValue(QStringLiteral(":dept"), id);
            if (!q.exec())
                return fail(q);
        }
        return true;
    }

private:
    bool fail(const QSqlQuery &q)
    {
        m_error = q.lastError().text();
        return false;
    }

    QSqlDatabase m_db;
    core::Dialect m_dialect;
    QHash<QString, int> m_oldIds;
    int m_maxOldId = 0;
    std::vector<int> m_written;
    QString m_error;
};

} // namespace

WizardDept WizardDeptRoot(QSqlDatabase db)
{
    QSqlQuery q(db);
    WizardDept root;
    // With no BasePara row, or a failed query, the root has an empty name; only the first row's
    // Company is used.
    if (q.exec(QStringLiteral("SELECT Company FROM BasePara")) && q.next())
        root.name = q.value(0).toString();
    return root;
}

// The comparison is exact and case-sensitive and covers the whole tree, root included, depth
// first.
bool WizardDeptNameTaken(const WizardDept &root, const QString &name)
{
    if (root.name == name)
        return true;
    for (const WizardDept &child : root.children)
        if (WizardDeptNameTaken(child, name))
            return true;
    return false;
}

WizardDeptWrite WriteWizardDepartments(QSqlDatabase db, const WizardDept &root)
{
    WizardDeptWrite result;
    {
        QSqlQuery q(db);
        // The count runs before the transaction, so a failing count reports its error with nothing
        // changed.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM BasePara")) || !q.next()) {
            result.error = q.lastError().text();
            return result;
        }
        if (q.value(0).toInt() == 0) {
            result.ok = true; // no company, no root: the departments stay as they are
            return result;
        }
    }
    if (!db.transaction()) {
        result.error = db.lastError().text();
        return result;
    }
    DeptWriter writer(db);
    // The && chain stops at the first failing step, whose text writer.error() holds; the root is
    // written with parent 0 and id 1.
    const bool ok = writer.readOldIds() && writer.clear() && writer.write(root, 0, kRootDeptid) && writer.grantOperatorOne();
    if (!ok || !db.commit()) {
        // When every step passed, the failure was the commit, so the connection's error is
        // reported.
        result.error = ok ? db.lastError().text() : writer.error();
        db.rollback();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace personnel
