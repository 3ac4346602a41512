#pragma once

#include "personnel/trees/DeptTree.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;
class QTreeView;

namespace personnel {

// The departments page (settings page 2, TabSheet8): the department tree cxTreeView3 with add,
// rename and delete. Every change marks the window's department trees for rebuilding.
class TDepartmentsPage : public QWidget {
    Q_OBJECT
public:
    explicit TDepartmentsPage(std::function<QSqlDatabase()> database, QWidget *parent = nullptr);

    // Builds the tree for the logged-on operator and selects its first node.
    void load();
    DeptTreeModel &tree() { return m_tree; }

    QTreeView *cxTreeView3;
    QLineEdit *E_SelDept, *E_NewDept;
    QPushButton *U_Add, *U_Edit, *U_Del, *btn20, *btn21;

public slots:
    void cxTreeView3Change();
    void U_AddClick();
    void U_EditClick();
    void U_DelClick();
    void btn20Click();
    void btn21Click();

private:
    QModelIndex selected() const;
    void setButtons();
    void openEditor(bool adding);

    std::function<QSqlDatabase()> m_database;
    DeptTreeModel m_tree;
    bool DeptAddMode = false;
};

} // namespace personnel
