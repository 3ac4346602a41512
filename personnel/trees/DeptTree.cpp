/*
 * Builds and edits the department tree used by the personnel pages. DeptTreeModel keeps each
 * node's department id and a numeric state in item roles, with state 2 meaning checked, and draws
 * the check box from that state rather than storing it separately. BuildDeptTree fills the model
 * from Dept, creating a root department when none exists, and may add a leaving-staff node. The
 * other functions read checked ids from the model, or set the states from a set of ids or from an
 * operator's grants. The selected node held in the model bounds CollectTreeDepts and is carried
 * over by copyFrom.
 */
#include "personnel/trees/DeptTree.h"

#include "core/database/Dialect.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

namespace personnel {

DeptTreeModel::DeptTreeModel(QObject *parent, bool userCheckable) : QStandardItemModel(parent), m_userCheckable(userCheckable)
{
}

QVariant DeptTreeModel::data(const QModelIndex &index, int role) const
{
    // States 2 and 4 both show a tick; every other state, 1 included, shows none.
    if (role == Qt::CheckStateRole && m_userCheckable) {
        const int s = state(index);
        return (s == 2 || s == 4) ? Qt::Checked : Qt::Unchecked;
    }
    QVariant stored = QStandardItemModel::data(index, role);
    // Only a top-level node with a positive id counts as a root for the display name; the stored
    // text is left as read.
    if (role == Qt::DisplayRole && stored.isValid()) // the top level holds the roots (SupDeptid 0)
        return DeptDisplayName(stored.toString(), !index.parent().isValid() && deptId(index) > 0);
    return stored;
}

// Only the two default root names are replaced, by the language's company text with the stored
// name as its default; any other name is shown as stored.
QString DeptDisplayName(const QString &storedName, bool isRoot)
{
    // The root department a new database ships with: as the schema scripts insert it, or as a new
    // database made in English renames it.
    if (isRoot && (storedName == QStringLiteral("总公司") || storedName == QStringLiteral("Head office")))
        return core::GetLangText("Resource", "Company", storedName);
    return storedName;
}

bool DeptTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A click on the box stores no check state: it goes through ToggleNodeState with its default
    // states, and true is returned even when no state changed.
    if (role == Qt::CheckStateRole) {
        ToggleNodeState(*this, index);
        return true;
    }
    return QStandardItemModel::setData(index, value, role);
}

Qt::ItemFlags DeptTreeModel::flags(const QModelIndex &index) const
{
    // Names cannot be edited in place; the check box is offered only in user-checkable trees.
    Qt::ItemFlags f = QStandardItemModel::flags(index) & ~Qt::ItemIsEditable;
    if (m_userCheckable)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

int DeptTreeModel::deptId(const QModelIndex &index) const
{
    return index.data(DeptIdRole).toInt();
}

int DeptTreeModel::state(const QModelIndex &index) const
{
    return index.data(StateRole).toInt();
}

void DeptTreeModel::setState(const QModelIndex &index, int state)
{
    // An unchanged state emits nothing; a change signals both roles so that views redraw the tick
    // too.
    if (!index.isValid() || this->state(index) == state)
        return;
    QStandardItemModel::setData(index, state, StateRole);
    emit dataChanged(index, index, {StateRole, Qt::CheckStateRole});
}

QModelIndex DeptTreeModel::addNode(const QModelIndex &parent, const QString &name, int deptId, int state)
{
    auto *item = new QStandardItem(name);
    item->setData(deptId, DeptIdRole);
    item->setData(state, StateRole);
    // An invalid parent gives no item, so the node goes to the top level.
    if (QStandardItem *p = itemFromIndex(parent))
        p->appendRow(item);
    else
        appendRow(item);
    return item->index();
}

QModelIndexList DeptTreeModel::allNodes() const
{
    QModelIndexList nodes;
    // Depth first, each node before its children; only column 0 is visited.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < rowCount(parent); ++r) {
            const QModelIndex i = index(r, 0, parent);
            nodes << i;
            walk(i);
        }
    };
    walk(QModelIndex());
    return nodes;
}

void DeptTreeModel::copyFrom(const DeptTreeModel &other)
{
    // The copy starts empty; names come from EditRole, so the stored names are copied, not the
    // display names.
    clear();
    std::function<void(const QModelIndex &, const QModelIndex &)> copy = [&](const QModelIndex &from, const QModelIndex &to) {
        for (int r = 0; r < other.rowCount(from); ++r) {
            const QModelIndex i = other.index(r, 0, from);
            const QModelIndex added = addNode(to, i.data(Qt::EditRole).toString(), other.deptId(i), other.state(i));
            // The other model's selected node is matched during the copy, so the selection moves
            // to its new counterpart.
            if (i == other.selectedNode())
                m_selected = added;
            copy(i, added);
        }
    };
    copy(QModelIndex(), QModelIndex());
}

