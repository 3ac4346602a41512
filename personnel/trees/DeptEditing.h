#pragma once

#include <QSqlDatabase>
#include <QString>

// Adding, renaming and deleting departments (table Dept). Names are unique over the whole table
// without regard to letter case; department 1 takes the staff of deleted departments and is never
// deleted itself.
namespace personnel {

inline constexpr int kDeptNameLength = 50;
inline constexpr int kStaffDeptId = 1;

enum class DeptEditOutcome { Done, EmptyName, Duplicate, Protected, DatabaseError };

struct DeptEditResult {
    DeptEditOutcome outcome = DeptEditOutcome::Done;
    int deptId = 0;  // the new department's id after an add
    QString error;   // the database's text after DatabaseError
    bool ok() const { return outcome == DeptEditOutcome::Done; }
};

// Whether a department of that name exists (any letter case).
bool DeptNameExists(QSqlDatabase db, const QString &name);

// A department under parentId, managed by the operator at once (OpDept), in one transaction.
DeptEditResult AddDepartment(QSqlDatabase db, const QString &name, int parentId, int operatorId);
// A new name; the department's own name counts as taken too.
DeptEditResult RenameDepartment(QSqlDatabase db, int deptId, const QString &name);
// The department goes, its staff move to department 1 and the operators' rights to it go, in one
// transaction. Department 1 is refused.
DeptEditResult DeleteDepartment(QSqlDatabase db, int deptId);

// The page's buttons for the selected node.
struct DeptButtons {
    bool add = false, edit = false, del = false;
    friend bool operator==(const DeptButtons &, const DeptButtons &) = default;
};
// managed: the operator manages it (state 2); company: the first node; topLevel: a root.
DeptButtons DeptButtonsFor(bool managed, bool company, bool topLevel, bool hasChildren);

} // namespace personnel
