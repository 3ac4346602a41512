#pragma once

#include "personnel/forms/wizard/FrmGuideMode.h"

class QTabWidget;

namespace personnel {

class TPeriodsPage;
class TShiftsPage;
class TStaffSchedulesPage;

// Step 6: periods, shifts and the staff's schedules, the scheduling pages in their wizard form.
// Every action writes at once, so Next only goes on.
class TFrmPBset : public TFrmGuideMode {
    Q_OBJECT
public:
    explicit TFrmPBset(QWidget *parent);

    void PrepareStep() override;

    QTabWidget *PageControl4;
    TPeriodsPage *periods;
    TShiftsPage *shifts;
    TStaffSchedulesPage *staff;

private:
    void loadPage(int index);
};

} // namespace personnel