namespace {

struct DeptRow {
    int id;
    QString name;
    int parent;
};

// The rows of a department query; nothing when the query fails.
std::optional<std::vector<DeptRow>> readDepts(QSqlDatabase db, const QString &sql)
{
    std::vector<DeptRow> rows;
    QSqlQuery q(db);
    if (!q.exec(sql))
        return std::nullopt;
    const QSqlRecord r = q.record();
    // Columns are found by name, so the SELECT may list them in any order.
    const int id = r.indexOf(QStringLiteral("Deptid")), name = r.indexOf(QStringLiteral("DeptName")),
              parent = r.indexOf(QStringLiteral("SupDeptid"));
    while (q.next())
        rows.push_back({q.value(id).toInt(), q.value(name).toString(), q.value(parent).toInt()});
    return rows;
}

void createRootDepartment(QSqlDatabase db)
{
    QSqlQuery insert(db);
    insert.prepare(core::Dialect::of(db).returning(QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) VALUES (:name, 0)"), QStringLiteral("Deptid")));
    // The root takes the language's company text; once the insert returns an id the root is
    // granted to the logged-in operator, and a failed insert ends here with nothing more done.
    insert.bindValue(QStringLiteral(":name"), core::GetLangText("Resource", "Company", "总公司"));
    const auto id = core::execReturningId(insert);
    if (!id)
        return;
    QSqlQuery grant(db);
    grant.prepare(core::Dialect::of(db).insertIgnore(QStringLiteral("OpDept"), {QStringLiteral("OPid"), QStringLiteral("Deptid")}));
    grant.bindValue(QStringLiteral(":OPid"), core::LoginUser.OPid);
    grant.bindValue(QStringLiteral(":Deptid"), int(*id));
    grant.exec(); // a failed grant leaves the tree as it is
}

} // namespace

bool BuildDeptTree(DeptTreeModel &tree, QSqlDatabase db, LeavingNode leaving)
{
    tree.clear();
    // The selection is reset before filling; after the root loop it holds the last root read.
    tree.setSelectedNode(QModelIndex());
    const QString rootsSql = QStringLiteral("SELECT Deptid, DeptName, SupDeptid FROM Dept WHERE SupDeptid = 0 ORDER BY Deptid");
    auto roots = readDepts(db, rootsSql);
    if (!roots)
        return false; // an unreadable table gets no root department either
    if (roots->empty()) {
        // An empty table gets a new root and the roots are read again; if that root could not be
        // made, the tree is built with no roots.
        createRootDepartment(db);
        roots = readDepts(db, rootsSql);
        if (!roots)
            return false;
    }
    QHash<int, QPersistentModelIndex> nodes;
    for (const DeptRow &row : *roots) {
        const QModelIndex node = tree.addNode(QModelIndex(), row.name, row.id, 1);
        nodes.insert(row.id, node);
        tree.setSelectedNode(node);
    }
    // Children in parent and id order; a row whose parent comes later waits for another pass.
    const auto children = readDepts(db, QStringLiteral("SELECT Deptid, DeptName, SupDeptid FROM Dept WHERE SupDeptid <> 0 ORDER BY SupDeptid, Deptid"));
    if (!children)
        return false;
    // Example: rows 8 (parent 1), 3 (parent 7) and 7 (parent 8) in this order; the first pass
    // places 8, leaves 3 waiting and places 7, and the second pass places 3.
    std::vector<DeptRow> pending = *children;
    bool progress = true;
    // The loop ends when a pass places nothing, so rows whose parent never appears, whether
    // missing or part of a loop of parents, are left out of the tree.
    while (!pending.empty() && progress) {
        progress = false;
        std::vector<DeptRow> waiting;
        for (const DeptRow &row : pending) {
            const auto parent = nodes.constFind(row.parent);
            // A row whose id is already placed is dropped rather than retried, so a repeated
            // Deptid appears once; a row whose parent is not placed yet waits.
            if (parent == nodes.constEnd() || nodes.contains(row.id)) {
                if (!nodes.contains(row.id))
                    waiting.push_back(row);
                continue;
            }
            nodes.insert(row.id, tree.addNode(*parent, row.name, row.id, 1));
            progress = true;
        }
        pending = std::move(waiting);
    }
    // The leaving-staff node goes to the top level with state 2, only when the caller asks for it
    // and the logged-in operator holds that right.
    if (leaving == LeavingNode::WithRight && core::LoginUser.hasPower(4, 8))
        tree.addNode(QModelIndex(), core::GetLangText("Resource", "LeaveStaff", "离职人员"), DeptTreeModel::LeavingStaffId, 2);
    return true;
}

void CollectTreeDepts(const DeptTreeModel &tree, const QModelIndex &start, QString &checkedDepts)
{
    // Example: a start node R with children A (2), B (1) and C (2) gives ",A,C". A is taken as R's
    // first child, and the recursion from A walks on to B and then to C.
    QModelIndex node = start;
    while (node.isValid()) {
        if (tree.rowCount(node) > 0) {
            // The children's checked nodes, depth first.
            const QModelIndex child = tree.index(0, 0, node);
            if (tree.state(child) == 2)
                checkedDepts += QLatin1Char(',') + QString::number(tree.deptId(child));
            CollectTreeDepts(tree, child, checkedDepts);
        }
        // Stops at the selected node once its children are taken, so the siblings after it are not
        // visited.
        if (node == tree.selectedNode())
            return;
        const QModelIndex next = node.siblingAtRow(node.row() + 1);
        if (!next.isValid())
            return;
        node = next;
        if (tree.state(node) == 2)
            checkedDepts += QLatin1Char(',') + QString::number(tree.deptId(node));
    }
}

namespace {

void appendCheckedBelow(const DeptTreeModel &tree, const QModelIndex &node, QList<int> &ids)
{
    for (int r = 0; r < tree.rowCount(node); ++r) {
        const QModelIndex child = tree.index(r, 0, node);
        if (tree.state(child) == 2)
            ids << tree.deptId(child);
        appendCheckedBelow(tree, child, ids);
    }
}

} // namespace

QList<int> DeptsOfNode(const DeptTreeModel &tree, const QModelIndex &node, const QString &operatorDeptList)
{
    // Works from column 0 of the given row.
    const QModelIndex first = node.sibling(node.row(), 0);
    // The first top-level row is the company, and its departments are the operator's comma list:
    // "3, 5,,8" gives 3, 5 and 8.
    if (!first.parent().isValid() && first.row() == 0) {
        QList<int> ids;
        for (const QString &piece : operatorDeptList.split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids << piece.trimmed().toInt();
        return ids;
    }
    // Any other top-level row stands for the leaving staff.
    if (!first.parent().isValid())
        return {DeptTreeModel::LeavingStaffId};
    // The node's own id leads when it is checked, otherwise 0 holds its place; then come its
    // checked descendants in depth-first order.
    QList<int> ids{tree.state(first) == 2 ? tree.deptId(first) : 0};
    appendCheckedBelow(tree, first, ids);
    return ids;
}

void CheckDepts(DeptTreeModel &tree, const std::set<int> &deptIds)
{
    for (const QModelIndex &node : tree.allNodes()) {
        // The top-level leaving-staff node keeps its state; every other node becomes 2 when its id
        // is in the set and 1 otherwise.
        if (tree.deptId(node) == DeptTreeModel::LeavingStaffId && !node.parent().isValid())
            continue;
        tree.setState(node, deptIds.count(tree.deptId(node)) ? 2 : 1);
    }
}

void CheckOperatorDepts(const QString &operatorName, DeptTreeModel &tree, QSqlDatabase db)
{
    // The operator's granted department ids come from OperatorStore and mark the tree through
    // CheckDepts.
    CheckDepts(tree, core::OperatorStore(db).operatorDepts(operatorName));
}

void ToggleNodeState(DeptTreeModel &tree, const QModelIndex &node, int a, int b, int newState, int c)
{
    if (!node.isValid())
        return;
    const int s = tree.state(node);
    // Only a top-level node passes its new state down, and only to its direct children.
    const auto setWithChildren = [&](int state) {
        tree.setState(node, state);
        if (!node.parent().isValid())
            for (int r = 0; r < tree.rowCount(node); ++r)
                tree.setState(tree.index(r, 0, node), state);
    };
    // States a and b swap. State c works like a radio group: siblings at c or newState go back to
    // c and only this node gets newState. A node in any other state is left as it is.
    if (s == a) {
        setWithChildren(b);
    } else if (s == b) {
        setWithChildren(a);
    } else if (s == c) {
        const QModelIndex parent = node.parent();
        for (int r = 0; r < tree.rowCount(parent); ++r) {
            const QModelIndex sibling = tree.index(r, 0, parent);
            if (tree.state(sibling) == c || tree.state(sibling) == newState)
                tree.setState(sibling, c);
        }
        tree.setState(node, newState);
    }
}

QList<int> CheckedDeptIds(const DeptTreeModel &tree)
{
    QList<int> ids;
    // Pre-order over the whole tree, so the leaving-staff node is included while its state is 2.
    for (const QModelIndex &node : tree.allNodes())
        if (tree.state(node) == 2)
            ids << tree.deptId(node);
    return ids;
}

} // namespace personnel
