#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <set>

namespace core {

// The operators page's tree of every department with check marks (cxTreeView5). The personnel
// part provides it; without one the page shows no departments.
class DepartmentChecklist {
public:
    virtual ~DepartmentChecklist() = default;
    virtual QAbstractItemModel *model() = 0;
    // Every department, none checked.
    virtual void fillAll(const QSqlDatabase &db) = 0;
    // Exactly these departments checked.
    virtual void checkOnly(const std::set<int> &deptIds) = 0;
    virtual void checkAll() = 0;
    virtual void invertChecks() = 0;
    // The checked departments' ids, in tree order.
    virtual QList<int> checkedIds() const = 0;
};

using DepartmentChecklistFactory = std::function<std::unique_ptr<DepartmentChecklist>()>;
void setDepartmentChecklistFactory(DepartmentChecklistFactory factory);
std::unique_ptr<DepartmentChecklist> makeDepartmentChecklist(); // nullptr without a factory

} // namespace core
