/*
 * Sets the check state of every tree node at once: all to checked (2), or unchecked (1) to 2 and
 * any other state to 1.
 */
#include "personnel/trees/DeptTreeChecklist.h"

namespace personnel {

void DeptTreeChecklist::checkAll()
{
    for (const QModelIndex &node : m_tree.allNodes())
        m_tree.setState(node, 2);
}

void DeptTreeChecklist::invertChecks()
{
    for (const QModelIndex &node : m_tree.allNodes())
        m_tree.setState(node, m_tree.state(node) == 1 ? 2 : 1);
}

} // namespace personnel
