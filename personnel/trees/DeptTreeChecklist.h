#pragma once

#include "core/operators/DepartmentChecklist.h"
#include "personnel/trees/DeptTree.h"

namespace personnel {

// Every department as a checkable tree, for the operators page. The leaving-staff node is never
// shown there.
class DeptTreeChecklist : public core::DepartmentChecklist {
public:
    QAbstractItemModel *model() override { return &m_tree; }
    void fillAll(const QSqlDatabase &db) override { BuildDeptTree(m_tree, db, LeavingNode::Never); }
    void checkOnly(const std::set<int> &deptIds) override { CheckDepts(m_tree, deptIds); }
    void checkAll() override;
    void invertChecks() override;
    QList<int> checkedIds() const override { return CheckedDeptIds(m_tree); }

    const DeptTreeModel &tree() const { return m_tree; }

private:
    DeptTreeModel m_tree{nullptr, true};
};

} // namespace personnel
