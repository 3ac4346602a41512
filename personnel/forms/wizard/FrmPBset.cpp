#include "personnel/forms/wizard/FrmPBset.h"

#include "core/forms/NamedWidgets.h"
#include "personnel/forms/scheduling/PeriodsPage.h"
#include "personnel/forms/scheduling/ShiftsPage.h"
#include "personnel/forms/scheduling/StaffSchedulesPage.h"
#include "personnel/wizard/WizardDatabase.h"

#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace personnel {

namespace {

constexpr const char *kSection = "FrmPBset";

QSqlDatabase database()
{
    return WizardDatabase();
}

} // namespace

TFrmPBset::TFrmPBset(QWidget *parent) : TFrmGuideMode(parent, kSection)
{
    setWindowTitle(QStringLiteral("_排班"));
    PageControl4 = core::named<QTabWidget>("PageControl4", this);
    periods = new TPeriodsPage(database);
    shifts = new TShiftsPage(database);
    staff = new TStaffSchedulesPage(database);
    periods->setWizardMode();
    shifts->setWizardMode(kSection);
    staff->setWizardMode();
    const std::pair<QWidget *, const char *> pages[] = {{periods, "TabSheet27"}, {shifts, "TabSheet28"}, {staff, "TabSheet29"}};
    const char *captions[] = {"时间段", "班次", "员工排班"};
    for (int i = 0; i < 3; ++i) {
        auto *sheet = core::named<QWidget>(pages[i].second, PageControl4);
        // The wizard's panel is smaller than a main-window page: a page keeps the least size its
        // fields need (a whole line of text each) and scrolls within the panel.
        auto *scroll = new QScrollArea(sheet);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(pages[i].first);
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
        PageControl4->addTab(sheet, QString::fromUtf8(captions[i]));
    }
    (new QVBoxLayout(this))->addWidget(PageControl4);
    connect(PageControl4, &QTabWidget::currentChanged, this, &TFrmPBset::loadPage);
}

void TFrmPBset::loadPage(int index)
{
    if (index == 0)
        periods->load();
    else if (index == 1)
        shifts->load();
    else
        staff->load();
}

void TFrmPBset::PrepareStep()
{
    // Departments and people may have changed since the last showing.
    periods->load();
    shifts->load();
    staff->load();
    stepResult().CanNext = true;
}

} // namespace personnel
