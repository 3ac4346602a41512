#pragma once

#include "personnel/forms/scheduling/SchedulingWidgets.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QTableWidget;

namespace personnel {

// The setup wizard's part of the staff-schedule page, in place of the assignment dialog: grp2
// assigns a shift for a date range to the selected people (ClassFlag 1), grp1 gives them candidate
// periods (ClassFlag 2). Every button writes at once; the grids show the focused person's rows.
class TStaffAssignGroups : public QWidget {
    Q_OBJECT
public:
    using People = std::function<QStringList()>;
    TStaffAssignGroups(DatabaseSource database, People selected, QWidget *parent);

    // The focused person's assignments and candidate periods (none for an empty id).
    void ShowPersonAssignments(const QString &userid);
    // grp1 instead of grp2.
    void showIntelligent(bool intelligent);

    QGroupBox *grp2;
    QComboBox *C_bc;
    QDateEdit *Sdate, *Edate;
    QPushButton *C_Add, *C_Del, *btn2;
    QTableWidget *cxGridUserShift;
    QGroupBox *grp1;
    QComboBox *B_sd;
    QPushButton *btnB_Add, *btnB_Del, *btn1;
    QTableWidget *cxGridAutoClass;

public slots:
    void C_bcDropDown();
    void B_sdDropDown();
    void C_AddClick();
    void C_DelClick();
    void btn2Click();
    void btnB_AddClick();
    void btnB_DelClick();
    void btn1Click();

signals:
    // The people's kind of scheduling or rows changed: the list shows them anew.
    void changed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void finish(const ScheduleResult &failure);

    DatabaseSource m_database;
    People m_selected;
    QString m_userid;
};

} // namespace personnel
