/*
 * Hosts three scheduling pages (periods, shifts, staff schedules), each in a scroll area on its
 * own tab, all reading the wizard database through the database() function handed to them.
 * Switching tabs reloads that tab's page, and PrepareStep reloads all three on every visit.
 * LeaveStep compares the shift editor with the stored shift. When they differ, it either refuses
 * with a notice or asks, then saves through the shift page's own Add or Modify.
 */
#include "personnel/forms/wizard/FrmPBset.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "personnel/forms/scheduling/DayGrid.h"
#include "personnel/forms/scheduling/PeriodsPage.h"
#include "personnel/forms/scheduling/ShiftsPage.h"
#include "personnel/forms/scheduling/StaffSchedulesPage.h"
#include "personnel/schedule/UnsavedShift.h"
#include "personnel/wizard/WizardDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace personnel {

namespace {

constexpr const char *kSection = "FrmPBset";

QSqlDatabase database()
{
    return WizardDatabase();
}

// What the shifts page's editor holds that the database does not.
UnsavedShift unsavedShift(const TShiftsPage &page)
{
    // The editor's state as a row with id 0: trimmed name, cycle, unit index and the checkbox.
    const ShiftRow shown{0, page.B_name->text().trimmed(), page.B_zq->value(), page.B_dw->currentIndex(),
                         page.B_mrbc->isChecked()};
    std::optional<StoredShift> stored;
    // The stored shift is looked up only by the name in column 0 of the grid's current row. With
    // no current row or an unknown name, stored stays empty and the editor is compared against
    // nothing.
    const int row = currentGridRow(page.cxGridDBTableView10);
    if (row >= 0)
        if (const auto shift = FindShiftByName(database(), page.cxGridDBTableView10->item(row, 0)->text()))
            stored = StoredShift{*shift,
                                 ReadShiftDays(database(), shift->Schid, CycleRowCount(shift->Units, shift->Cycles))};
    return FindUnsavedShift(stored, shown, dayPeriods(page.B_List));
}

} // namespace

TFrmPBset::TFrmPBset(QWidget *parent) : TFrmGuideMode(parent, kSection)
{
    setWindowTitle(QStringLiteral("_排班"));
    PageControl4 = core::named<QTabWidget>("PageControl4", this);
    // The pages have no parent here; setWidget on each scroll area below takes them.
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
    // Connected after the tabs are added, so building the tabs loads nothing.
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

bool TFrmPBset::LeaveStep()
{
    const UnsavedShift unsaved = unsavedShift(*shifts);
    if (unsaved == UnsavedShift::None)
        return true;
    if (unsaved == UnsavedShift::NoName) {
        // Without a name there is nothing Add or Modify could store, so the operator is only told
        // and stays on the step.
        showInfo(core::GetLangText("Resource", "WizardShiftNoName",
                                   "表格中的班次没有名称，尚未保存。请输入班次名称后按“增加”或“修改”，或清空时间段。"),
                 1, wizardCaption());
        return false;
    }
    // Asked, not saved unasked: OK saves as Add or Modify would, Cancel stays on the step.
    const bool modify = unsaved == UnsavedShift::Changes;
    const QString question = modify
        ? core::GetLangText("Resource", "WizardShiftNotSaved", "班次“%s”的修改尚未保存，离开本步骤前是否保存？")
        : core::GetLangText("Resource", "WizardShiftNotAdded", "表格中的班次“%s”尚未增加，离开本步骤前是否增加？");
    // AskSure returning 1 means yes. Any other answer keeps the operator on the step with the
    // editor unchanged.
    if (core::AskSure(wizardCaption(), core::FormatLangText(question, {shifts->B_name->text().trimmed()})) != 1)
        return false;
    if (modify)
        shifts->Shift_EditClick();
    else
        shifts->Shift_AddClick();
    // Checked again after saving: a failed Add or Modify leaves the editor unsaved, so the step is
    // not left.
    return unsavedShift(*shifts) == UnsavedShift::None; // a failed save has said why
}

void TFrmPBset::PrepareStep()
{
    // Departments and people may have changed since the last showing.
    periods->load();
    shifts->load();
    staff->load();
    // Periods, shifts and schedules are stored as the operator acts, so Next never has anything to
    // refuse.
    stepResult().CanNext = true;
}

} // namespace personnel
