/*
 * Shows the stored periods in a three-column grid and edits one period in a form of masked time
 * edits, digit edits and four check boxes. A grid click reads the periods again and fills the form
 * through EditsFromPeriod. Add, Edit and Delete check rights and input, write through the period
 * functions, then reload the grid, which keeps the selection by timeid. Outside wizard mode,
 * leaving the name or the on and off times looks the name up or proposes sign-in and sign-out
 * windows. Wizard mode changes the time masks, skips the rights check and adds the window-overlap
 * check.
 */
#include "personnel/forms/scheduling/PeriodsPage.h"

#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageTexts.h"
#include "personnel/schedule/Periods.h"

#include <QLabel>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

namespace personnel {

namespace {

// Passed to schedulingRight, which then asks for the right C_Power2_1 as well as S_ClassSet.
constexpr int kSchedulingPage = 1;

QLineEdit *timeEdit(const char *name, QWidget *parent)
{
    auto *edit = core::named<QLineEdit>(name, parent);
    // With 99:99 every digit is required for acceptable input, and '_' shows in each position not
    // yet typed.
    edit->setInputMask(QStringLiteral("99:99;_"));
    return edit;
}

// A time edit with nothing typed (its mask shows only the colon).
bool isBlank(const QLineEdit *edit)
{
    // The text is copied because remove() changes the string it runs on. An edit holding only ':'
    // gives an empty string, while "08:" leaves "08" and counts as typed.
    return QString(edit->text()).remove(QLatin1Char(':')).trimmed().isEmpty();
}

QTableWidgetItem *cell(const QString &text, int timeid)
{
    // Every cell of a row carries the row's timeid under Qt::UserRole, so any column identifies
    // the period; selectedTimeid and selectPeriod read column 0.
    auto *item = new QTableWidgetItem(text);
    item->setData(Qt::UserRole, timeid);
    return item;
}

} // namespace

TPeriodsPage::TPeriodsPage(DatabaseSource database, QWidget *parent) : QWidget(parent), m_database(std::move(database))
{
    setObjectName(QStringLiteral("PeriodsPage"));
    cxGridDBTableView9 = rowGrid("cxGridDBTableView9", {QStringLiteral("时间段名称"), QStringLiteral("上班时间"), QStringLiteral("下班时间")}, this);
    T_Name4 = core::named<QLineEdit>("T_Name4", this);
    T_Name4->setMaxLength(20);
    T_intime = timeEdit("T_intime", this);
    T_outtime = timeEdit("T_outtime", this);
    T_in1 = timeEdit("T_in1", this);
    T_in2 = timeEdit("T_in2", this);
    T_out1 = timeEdit("T_out1", this);
    T_Out2 = timeEdit("T_Out2", this);
    T_late = core::digitsEdit("T_late", this, 3);
    T_early = core::digitsEdit("T_early", this, 3);
    T_long = core::digitsEdit("T_long", this, 4);
    T_Day = core::named<QLineEdit>("T_Day", this);
    T_Day->setMaxLength(5);
    // The validator only limits which characters can be typed; it does not check that the text is
    // a well-formed number.
    T_Day->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), T_Day));
    B_qd = core::named<QCheckBox>("B_qd", this);
    B_qd->setText(QStringLiteral("必须签到"));
    B_qt = core::named<QCheckBox>("B_qt", this);
    B_qt->setText(QStringLiteral("必须签退"));
    B_jb = core::named<QCheckBox>("B_jb", this);
    B_jb->setText(QStringLiteral("加班时段"));
    B_fd = core::named<QCheckBox>("B_fd", this);
    B_fd->setText(QStringLiteral("浮动时段"));
    Time_Add = namedButton("Time_Add", "增加", this);
    Time_Edit = namedButton("Time_Edit", "修改", this);
    Time_Del = namedButton("Time_Del", "删除", this);

    auto *form = new QFormLayout;
    form->addRow(captionFor(T_Name4, "时间段名称："), T_Name4);
    form->addRow(captionFor(T_intime, "上班时间："), T_intime);
    form->addRow(captionFor(T_outtime, "下班时间："), T_outtime);
    form->addRow(captionFor(T_in1, "开始签到时间："), T_in1);
    form->addRow(captionFor(T_in2, "结束签到时间："), T_in2);
    form->addRow(captionFor(T_out1, "开始签退时间："), T_out1);
    form->addRow(captionFor(T_Out2, "结束签退时间："), T_Out2);
    form->addRow(captionFor(T_late, "记迟到时间："), T_late);
    form->addRow(captionFor(T_early, "记早退时间："), T_early);
    form->addRow(captionFor(T_Day, "记多少工作日："), T_Day);
    form->addRow(captionFor(T_long, "记多少工作时长："), T_long);
    for (QCheckBox *box : {B_qd, B_qt, B_jb, B_fd})
        form->addRow(box);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Time_Add, Time_Edit, Time_Del})
        buttons->addWidget(b);
    form->addRow(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(cxGridDBTableView9, 1);
    layout->addLayout(form, 1);
    // The form starts with the values NewPeriodEdits gives a period with no name.
    showEdits(NewPeriodEdits(QString()));

    // Only these three edits are watched; eventFilter runs their exit handlers when they lose
    // focus.
    for (QLineEdit *edit : {T_Name4, T_intime, T_outtime})
        edit->installEventFilter(this);
    connect(cxGridDBTableView9, &QTableWidget::cellClicked, this, &TPeriodsPage::cxGridDBTableView9CellClick);
    connect(Time_Add, &QPushButton::clicked, this, &TPeriodsPage::Time_AddClick);
    connect(Time_Edit, &QPushButton::clicked, this, &TPeriodsPage::Time_EditClick);
    connect(Time_Del, &QPushButton::clicked, this, &TPeriodsPage::Time_DelClick);
}

