#pragma once

#include "personnel/forms/scheduling/SchedulingWidgets.h"
#include "personnel/people/PeopleQuery.h"
#include "personnel/schedule/StaffSchedules.h"
#include "personnel/trees/DeptTree.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeView;

namespace personnel {

class TStaffAssignGroups;

// The staff-schedule page of the scheduling page (TabSheet29): the department tree and people
// list, the assignment dialog, and the day-by-day view B_List2 of one person's periods (from the
// attendance engine's preview), which turns into the editor of temporary schedules.
class TStaffSchedulesPage : public QWidget {
    Q_OBJECT
public:
    explicit TStaffSchedulesPage(DatabaseSource database, QWidget *parent = nullptr);
    // The tree rebuilt for the logged-on operator and the list of his departments.
    void load();
    // After a re-login: a temporary schedule being edited is dropped unsaved, and the tree and
    // the list are read again for the operator logged on now.
    void closeForNewOperator();
    // The setup wizard's form: every department in the tree, a click lists that department only,
    // the search covers everybody, no rights asked; the assignment groups (chk2 switches between
    // them) and chk1 (select all) take the place of the buttons, the dialog and the day view.
    void setWizardMode();
    // The texts the page fills itself, in the current language: the view's header, the
    // leaving-staff node and the list's schedule column.
    void retranslate();
    // The list's schedule column read again, after a shift was renamed or its days changed.
    void refreshShiftNames();

    QTreeView *cxTreeView4;
    QWidget *Panel10;
    QLineEdit *U_Sel, *U_Sel2;
    QPushButton *T_Sel;
    QTableWidget *cxGridDBTableView11;
    QPushButton *T_All, *T_None, *T_shift;
    QDateEdit *SDate, *EDate;
    QTableWidget *B_List2;
    QPushButton *T_Set, *T_Cancel, *T_Save, *T_add, *T_del, *T_Clear, *T_Delete;
    QCheckBox *chk1 = nullptr, *chk2 = nullptr;   // the wizard's
    TStaffAssignGroups *assignGroups = nullptr; // the wizard's

    const std::vector<StaffRow> &staff() const { return m_staff; }
    bool editingTemporary() const { return m_editing; }

public slots:
    void cxTreeView4Click(const QModelIndex &node);
    void T_SelClick();
    void T_AllClick();
    void T_NoneClick();
    void T_shiftClick();
    void cxGridDBTableView11CellClick();
    void cxGridDBTableView11DblClick();
    void SDateChange();
    void ShowPersonSchedule();
    void T_SetClick();
    void T_CancelClick();
    void T_SaveClick();
    void T_addClick();
    void T_delClick();
    void T_ClearClick();
    void T_DeleteClick();
    void chk1Click();
    void chk2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void requery(const SqlCondition &condition);
    void showWholeTree();
    QStringList selectedUserids() const;
    const StaffRow *focusedPerson() const;
    QString scheduleText(const StaffRow &person) const;
    void setEditing(bool editing);

    DatabaseSource m_database;
    DeptTreeModel m_tree;
    SqlCondition m_condition;
    std::vector<StaffRow> m_staff;
    bool m_editing = false;
    bool m_wizard = false;
};

} // namespace personnel
