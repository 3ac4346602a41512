#pragma once

#include <QSqlDatabase>
#include <QString>
#include <set>

namespace personnel {

// What an operator may touch: his departments (LoginUser's list, integers) and his terminals
// (OpClient). People outside the departments and rights on other terminals stay as they are.
struct OperatorScope {
    int operatorId = 0;
    std::set<int> departments;
    std::set<int> terminals;

    // The logged-on operator's scope read now; nothing in it when the query fails.
    static OperatorScope of(QSqlDatabase db, int operatorId, const QString &deptList);
    bool hasPerson(QSqlDatabase db, const QString &userid) const;
};

// "(1,4,7)" from integers; "(NULL)" matches nothing.
QString IntegerList(const std::set<int> &ids);

} // namespace personnel