void TPeriodsPage::setWizardMode()
{
    // Also read by allowed(), caption(), eventFilter and CheckTimeTableInput, so the mode changes
    // rights, captions, focus handling and validation together.
    m_wizard = true;
    // The first hour digit may be left out.
    for (QLineEdit *edit : {T_intime, T_outtime, T_in1, T_in2, T_out1, T_Out2})
        edit->setInputMask(QStringLiteral("90:00;_"));
}

bool TPeriodsPage::allowed() const
{
    return m_wizard || schedulingRight(kSchedulingPage);
}

QString TPeriodsPage::caption() const
{
    return m_wizard ? wizardCaption() : QString();
}

bool TPeriodsPage::eventFilter(QObject *watched, QEvent *event)
{
    // Focus loss runs the handlers only outside the wizard. The event is never consumed, so the
    // edits still get their normal focus handling.
    if (event->type() == QEvent::FocusOut && !m_wizard) {
        if (watched == T_Name4)
            T_Name4Exit();
        else if (watched == T_intime)
            T_intimeExit();
        else if (watched == T_outtime)
            T_outtimeExit();
    }
    return QWidget::eventFilter(watched, event);
}

void TPeriodsPage::load()
{
    // Taken before the rows are cleared, because clearing drops the selection. It is 0 when
    // nothing was selected, and then nothing is reselected.
    const int current = selectedTimeid();
    cxGridDBTableView9->setRowCount(0);
    for (const PeriodRow &p : ReadPeriods(m_database())) {
        const int row = cxGridDBTableView9->rowCount();
        cxGridDBTableView9->insertRow(row);
        cxGridDBTableView9->setItem(row, 0, cell(p.Timename, p.Timeid));
        cxGridDBTableView9->setItem(row, 1, cell(p.Intime, p.Timeid));
        cxGridDBTableView9->setItem(row, 2, cell(p.Outtime, p.Timeid));
    }
    // If the remembered period was deleted, selectPeriod finds no row and the grid is left with no
    // selection.
    if (current)
        selectPeriod(current);
}

PeriodEdits TPeriodsPage::edits() const
{
    // Raw texts and box states only; parsing and checking are left to FirstBadPeriodField and
    // PeriodFromEdits.
    PeriodEdits e;
    e.name = T_Name4->text();
    e.intime = T_intime->text();
    e.outtime = T_outtime->text();
    e.in1 = T_in1->text();
    e.in2 = T_in2->text();
    e.out1 = T_out1->text();
    e.out2 = T_Out2->text();
    e.late = T_late->text();
    e.early = T_early->text();
    e.days = T_Day->text();
    e.longtime = T_long->text();
    e.mustIn = B_qd->isChecked();
    e.mustOut = B_qt->isChecked();
    e.overtime = B_jb->isChecked();
    e.floating = B_fd->isChecked();
    return e;
}

void TPeriodsPage::showEdits(const PeriodEdits &e)
{
    T_Name4->setText(e.name);
    T_intime->setText(e.intime);
    T_outtime->setText(e.outtime);
    T_in1->setText(e.in1);
    T_in2->setText(e.in2);
    T_out1->setText(e.out1);
    T_Out2->setText(e.out2);
    T_late->setText(e.late);
    T_early->setText(e.early);
    T_Day->setText(e.days);
    T_long->setText(e.longtime);
    B_qd->setChecked(e.mustIn);
    B_qt->setChecked(e.mustOut);
    B_jb->setChecked(e.overtime);
    B_fd->setChecked(e.floating);
}

