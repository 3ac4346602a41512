#pragma once

#include "core/operators/DepartmentChecklist.h"
#include "core/operators/OperatorStore.h"
#include "core/operators/TerminalChecklist.h"

#include <QHash>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTreeView;

namespace core {

class OperatorAdmin;

// The operators page (settings page 9, TabSheet15): groups and their rights check boxes, the
// group's operators, and the selected operator's departments (cxTreeView5) and terminals
// (cxListView2). Changes to the logged-on operator's own rights or departments are announced
// through OwnOperatorChanges.
class TOperatorsPage : public QWidget {
    Q_OBJECT
public:
    explicit TOperatorsPage(QWidget *parent = nullptr);
    ~TOperatorsPage() override;

    // Opening the page: trees and lists filled, the first group and its first operator shown.
    void load(QSqlDatabase db, const QString &initialPassword);

    QListWidget *L_Group, *L_User;
    QLineEdit *E_Group, *E_User3;
    QPushButton *Button30, *Button31, *Button32, *Button33, *Button34, *Button35, *Button36, *Button37, *Button38,
        *Button39, *Button40, *Button94, *Button95;
    QScrollArea *ScrollBox1;
    QTreeView *cxTreeView5, *cxListView2;
    QHash<QString, QCheckBox *> powerBoxes; // C_Power1 ... C_Power14_5
    int CurOpGroupId = 0;
    bool InvertingPowers = false;

    QSet<QString> checkedBoxes() const;
    void showBoxes(const QSet<QString> &checked);
    DepartmentChecklist *departments() { return m_departments.get(); }
    TerminalChecklist *terminals() { return m_terminals.get(); }

public slots:
    void L_GroupClick();
    void L_UserClick();
    void Button30Click();
    void Button31Click();
    void Button32Click();
    void Button33Click();
    void Button34Click();
    void Button35Click();
    void Button36Click();
    void Button37Click();
    void Button38Click();
    void Button39Click();
    void Button40Click();
    void Button94Click();
    void Button95Click();

private:
    void buildPowerBoxes();
    void groupBoxClicked(int mask, bool checked);
    void ShowOpGroupMembers(int groupId);
    void markOperator(const QString &name, bool terminalsToo);
    QString selectedUser() const;
    QList<int> checkedDepts() const;

    std::unique_ptr<OperatorAdmin> m_admin;
    std::unique_ptr<DepartmentChecklist> m_departments;
    std::unique_ptr<TerminalChecklist> m_terminals;
    QString m_initialPassword;
};

} // namespace core
