#pragma once

#include "personnel/forms/wizard/FrmGuideMode.h"

class QTabWidget;

namespace personnel {

class TPeriodsPage;
class TShiftsPage;
class TStaffSchedulesPage;

// Step 6: periods, shifts and the staff's schedules, the scheduling pages in their wizard form.
// Every action writes at once, so Next only goes on; only the shift editor's days wait for Add or
// Modify, and leaving the step with them unsaved offers to save them.
class TFrmPBset : public TFrmGuideMode {
    Q_OBJECT
public:
    explicit TFrmPBset(QWidget *parent);

    void PrepareStep() override;
    bool LeaveStep() override;

    QTabWidget *PageControl4;
    TPeriodsPage *periods;
    TShiftsPage *shifts;
    TStaffSchedulesPage *staff;

private:
    void loadPage(int index);
};

} // namespace personnel
