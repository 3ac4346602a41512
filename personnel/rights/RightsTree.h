#pragma once

#include "personnel/rights/OperatorScope.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace personnel {

// A terminal node of the rights tree: the terminal, its text "n[Name]" and whether the person
// held a right on it when the tree was loaded.
struct RightsTerminal {
    int clientNumber = 0;
    QString text;
    bool held = false;
};

// A device group with the operator's terminals in it, in terminal-number order.
struct RightsGroup {
    int groupId = 0;
    QString name; // as stored
    std::vector<RightsTerminal> terminals;
};

// Every device group in id order with the scope's terminals of the group; with a Userid, the
// terminals on which he holds a right are marked held. Terminals without a group are left out.
std::vector<RightsGroup> LoadRightsTree(QSqlDatabase db, const OperatorScope &scope, const QString &userid);

} // namespace personnel
