#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace personnel {

// The personnel search bar's three texts.
struct PeopleSearch {
    QString userCode;       // personnel number, compared whole
    QString name;           // part of the name
    QString terminalNumber; // a terminal on which the person holds a right
};

// A WHERE condition with its bound values, in placeholder order.
struct SqlCondition {
    QString sql;
    QList<std::pair<QString, QVariant>> binds;
};

// "Deptid IN (...)" over department ids (integers only), never empty: no department gives a list
// that matches nobody.
QString DeptCondition(const QList<int> &deptIds);

// The operator's departments from LoginUser's list ("0,2,5"), with the leaving staff (-1) when
// withLeavingStaff.
QList<int> OperatorDeptIds(const QString &deptList, bool withLeavingStaff);

// The search: the departments, and each non-empty text as a bound condition. A terminal number
// that is not a number matches nobody. "%" and "_" in a name keep their LIKE meaning.
SqlCondition PeopleSearchCondition(const QList<int> &deptIds, const PeopleSearch &search);

} // namespace personnel
