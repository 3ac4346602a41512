/*
 * Reads and writes the operators, their groups and their department and terminal links through one
 * database connection, with Dialect supplying the SQL that differs between engines
 * (case-insensitive equality, returning the new key, insert-or-ignore). Reads give an empty
 * optional or an empty collection on any failure and leave lastError() alone. Writes that go
 * through run() or failed() keep the database's error text in m_lastError. Writes of several
 * statements run in one transaction and roll back as soon as one statement fails.
 */
#include "core/operators/OperatorStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace core {

namespace {

// Gives "<prefix>OPGroupPower1,...,<prefix>OPGroupPower14"; for example, the prefix "OPGroup."
// yields "OPGroup.OPGroupPower1,OPGroup.OPGroupPower2" and so on, and an empty prefix yields bare
// column names.
QString maskColumns(const QString &prefix)
{
    QStringList columns;
    for (int n = 1; n <= 14; ++n)
        columns << prefix + QStringLiteral("OPGroupPower") + QString::number(n);
    return columns.join(QLatin1Char(','));
}

// Finds each mask column by name in the result rather than by position, so the masks can follow
// other columns as in findOperator; column n goes to index n - 1.
RightsMasks readMasks(const QSqlQuery &q)
{
    RightsMasks masks{};
    const QSqlRecord record = q.record();
    for (int n = 1; n <= 14; ++n)
        masks[size_t(n - 1)] = q.value(record.indexOf(QStringLiteral("OPGroupPower") + QString::number(n))).toInt();
    return masks;
}

// A 25-character name is stored as its first 20 characters.
QString cut(const QString &name)
{
    return name.left(OperatorNameWidth);
}

} // namespace

// The dialect is chosen once from the connection and used for every statement afterwards.
OperatorStore::OperatorStore(QSqlDatabase db) : m_db(db), m_dialect(Dialect::of(m_db)) {}

// Always returns false, so callers can write "return step() || failed(error)".
bool OperatorStore::failed(const QSqlError &error)
{
    m_lastError = error.text();
    return false;
}

// A successful exec short-circuits; otherwise the error is recorded and false is returned.
bool OperatorStore::run(QSqlQuery &q)
{
    return q.exec() || failed(q.lastError());
}

// The LEFT JOIN keeps an operator whose group row is missing. When several names match without
// regard to case, the lowest OPid wins.
std::optional<OperatorRow> OperatorStore::findOperator(const QString &name) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT OPinfo.OPid, OPinfo.OPName, OPinfo.OPPwd, OPinfo.OPGroupID, OPGroup.OPGroupName, ")
              + maskColumns(QStringLiteral("OPGroup."))
              + QStringLiteral(" FROM OPinfo LEFT JOIN OPGroup ON OPinfo.OPGroupID=OPGroup.OPGroupID WHERE ")
              + m_dialect.equalsNoCase(QStringLiteral("OPinfo.OPName"), QStringLiteral(":OPName")) + QStringLiteral(" ORDER BY OPinfo.OPid"));
    q.bindValue(QStringLiteral(":OPName"), name);
    if (!q.exec() || !q.next())
        return std::nullopt;
    OperatorRow row;
    const QSqlRecord r = q.record();
    row.OPid = q.value(r.indexOf(QStringLiteral("OPid"))).toInt();
    row.OPName = q.value(r.indexOf(QStringLiteral("OPName"))).toString();
    row.OPPwd = q.value(r.indexOf(QStringLiteral("OPPwd"))).toString();
    row.OPGroupID = q.value(r.indexOf(QStringLiteral("OPGroupID"))).toInt();
    row.OPGroupName = q.value(r.indexOf(QStringLiteral("OPGroupName"))).toString();
    row.Powers = readMasks(q); // NULLs of a missing group read as 0
    return row;
}

// Same lowest-OPid rule as findOperator; a missing row and a query failure both give nullopt.
std::optional<int> OperatorStore::operatorId(const QString &name) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT OPid FROM OPinfo WHERE ") + m_dialect.equalsNoCase(QStringLiteral("OPName"), QStringLiteral(":OPName"))
              + QStringLiteral(" ORDER BY OPid"));
    q.bindValue(QStringLiteral(":OPName"), name);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

std::optional<QString> OperatorStore::passwordHash(int opid) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT OPPwd FROM OPinfo WHERE OPid=:OPid"));
    q.bindValue(QStringLiteral(":OPid"), opid);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// Dialect::returning makes the insert yield the new OPid, and execReturningId reads it; when there
