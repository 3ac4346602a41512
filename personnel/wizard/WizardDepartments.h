#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace personnel {

// A department of the wizard's tree, edited by names in memory until Next.
struct WizardDept {
    QString name;
    std::vector<WizardDept> children;
};

// The tree's root: the company of BasePara (empty when there is no row).
WizardDept WizardDeptRoot(QSqlDatabase db);

// Whether a department of the tree has exactly this name (letter case counts).
bool WizardDeptNameTaken(const WizardDept &root, const QString &name);

struct WizardDeptWrite {
    bool ok = false;
    QString error;
};

// Makes Dept the tree, in one transaction: the root (the company) keeps Deptid 1 and every other
// department lies under its parent's id; a name that was already a department keeps its id, so
// people placed there before (an apply after Back) stay in it. Operator 1 then manages exactly
// these departments. Without a BasePara row (no root name) nothing is written.
WizardDeptWrite WriteWizardDepartments(QSqlDatabase db, const WizardDept &root);

} // namespace personnel
