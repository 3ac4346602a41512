/*
 * Builds the setup wizard's assignment panel: one group box assigns a named shift over a date
 * range, the other adds candidate periods, and showIntelligent shows only one of them at a time.
 * Each add, delete or clear button runs its database call for every person the m_selected callback
 * returns, keeps the first failure and hands it to finish. finish reports that failure, rereads
 * the grids for m_userid and emits changed. The grids show only the focused person set by
 * ShowPersonAssignments. A delete takes the row picked in that person's grid and applies the same
 * assignment to all selected people. The combos are refilled from the database each time the
 * widget is shown.
 */
#include "personnel/forms/scheduling/StaffAssignGroups.h"

#include "core/forms/NamedWidgets.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "personnel/schedule/Periods.h"
#include "personnel/schedule/Shifts.h"
#include "personnel/schedule/StaffSchedules.h"
#include "platform/Clock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace personnel {

namespace {

// A date editor that shows days as yyyy-MM-dd, has a calendar pop-up and starts on `day`.
QDateEdit *dayEdit(const char *name, const QDate &day, QWidget *parent)
{
    auto *edit = core::named<QDateEdit>(name, parent);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    edit->setDate(day);
    return edit;
}

// The combo's items anew, the chosen text kept when it is still there.
void refill(QComboBox *box, const QStringList &items)
{
    const QString chosen = box->currentText();
    box->clear();
    box->addItems(items);
    // indexOf gives -1 when the old text is no longer among the items, and setCurrentIndex(-1)
    // leaves the combo empty. A deleted shift or period is therefore never silently replaced by
    // the first item.
    box->setCurrentIndex(int(items.indexOf(chosen)));
}

// Setting the row count to rows.size() drops rows left over from the person shown before, and
// every cell gets a fresh item.
void setRows(QTableWidget *grid, const std::vector<QStringList> &rows)
{
    grid->setRowCount(int(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid->setItem(int(r), c, new QTableWidgetItem(rows[r][c]));
}

// Add with nobody selected tells the operator to select people.
bool someoneSelected(const QStringList &people)
{
    // The message uses the wizard's caption, and the result lets callers return before any
    // database write.
    if (people.isEmpty())
        showInfo(core::GetLangText("Resource", "SelectShift", "请先选择要进行排班的人员！"), 1, wizardCaption());
    return !people.isEmpty();
}

} // namespace

TStaffAssignGroups::TStaffAssignGroups(DatabaseSource database, People selected, QWidget *parent)
    : QWidget(parent), m_database(std::move(database)), m_selected(std::move(selected))
{
    setObjectName(QStringLiteral("StaffAssignGroups"));
    // Assignments made in the wizard run from this month on for ten years.
    const QDate today = platform::Clock::now().date();
    // A day in the middle of a month becomes the first of that month, and the end date is the same
    // day ten years on.
    const QDate firstOfMonth(today.year(), today.month(), 1);

    grp2 = core::named<QGroupBox>("grp2", this);
    grp2->setTitle(QStringLiteral("正常排班"));
    C_bc = core::named<QComboBox>("C_bc", grp2);
    C_bc->setProperty("dataItems", true);
    Sdate = dayEdit("Sdate", firstOfMonth, grp2);
    Edate = dayEdit("Edate", firstOfMonth.addYears(10), grp2);
    C_Add = namedButton("C_Add", "增加", grp2);
    C_Del = namedButton("C_Del", "删除", grp2);
    btn2 = namedButton("btn2", "清空", grp2);
    cxGridUserShift = rowGrid("cxGridUserShift", {QStringLiteral("班次名称"), QStringLiteral("开始日期"), QStringLiteral("结束日期")}, grp2);
    auto *normal = new QGridLayout(grp2);
    normal->addWidget(captionFor(C_bc, "班次："), 0, 0);
    normal->addWidget(C_bc, 0, 1, 1, 2);
    normal->addWidget(captionFor(Sdate, "开始日期："), 1, 0);
    normal->addWidget(Sdate, 1, 1, 1, 2);
    normal->addWidget(captionFor(Edate, "结束日期："), 2, 0);
    normal->addWidget(Edate, 2, 1, 1, 2);
    normal->addWidget(C_Add, 3, 0);
    normal->addWidget(C_Del, 3, 1);
    normal->addWidget(btn2, 3, 2);
    normal->addWidget(cxGridUserShift, 4, 0, 1, 3);

    grp1 = core::named<QGroupBox>("grp1", this);
    grp1->setTitle(QStringLiteral("智能排班"));
    B_sd = core::named<QComboBox>("B_sd", grp1);
    B_sd->setProperty("dataItems", true);
    btnB_Add = namedButton("btnB_Add", "增加", grp1);
    btnB_Del = namedButton("btnB_Del", "删除", grp1);
    btn1 = namedButton("btn1", "清空", grp1);
    cxGridAutoClass = rowGrid("cxGridAutoClass", {QStringLiteral("时间段名称"), QStringLiteral("上班时间"), QStringLiteral("下班时间")}, grp1);
    auto *intelligent = new QGridLayout(grp1);
    intelligent->addWidget(captionFor(B_sd, "时间段："), 0, 0);
    intelligent->addWidget(B_sd, 0, 1, 1, 2);
    intelligent->addWidget(btnB_Add, 1, 0);
    intelligent->addWidget(btnB_Del, 1, 1);
    intelligent->addWidget(btn1, 1, 2);
    intelligent->addWidget(cxGridAutoClass, 2, 0, 1, 3);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grp2);
    layout->addWidget(grp1);
    // The normal-shift group is shown first.
    showIntelligent(false);

    connect(C_Add, &QPushButton::clicked, this, &TStaffAssignGroups::C_AddClick);
    connect(C_Del, &QPushButton::clicked, this, &TStaffAssignGroups::C_DelClick);
    connect(btn2, &QPushButton::clicked, this, &TStaffAssignGroups::btn2Click);
    connect(btnB_Add, &QPushButton::clicked, this, &TStaffAssignGroups::btnB_AddClick);
    connect(btnB_Del, &QPushButton::clicked, this, &TStaffAssignGroups::btnB_DelClick);
    connect(btn1, &QPushButton::clicked, this, &TStaffAssignGroups::btn1Click);
}

void TStaffAssignGroups::showEvent(QShowEvent *event)
{
    // Both combos are refilled on every show, not only once after construction.
    QWidget::showEvent(event);
    // Periods and shifts may have changed on the other pages.
    C_bcDropDown();
    B_sdDropDown();
}

void TStaffAssignGroups::showIntelligent(bool intelligent)
{
    grp1->setVisible(intelligent);
    grp2->setVisible(!intelligent);
}

void TStaffAssignGroups::C_bcDropDown()
{
    QStringList names;
    for (const ShiftRow &s : ReadShifts(m_database()))
        names << s.Schname;
    refill(C_bc, names);
}

void TStaffAssignGroups::B_sdDropDown()
{
    QStringList names;
    for (const PeriodRow &p : ReadPeriods(m_database()))
        names << p.Timename;
    refill(B_sd, names);
}

void TStaffAssignGroups::ShowPersonAssignments(const QString &userid)
{
    m_userid = userid;
    std::vector<QStringList> shifts, candidates;
    // An empty id leaves both vectors empty, so both grids are cleared instead of showing the
    // previous person's rows.
    if (!userid.isEmpty()) {
        for (const UserShiftRow &row : ReadUserShifts(m_database(), userid))
            shifts.push_back({row.Schname, row.BeginDate.left(10), row.EndDate.left(10)});
        for (const AutoClassRow &row : ReadAutoClasses(m_database(), userid))
            candidates.push_back({row.Timename, row.Intime, row.Outtime});
    }
    setRows(cxGridUserShift, shifts);
    setRows(cxGridAutoClass, candidates);
}

void TStaffAssignGroups::finish(const ScheduleResult &failure)
{
    showScheduleFailure(failure, wizardCaption());
    // The grids are reread even after a failure, because the people handled before the failure
    // were already written.
    ShowPersonAssignments(m_userid);
    // Emitted on failure too, so the people list shows any people whose scheduling kind has
    // already changed.
    emit changed();
}

void TStaffAssignGroups::C_AddClick()
{
    const QStringList people = m_selected();
    if (!someoneSelected(people))
        return;
    const auto shift = FindShiftByName(m_database(), C_bc->currentText());
    if (!shift)
        return showInfo(core::GetLangText("Resource", "WizardChooseShift", "请先选择班次！"), 1, wizardCaption());
    // A reversed range is rejected before anyone is written.
    if (Sdate->date() > Edate->date())
        return showInputError(wizardCaption());
    ScheduleResult failure;
    // For each person the scheduling kind is switched to shifts first, and the shift is added only
    // when that worked. The first failure is kept, and the loop still goes on through the rest.
    for (const QString &userid : people) {
        ScheduleResult r = SetClassFlag(m_database(), userid, classFlag::Shifts);
        if (r.ok())
            r = AddUserShift(m_database(), userid, shift->Schid, Sdate->date(), Edate->date());
        if (!r.ok() && failure.ok())
            failure = r;
    }
    finish(failure);
    // The confirmation appears only when nobody failed, and it counts every selected person.
    if (failure.ok())
        showInfo(core::FormatLangText(core::GetLangText("Resource", "WizardShiftAssigned",
                                                        "班次“%s”（%s至%s）已安排给所选的员工（%d人）。"),
                                      {shift->Schname, Sdate->date().toString(QStringLiteral("yyyy-MM-dd")),
                                       Edate->date().toString(QStringLiteral("yyyy-MM-dd")), int(people.size())}),
                 1, wizardCaption());
}

void TStaffAssignGroups::C_DelClick()
{
    // The row comes from the focused person's grid, and the person's assignments are read again so
    // the index refers to current data. The bounds check covers rows removed since the grid was
    // filled.
    const int row = currentGridRow(cxGridUserShift);
    if (m_userid.isEmpty() || row < 0)
        return;
    const std::vector<UserShiftRow> shown = ReadUserShifts(m_database(), m_userid);
    if (size_t(row) >= shown.size())
        return;
    ScheduleResult failure;
    for (const QString &userid : m_selected()) {
        // The focused person's row is copied with only Userid replaced, so the same shift and
        // dates are deleted from each selected person.
        UserShiftRow assignment = shown[size_t(row)];
        assignment.Userid = userid;
        if (const ScheduleResult r = DeleteUserShift(m_database(), assignment); !r.ok() && failure.ok())
            failure = r;
    }
    finish(failure);
}

void TStaffAssignGroups::btn2Click()
{
    // An empty grid for the focused person ends the clear here, even if other selected people have
    // assignments.
    if (cxGridUserShift->rowCount() == 0)
        return;
    ScheduleResult failure;
    for (const QString &userid : m_selected())
        if (const ScheduleResult r = DeleteUserShiftsOf(m_database(), userid); !r.ok() && failure.ok())
            failure = r;
    finish(failure);
}

void TStaffAssignGroups::btnB_AddClick()
{
    const QStringList people = m_selected();
    if (!someoneSelected(people))
        return;
    const auto period = FindPeriodByName(m_database(), B_sd->currentText());
    if (!period)
        return showInfo(core::GetLangText("Resource", "WizardChoosePeriod", "请先选择时间段！"), 1, wizardCaption());
    ScheduleResult failure;
    for (const QString &userid : people) {
        // The candidate-period path sets the automatic scheduling kind before adding the period,
        // with the same keep-the-first-failure rule as C_AddClick.
        ScheduleResult r = SetClassFlag(m_database(), userid, classFlag::Auto);
        if (r.ok())
            r = AddAutoClass(m_database(), userid, period->Timeid);
        if (!r.ok() && failure.ok())
            failure = r;
    }
    finish(failure);
    if (failure.ok())
        showInfo(core::FormatLangText(core::GetLangText("Resource", "WizardPeriodAssigned",
                                                        "时间段“%s”已加入所选员工（%d人）的智能排班。"),
                                      {period->Timename, int(people.size())}),
                 1, wizardCaption());
}

void TStaffAssignGroups::btnB_DelClick()
{
    const int row = currentGridRow(cxGridAutoClass);
    if (m_userid.isEmpty() || row < 0)
        return;
    const std::vector<AutoClassRow> shown = ReadAutoClasses(m_database(), m_userid);
    if (size_t(row) >= shown.size())
        return;
    ScheduleResult failure;
    for (const QString &userid : m_selected())
        if (const ScheduleResult r = DeleteAutoClassesOf(m_database(), userid, shown[size_t(row)].Timeid); !r.ok() && failure.ok())
            failure = r;
    finish(failure);
}

void TStaffAssignGroups::btn1Click()
{
    if (cxGridAutoClass->rowCount() == 0)
        return;
    ScheduleResult failure;
    for (const QString &userid : m_selected())
        if (const ScheduleResult r = DeleteAutoClassesOf(m_database(), userid); !r.ok() && failure.ok())
            failure = r;
    finish(failure);
}

} // namespace personnel