// is none, the query's error is kept.
std::optional<int> OperatorStore::addOperator(const QString &name, int groupId, const QString &passwordHash)
{
    QSqlQuery q(m_db);
    q.prepare(m_dialect.returning(QStringLiteral("INSERT INTO OPinfo (OPName, OPPwd, OPGroupID) VALUES (:OPName, :OPPwd, :OPGroupID)"),
                                  QStringLiteral("OPid")));
    q.bindValue(QStringLiteral(":OPName"), cut(name));
    q.bindValue(QStringLiteral(":OPPwd"), passwordHash);
    q.bindValue(QStringLiteral(":OPGroupID"), groupId);
    const auto id = execReturningId(q);
    if (!id) {
        failed(q.lastError());
        return std::nullopt;
    }
    return int(*id);
}

// An unknown name returns false without setting lastError().
bool OperatorStore::deleteOperator(const QString &name)
{
    const auto opid = operatorId(name);
    if (!opid)
        return false;
    if (!m_db.transaction())
        return failed(m_db.lastError());
    bool ok = true;
    // The OpDept and OpClient rows go before the OPinfo row. Once ok is false, the && skips run(),
    // so later statements are not executed.
    for (const char *sql : {"DELETE FROM OpDept WHERE OPid=:OPid", "DELETE FROM OpClient WHERE OPid=:OPid", "DELETE FROM OPinfo WHERE OPid=:OPid"}) {
        QSqlQuery q(m_db);
        q.prepare(QLatin1String(sql));
        q.bindValue(QStringLiteral(":OPid"), *opid);
        ok = ok && run(q);
    }
    if (ok)
        return m_db.commit() || failed(m_db.lastError());
    // run() has already recorded the failing statement's error.
    m_db.rollback();
    return false;
}

// An empty hash is refused without touching the database. The result is true only when exactly one
// row changed, so an unknown opid gives false with lastError() unchanged.
bool OperatorStore::setPasswordHash(int opid, const QString &passwordHash)
{
    if (passwordHash.isEmpty())
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE OPinfo SET OPPwd=:OPPwd WHERE OPid=:OPid"));
    q.bindValue(QStringLiteral(":OPPwd"), passwordHash);
    q.bindValue(QStringLiteral(":OPid"), opid);
    return run(q) && q.numRowsAffected() == 1;
}

// NULL and empty passwords both count; a failing query reads as false.
bool OperatorStore::hasMissingPasswords() const
{
    QSqlQuery q(m_db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM OPinfo WHERE OPPwd IS NULL OR OPPwd=''")) && q.next() && q.value(0).toInt() > 0;
}

// Runs exec() directly, so a failure does not update lastError(); matching no rows still gives
// true.
bool OperatorStore::setMissingPasswords(const QString &passwordHash)
{
    if (passwordHash.isEmpty())
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE OPinfo SET OPPwd=:OPPwd WHERE OPPwd IS NULL OR OPPwd=''"));
    q.bindValue(QStringLiteral(":OPPwd"), passwordHash);
    return q.exec();
}

// The leading "0" keeps the list from being empty: departments 3 and 7 give "0,3,7", and no rows
// or a failed query give "0".
QString OperatorStore::deptList(int opid) const
{
    QString list = QStringLiteral("0");
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT Deptid FROM OpDept WHERE OPid=:opid ORDER BY Deptid"));
    q.bindValue(QStringLiteral(":opid"), opid);
    if (q.exec())
        while (q.next())
            list += QLatin1Char(',') + QString::number(q.value(0).toInt());
    return list;
}

// The table and column are spliced into the SQL text, so only the fixed names passed by
// operatorDepts and operatorClients go here; the operator id is bound. An unknown name or a failed
// query gives an empty set.
std::set<int> OperatorStore::idsOfOperator(const QString &table, const QString &column, const QString &name) const
{
    std::set<int> ids;
    const auto opid = operatorId(name);
    if (!opid)
        return ids;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE OPid=:OPid").arg(column, table));
    q.bindValue(QStringLiteral(":OPid"), *opid);
    if (q.exec())
        while (q.next())
            ids.insert(q.value(0).toInt());
    return ids;
}

std::set<int> OperatorStore::operatorDepts(const QString &name) const
{
    return idsOfOperator(QStringLiteral("OpDept"), QStringLiteral("Deptid"), name);
}

std::set<int> OperatorStore::operatorClients(const QString &name) const
{
    return idsOfOperator(QStringLiteral("OpClient"), QStringLiteral("ClientNumber"), name);
}

// Deletes all of the operator's rows, then inserts one row for each value, so an empty set leaves
// the operator with none. The insert is prepared once and rebound for each value.
bool OperatorStore::replaceRows(const QString &table, const QString &column, int opid, const std::set<int> &values)
{
    if (!m_db.transaction())
        return failed(m_db.lastError());
    QSqlQuery del(m_db);
    del.prepare(QStringLiteral("DELETE FROM %1 WHERE OPid=:OPid").arg(table));
    del.bindValue(QStringLiteral(":OPid"), opid);
    bool ok = run(del);
    QSqlQuery ins(m_db);
    ins.prepare(m_dialect.insertIgnore(table, {QStringLiteral("OPid"), column}));
    for (const int value : values) {
        // Stops at the first failure, including a failed delete, so the transaction is rolled back
        // below.
        if (!ok)
            break;
        ins.bindValue(QStringLiteral(":OPid"), opid);
        // The second placeholder is bound as ':' followed by the column name, for example
        // ":Deptid".
        ins.bindValue(QLatin1Char(':') + column, value);
        ok = run(ins);
    }
    // Releases the insert's pending result before the transaction ends.
    ins.finish();
    if (ok)
        return m_db.commit() || failed(m_db.lastError());
    m_db.rollback();
    return false;
}

bool OperatorStore::setOperatorDepts(int opid, const std::set<int> &deptIds)
{
    return replaceRows(QStringLiteral("OpDept"), QStringLiteral("Deptid"), opid, deptIds);
}

bool OperatorStore::setOperatorClients(int opid, const std::set<int> &clientNumbers)
{
    return replaceRows(QStringLiteral("OpClient"), QStringLiteral("ClientNumber"), opid, clientNumbers);
}

std::vector<OperatorGroupRow> OperatorStore::groups() const
{
    std::vector<OperatorGroupRow> rows;
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("SELECT OPGroupID, OPGroupName FROM OPGroup ORDER BY OPGroupID")))
        while (q.next())
            rows.push_back({q.value(0).toInt(), q.value(1).toString()});
    return rows;
}