bool TPeriodsPage::CheckTimeTableInput()
{
    const auto bad = FirstBadPeriodField(edits());
    if (!bad) {
        // Outside the wizard a clean field check is enough. In the wizard CheckOutStartsInCheckIn
        // must also be false; otherwise the conflict message shows and focus goes to the sign-out
        // start.
        if (!m_wizard || !CheckOutStartsInCheckIn(edits()))
            return true;
        showInfo(core::GetLangText("Resource", "Information13", "设定的上下班时间范围有冲突！"), 2, caption());
        T_out1->setFocus();
        return false;
    }
    if (*bad == PeriodField::Name)
        return false; // nothing typed yet: no message
    // Indexed by the PeriodField value, so this order must follow the enum: name, on, off, the
    // four window edges, late, early, days, length.
    QLineEdit *const fields[] = {T_Name4, T_intime, T_outtime, T_in1, T_in2, T_out1, T_Out2, T_late, T_early, T_Day, T_long};
    showInputError(caption());
    fields[int(*bad)]->setFocus();
    return false;
}

int TPeriodsPage::selectedTimeid() const
{
    const int row = currentGridRow(cxGridDBTableView9);
    // Row -1 (none selected, or more than one) gives 0, which every caller treats as no period
    // chosen.
    return row < 0 ? 0 : cxGridDBTableView9->item(row, 0)->data(Qt::UserRole).toInt();
}

void TPeriodsPage::selectPeriod(int timeid)
{
    for (int r = 0; r < cxGridDBTableView9->rowCount(); ++r)
        if (cxGridDBTableView9->item(r, 0)->data(Qt::UserRole).toInt() == timeid) {
            cxGridDBTableView9->selectRow(r);
            return;
        }
}

void TPeriodsPage::cxGridDBTableView9CellClick()
{
    const int timeid = selectedTimeid();
    if (!timeid)
        return;
    // The grid holds only the name and times, so the full row comes from the database. If the
    // period has gone meanwhile, the form is left unchanged.
    for (const PeriodRow &p : ReadPeriods(m_database()))
        if (p.Timeid == timeid)
            return showEdits(EditsFromPeriod(p));
}

void TPeriodsPage::Time_AddClick()
{
    if (!allowed() || !CheckTimeTableInput())
        return;
    const ScheduleResult r = AddPeriod(m_database(), PeriodFromEdits(edits()));
    if (!r.ok())
        return showScheduleFailure(r, caption());
    load();
    // r.id is the new period's timeid, so the added row is selected after the reload.
    selectPeriod(r.id);
}

void TPeriodsPage::Time_EditClick()
{
    if (!allowed())
        return;
    const int timeid = selectedTimeid();
    if (!timeid || !CheckTimeTableInput())
        return;
    // The form's values are written over the selected timeid, whatever name is typed.
    PeriodRow period = PeriodFromEdits(edits());
    period.Timeid = timeid;
    const ScheduleResult r = UpdatePeriod(m_database(), period);
    if (!r.ok())
        return showScheduleFailure(r, caption());
    load();
    showInfo(core::GetLangText("Resource", "Information18", "修改成功！"), 1, caption());
}

void TPeriodsPage::Time_DelClick()
{
    if (!allowed())
        return;
    const int timeid = selectedTimeid();
    if (!timeid)
        return;
    const ScheduleResult r = DeletePeriod(m_database(), timeid);
    // InUse gets its own message here because showScheduleFailure stays silent for it.
    if (r.outcome == ScheduleOutcome::InUse)
        return showInfo(core::GetLangText("Resource", "TimetableUsed", "该时段已被使用，需要先删除相关的班次！"), 1, caption());
    if (!r.ok())
        return showScheduleFailure(r, caption());
    load();
}

void TPeriodsPage::T_Name4Exit()
{
    if (T_Name4->text().trimmed().isEmpty())
        return;
    const auto period = FindPeriodByName(m_database(), T_Name4->text());
    // An unknown name resets the form to new-period defaults but keeps the typed name. A known
    // name selects its row and loads its values, replacing whatever was typed.
    if (!period) {
        showEdits(NewPeriodEdits(T_Name4->text()));
        return;
    }
    selectPeriod(period->Timeid);
    showEdits(EditsFromPeriod(*period));
}

void TPeriodsPage::T_intimeExit()
{
    // A window is proposed only while T_in1 is blank, so a window the operator typed is not
    // overwritten. An on time ProposeWindow cannot use leaves both edges as they are.
    if (isBlank(T_in1))
        if (const auto window = ProposeWindow(T_intime->text())) {
            T_in1->setText(window->first);
            T_in2->setText(window->second);
        }
}

void TPeriodsPage::T_outtimeExit()
{
    // An off time that does not parse leaves every field untouched.
    if (!ParseClock(T_outtime->text()))
        return;
    if (isBlank(T_out1))
        if (const auto window = ProposeWindow(T_outtime->text())) {
            T_out1->setText(window->first);
            T_Out2->setText(window->second);
        }
    // The length is recomputed from the on and off times on each exit, replacing any value typed
    // in T_long.
    T_long->setText(QString::number(LongtimeFor(T_intime->text(), T_outtime->text())));
}

} // namespace personnel
