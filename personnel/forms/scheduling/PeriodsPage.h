#pragma once

#include "personnel/forms/scheduling/SchedulingWidgets.h"
#include "personnel/schedule/PeriodRules.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace personnel {

// The periods page of the scheduling page (TabSheet27): the TimeTable grid and its editor. It
// stands on its own (the setup wizard shows it too).
class TPeriodsPage : public QWidget {
    Q_OBJECT
public:
    explicit TPeriodsPage(DatabaseSource database, QWidget *parent = nullptr);
    void load(); // the grid from the database
    // The setup wizard's form: no proposals and no look-up on leaving the edits, a check-out
    // window starting inside the check-in window refused, boxes captioned "System", no rights
    // asked (nobody is logged on yet).
    void setWizardMode();

    QTableWidget *cxGridDBTableView9;
    QLineEdit *T_Name4, *T_intime, *T_outtime, *T_in1, *T_in2, *T_out1, *T_Out2;
    QLineEdit *T_late, *T_early, *T_Day, *T_long;
    QCheckBox *B_qd, *B_qt, *B_jb, *B_fd;
    QPushButton *Time_Add, *Time_Edit, *Time_Del;

public slots:
    void cxGridDBTableView9CellClick();
    void Time_AddClick();
    void Time_EditClick();
    void Time_DelClick();
    void T_Name4Exit();
    void T_intimeExit();
    void T_outtimeExit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PeriodEdits edits() const;
    void showEdits(const PeriodEdits &edits);
    // The input check: Information12 and the focus on the first wrong field; false then.
    bool CheckTimeTableInput();
    int selectedTimeid() const;
    void selectPeriod(int timeid);
    bool allowed() const;
    QString caption() const;

    DatabaseSource m_database;
    bool m_wizard = false;
};

} // namespace personnel
