#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace attendance {

// The department tree's selection as the statistics bar's department combo gives it.
struct DeptSelection {
    enum class Kind { None, FirstRoot, OtherRoot, Node };
    Kind kind = Kind::None;
    int deptId = 0;          // the selected node's department id
    bool checked = false;    // the selected node is marked
    QList<int> checkedBelow; // department ids of the marked nodes below it, at any depth
};

// The department ids a selection stands for: a node with a parent gives its id when marked (else 0)
// and the marked ones below it; a root other than the first the people who have left (-1); no
// selection or the first root the operator's own departments ("0,3,5").
QList<int> departmentIds(const DeptSelection &selection, const QString &operatorDeptList);

// The person the statistics bar's person combo chose: none for its first item (everyone of the
// department selection), else the user id that starts the item's text ("<id>    <name>").
std::optional<QString> chosenPersonId(int itemIndex, const QString &itemText);

// What a statistics run is asked for, resolved from the statistics bar on the user-interface thread.
struct StatRunRequest {
    QDate from, to;
    std::optional<QString> personId; // one person; none: everyone of departmentIds
    QList<int> departmentIds;

    // Both dates valid and the start not after the end.
    bool validRange() const { return from.isValid() && to.isValid() && from <= to; }
};

} // namespace attendance