// The lowest OPGroupID among case-insensitive matches wins.
std::optional<int> OperatorStore::groupId(const QString &name) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT OPGroupID FROM OPGroup WHERE ")
              + m_dialect.equalsNoCase(QStringLiteral("OPGroupName"), QStringLiteral(":OPGroupName")) + QStringLiteral(" ORDER BY OPGroupID"));
    q.bindValue(QStringLiteral(":OPGroupName"), name);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

// nullopt when no group has this id or the query fails.
std::optional<RightsMasks> OperatorStore::groupMasks(int groupId) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT ") + maskColumns(QString()) + QStringLiteral(" FROM OPGroup WHERE OPGroupID=:OPGroupID"));
    q.bindValue(QStringLiteral(":OPGroupID"), groupId);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return readMasks(q);
}

// Operators with an empty or NULL name are left out.
QStringList OperatorStore::groupMembers(int groupId) const
{
    QStringList names;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT OPName FROM OPinfo WHERE OPGroupID=:OPGroupID ORDER BY OPid"));
    q.bindValue(QStringLiteral(":OPGroupID"), groupId);
    if (q.exec())
        while (q.next())
            if (const QString name = q.value(0).toString(); !name.isEmpty())
                names << name;
    return names;
}

// Placeholders :p1 to :p14 follow the column order of maskColumns, so masks[n - 1] lands in
// OPGroupPowern.
std::optional<int> OperatorStore::addGroup(const QString &name, const RightsMasks &masks)
{
    QStringList placeholders;
    for (int n = 1; n <= 14; ++n)
        placeholders << QStringLiteral(":p") + QString::number(n);
    QSqlQuery q(m_db);
    q.prepare(m_dialect.returning(QStringLiteral("INSERT INTO OPGroup (OPGroupName,") + maskColumns(QString())
                                      + QStringLiteral(") VALUES (:OPGroupName,") + placeholders.join(QLatin1Char(',')) + QLatin1Char(')'),
                                  QStringLiteral("OPGroupID")));
    q.bindValue(QStringLiteral(":OPGroupName"), cut(name));
    for (int n = 1; n <= 14; ++n)
        q.bindValue(placeholders[n - 1], masks[size_t(n - 1)]);
    const auto id = execReturningId(q);
    if (!id) {
        failed(q.lastError());
        return std::nullopt;
    }
    return int(*id);
}

// Only the group row is removed; its operators keep their OPGroupID, and findOperator then reads
// their masks as 0. A missing group still gives true.
bool OperatorStore::deleteGroup(int groupId)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM OPGroup WHERE OPGroupID=:OPGroupID"));
    q.bindValue(QStringLiteral(":OPGroupID"), groupId);
    return run(q);
}

// Both %1 take n, giving "OPGroupPower3=:p3" for n = 3. Returns true even when no group matches.
bool OperatorStore::setGroupMasks(int groupId, const RightsMasks &masks)
{
    QStringList assignments;
    for (int n = 1; n <= 14; ++n)
        assignments << QStringLiteral("OPGroupPower%1=:p%1").arg(n);
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE OPGroup SET ") + assignments.join(QLatin1Char(',')) + QStringLiteral(" WHERE OPGroupID=:OPGroupID"));
    for (int n = 1; n <= 14; ++n)
        q.bindValue(QStringLiteral(":p") + QString::number(n), masks[size_t(n - 1)]);
    q.bindValue(QStringLiteral(":OPGroupID"), groupId);
    return run(q);
}

} // namespace core
