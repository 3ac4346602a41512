#pragma once

#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QString>
#include <set>

namespace personnel {

// A department tree: each node holds its department's name, its Deptid and its check state
// (1 unchecked, 2 checked; 3 and 4 a choice of one among siblings). Views show state 2 and 4 as
// checked; in a checkable tree a click on the check box toggles the node as ToggleNodeState does.
class DeptTreeModel : public QStandardItemModel {
    Q_OBJECT
public:
    static constexpr int DeptIdRole = Qt::UserRole + 1;
    static constexpr int StateRole = Qt::UserRole + 2;
    static constexpr int LeavingStaffId = -1;

    explicit DeptTreeModel(QObject *parent = nullptr, bool userCheckable = false);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int deptId(const QModelIndex &index) const;
    int state(const QModelIndex &index) const;
    void setState(const QModelIndex &index, int state);
    QModelIndex addNode(const QModelIndex &parent, const QString &name, int deptId, int state);
    // Every node, depth first in index order.
    QModelIndexList allNodes() const;
    // The node the tree starts with selected: the last root of the last build.
    QModelIndex selectedNode() const { return m_selected; }
    void setSelectedNode(const QModelIndex &index) { m_selected = index; }
    // A copy of another tree's nodes (the trees that show the same departments).
    void copyFrom(const DeptTreeModel &other);

private:
    bool m_userCheckable;
    QPersistentModelIndex m_selected;
};

// The name a department shows: the root department a new database ships with ("总公司", or
// "Head office" when it was made in English) in the current language ([Resource] Company); any
// other name as stored, also a sub-department that happens to be called so. The tree keeps the
// stored name (Qt::EditRole); only what it displays is translated, and only at its top level.
QString DeptDisplayName(const QString &storedName, bool isRoot);

// Whether a tree shows the leaving-staff node for an operator with that right: never on the
// operators page, the departments pages, the transfer dialog or the personnel editor.
enum class LeavingNode { Never, WithRight };

// Fills the tree with every department: roots (SupDeptid 0) in table order, the last one
// selected, each other department under its parent, also when the parent's row comes later
// (rows whose parent does not exist stay out). An empty table first gets the root department
// ([Resource] Company), managed by the logged-on operator. With LeavingNode::WithRight and the
// operator's leaving-staff right (mask 4 bit 8), the node [Resource] LeaveStaff (id -1,
// checked) ends the top level. False when the departments cannot be read (the tree then
// holds what was read before the failure).
bool BuildDeptTree(DeptTreeModel &tree, QSqlDatabase db, LeavingNode leaving);

// Appends "," + id of every checked node below start to checkedDepts (ids are integers), depth
// first; a start node other than the selected node also covers its following siblings.
void CollectTreeDepts(const DeptTreeModel &tree, const QModelIndex &start, QString &checkedDepts);

// The departments a click on a node lists: the company (the first root) the operator's
// (operatorDeptList, "0,2,5"); a department its own id when checked (0 when not) and the checked
// departments below it, never a sibling's; another root (the leaving staff) -1.
QList<int> DeptsOfNode(const DeptTreeModel &tree, const QModelIndex &node, const QString &operatorDeptList);

// Checks the given departments and unchecks the others, in every root's tree; the leaving-staff
// node keeps its state.
void CheckDepts(DeptTreeModel &tree, const std::set<int> &deptIds);
// CheckDepts with the departments the operator manages (OpDept).
void CheckOperatorDepts(const QString &operatorName, DeptTreeModel &tree, QSqlDatabase db);

// The check-state toggle: a -> b and b -> a (a top-level node takes its direct children along);
// c picks the node among its siblings (the others in c or newState go back to c, the node gets
// newState). Callers pass 1, 2, 4, 3.
void ToggleNodeState(DeptTreeModel &tree, const QModelIndex &node, int a = 1, int b = 2, int newState = 4, int c = 3);

// The ids of the checked nodes (state 2), in tree order.
QList<int> CheckedDeptIds(const DeptTreeModel &tree);

} // namespace personnel
