#pragma once

#include "personnel/trees/DeptTree.h"

#include <functional>

class QComboBox;
class QTreeWidget;

namespace core {
class MainFrame;
}

namespace personnel {

// The department trees of the main window: the personnel tree cxTreeView1, the record query's
// E_Dept and the statistics' E_Dept2 (a copy of E_Dept). Pages of other parts that show the same
// trees are handed these (InstallDeptTrees returns them) and take their models from here.
class MainDeptTrees : public QObject {
    Q_OBJECT
public:
    explicit MainDeptTrees(core::MainFrame &window); // a child of the window

    DeptTreeModel &personnel() { return m_personnel; } // cxTreeView1
    DeptTreeModel &records() { return m_records; }     // E_Dept
    DeptTreeModel &statistics() { return m_statistics; } // E_Dept2

    // Rebuilds the trees for the logged-on operator when DeptTreesDirty is set, then clears it.
    void RefreshDeptTrees();
    // After the operator's own rights changed: the leaving-staff node follows mask 4 bit 8.
    void syncLeavingStaffNode();
    // After the operator's own departments changed.
    void checkOperatorDepts();
    // After a change of language: the leaving-staff node's text in the new language.
    void retranslate();

private:
    core::MainFrame &m_window;
    DeptTreeModel m_personnel, m_records, m_statistics;
};

// A combo that drops its department tree down; the chosen node is its current index.
void useDeptTreeInCombo(QComboBox *combo, DeptTreeModel *tree);
// The chosen department node of such a combo.
QModelIndex comboDeptNode(const QComboBox *combo);
// Calls `then` after each new choice of node in such a combo, while `context` lives.
void onDeptNodeChosen(QComboBox *combo, QObject *context, std::function<void()> then);

// The device groups into a combo (position = the group's place in id order) or under the tree's
// root (DeviceGroupRootText). Items show DeviceGroupDisplayName and keep the stored name in
// DeviceGroupNameRole: what finds, renames or filters a group uses that, not the text.
inline constexpr int DeviceGroupNameRole = Qt::UserRole;
void FillDeviceGroups(QComboBox *combo, QSqlDatabase db);
void FillDeviceGroups(QTreeWidget *tree, QSqlDatabase db);
// The tree's or the combo's texts in the current language, from the stored names.
void RetranslateDeviceGroups(QTreeWidget *tree);
void RetranslateDeviceGroups(QComboBox *combo);

// The main window's department trees and device groups: the trees made and bound to the
// window's views, the start-up hooks that build and refresh them and fill the device groups, the
// trees kept in step with the operator's own rights and departments (OwnOperatorChanges) and the
// device groups with the language. The trees, for the pages that show them.
MainDeptTrees &InstallDeptTrees(core::MainFrame &window);

} // namespace personnel
