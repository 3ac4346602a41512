#pragma once

#include "core/database/Dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <set>
#include <vector>

class QSqlError;
class QSqlQuery;

namespace core {

using RightsMasks = std::array<int, 14>; // OPGroupPower1 .. OPGroupPower14

// An operator as the login reads it, with the rights of the operator's group (all 0 without one).
struct OperatorRow {
    int OPid = 0;
    QString OPName;
    QString OPPwd; // the stored password hash
    int OPGroupID = 0;
    QString OPGroupName;
    RightsMasks Powers{};
};

struct OperatorGroupRow {
    int OPGroupID = 0;
    QString OPGroupName;
};

// The operators, their groups, departments and terminals (tables OPinfo, OPGroup, OpDept,
// OpClient). Names compare without regard to case; every outside value is a bound parameter.
// Functions returning bool report a database error as false; lastError() then holds its text.
class OperatorStore {
public:
    explicit OperatorStore(QSqlDatabase db);

    // The database's text for the last write that failed.
    const QString &lastError() const { return m_lastError; }

    // --- operators
    std::optional<OperatorRow> findOperator(const QString &name) const;
    std::optional<int> operatorId(const QString &name) const;
    bool operatorExists(const QString &name) const { return operatorId(name).has_value(); }
    std::optional<QString> passwordHash(int opid) const;
    // The new operator's OPid.
    std::optional<int> addOperator(const QString &name, int groupId, const QString &passwordHash);
    // The operator with its OpDept and OpClient rows, in one transaction.
    bool deleteOperator(const QString &name);
    bool setPasswordHash(int opid, const QString &passwordHash);
    // Gives every operator without a stored password (the creation scripts' "admin") this hash.
    bool hasMissingPasswords() const;
    bool setMissingPasswords(const QString &passwordHash);

    // --- departments and terminals of an operator
    // "0" and ",<Deptid>" for each OpDept row of the operator, ascending.
    QString deptList(int opid) const;
    std::set<int> operatorDepts(const QString &name) const;
    std::set<int> operatorClients(const QString &name) const;
    // Replaces the operator's OpDept (OpClient) rows, in one transaction.
    bool setOperatorDepts(int opid, const std::set<int> &deptIds);
    bool setOperatorClients(int opid, const std::set<int> &clientNumbers);

    // --- groups
    std::vector<OperatorGroupRow> groups() const; // in OPGroupID order
    std::optional<int> groupId(const QString &name) const;
    bool groupExists(const QString &name) const { return groupId(name).has_value(); }
    std::optional<RightsMasks> groupMasks(int groupId) const;
    // Names of the group's operators in OPid order.
    QStringList groupMembers(int groupId) const;
    std::optional<int> addGroup(const QString &name, const RightsMasks &masks);
    bool deleteGroup(int groupId);
    bool setGroupMasks(int groupId, const RightsMasks &masks);

private:
    bool replaceRows(const QString &table, const QString &column, int opid, const std::set<int> &values);
    std::set<int> idsOfOperator(const QString &table, const QString &column, const QString &name) const;
    // Runs a prepared write; its error kept for lastError().
    bool run(QSqlQuery &q);
    bool failed(const QSqlError &error);

    QSqlDatabase m_db;
    QString m_lastError;
    Dialect m_dialect;
};

// Names are stored as typed, but no longer than their columns: 20 characters.
inline constexpr int OperatorNameWidth = 20;

} // namespace core
