#pragma once

#include "core/operators/OperatorStore.h"

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace core {

// What the operators page and the own-password page do, apart from their widgets: groups and
// their rights, operators with their departments and terminals, password reset and change. The
// operator is told and asked through ShowInfoBox / AskSure; changes go to the operation log. A
// write the database refuses is said ([Resource] SaveRecordErr and the database's text).
class OperatorAdmin {
public:
    OperatorAdmin(QSqlDatabase db, QString initialPassword);

    // Names are cut to their 20 characters before anything else.
    // A new group with the rights the boxes show. Refused ([Resource] Information1) when the name
    // exists (without regard to case). Its OPGroupID.
    std::optional<int> addGroup(const QString &name, const QSet<QString> &checkedBoxes);
    // Refused ([Resource] Information2) while the group has operators; asks first.
    bool deleteGroup(int groupId, const QString &name);

    struct SavedRights {
        RightsMasks masks{};
        QSet<QString> checkedBoxes; // what the page shows afterwards
        bool own = false;           // the logged-on operator's group: LoginUser's masks changed
    };
    // The group's rights from the boxes. The group "admin" (any case) always keeps the operators
    // page (C_Power1, C_Power1_10). Tells [Resource] SaveUserPower.
    std::optional<SavedRights> saveGroupRights(int groupId, const QString &groupName, QSet<QString> checkedBoxes);

    // A new operator of the group with the initial password, managing the checked departments.
    // Refused ([Resource] Information3) when the name exists.
    std::optional<int> addOperator(const QString &name, int groupId, const QList<int> &checkedDepts);
    // Never the logged-on operator (nothing happens); asks first; OpDept and OpClient rows go too.
    bool deleteOperator(const QString &name);
    // The initial password again; never for the logged-on operator; asks first.
    bool resetPassword(const QString &name);
    // Replaces the operator's departments and terminals; at least one department
    // ([Resource] Information17). For the logged-on operator LoginUser's DeptList follows.
    bool applyDeptsAndClients(const QString &name, const QList<int> &deptIds, const QList<int> &clientNumbers);

    enum class PasswordChange { OldWrong, NotSame, Empty, Done, Failed };
    // The logged-on operator's own password: the old one is checked against the stored hash, the
    // new one must be typed twice alike and not be empty; it is stored as typed (the login does
    // not trim either).
    PasswordChange changeOwnPassword(const QString &oldPassword, const QString &newPassword, const QString &repeated);

    OperatorStore &store() { return m_store; }

private:
    bool isLoggedOn(const QString &name) const;

    OperatorStore m_store;
    QString m_initialPassword;
};

} // namespace core
