/*
 * Edits the scheduling of the focused person and copies it to the selected people. The radio
 * buttons pick the schedule kind. The upper grid lists the person's shifts with their date ranges,
 * and the lower one lists the periods offered to automatic scheduling. Every add or delete is
 * written to the database at once and followed by showRows, which reads both lists again. OK reads
 * the stored state into a ScheduleCopy and posts a StaffSchedulesSaveJob for the selected userids
 * on a job runner with a progress window. While it runs, the buttons are disabled and reject is
 * refused; a completed save closes the dialog after a short pause.
 */
#include "personnel/forms/scheduling/FrmSelClass.h"

#include "core/database/DataModule.h"
#include "core/forms/NamedWidgets.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageTexts.h"
#include "personnel/schedule/Periods.h"
#include "personnel/schedule/Shifts.h"
#include "personnel/schedule/StaffSchedulesSaveJob.h"
#include "platform/Clock.h"

#include <QLabel>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace personnel {

namespace {

constexpr int kCaptionHeight = 30;

// Shared by the start and end dates: a calendar popup and year-month-day display.
QDateEdit *dateEdit(const char *name, QWidget *parent)
{
    auto *edit = core::named<QDateEdit>(name, parent);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    return edit;
}

// Writes texts[c] into column c of a row that already exists; the caller sets the row count first.
void fillRow(QTableWidget *grid, int row, const QStringList &texts)
{
    for (int c = 0; c < texts.size(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(texts[c]));
}

} // namespace

TFrmSelClass::TFrmSelClass(QWidget *parent, DatabaseSource database, StaffRow focused, QStringList selectedUserids)
    : TCaptionDialog(parent, QStringLiteral("FrmSelClass"), QStringLiteral("人员班次设定"), QSize(620, 480), true),
      m_database(std::move(database)), m_focused(std::move(focused)), m_selected(std::move(selectedUserids))
{
    m_content = new QWidget(this);
    RB0 = core::named<QRadioButton>("RB0", m_content);
    RB0->setText(QStringLiteral("不排班"));
    RB1 = core::named<QRadioButton>("RB1", m_content);
    RB1->setText(QStringLiteral("正常排班"));
    RB2 = core::named<QRadioButton>("RB2", m_content);
    RB2->setText(QStringLiteral("智能排班"));
    Sdate = dateEdit("Sdate", m_content);
    Edate = dateEdit("Edate", m_content);
    C_bc = core::named<QComboBox>("C_bc", m_content);
    C_bc->setProperty("dataItems", true);
    C_Add = namedButton("C_Add", "增加(&A)", m_content);
    C_Del = namedButton("C_Del", "删除(&D)", m_content);
    cxGrid1DBTableView1 = rowGrid("cxGrid1DBTableView1", {QStringLiteral("班次名称"), QStringLiteral("启用日期"), QStringLiteral("结束日期")},
                                  m_content);
    B_sd = core::named<QComboBox>("B_sd", m_content);
    B_sd->setProperty("dataItems", true);
    B_Add = namedButton("B_Add", "增加(&A)", m_content);
    B_Del = namedButton("B_Del", "删除(&D)", m_content);
    cxGrid2DBTableView1 = rowGrid("cxGrid2DBTableView1", {QStringLiteral("时间段名称"), QStringLiteral("上班时间"), QStringLiteral("下班时间")},
                                  m_content);
    S_OK = namedButton("S_OK", "保存(&S)", m_content);
    S_Exit = namedButton("S_Exit", "关闭(&C)", m_content);

    auto *kinds = new QHBoxLayout;
    for (QRadioButton *rb : {RB0, RB1, RB2})
        kinds->addWidget(rb);
    auto *shifts = new QGridLayout;
    shifts->addWidget(captionFor(C_bc, "班次："), 0, 0);
    shifts->addWidget(C_bc, 0, 1);
    shifts->addWidget(captionFor(Sdate, "启用日期："), 0, 2);
    shifts->addWidget(Sdate, 0, 3);
    shifts->addWidget(captionFor(Edate, "结束日期："), 0, 4);
    shifts->addWidget(Edate, 0, 5);
    shifts->addWidget(C_Add, 1, 4);
    shifts->addWidget(C_Del, 1, 5);
    shifts->addWidget(cxGrid1DBTableView1, 2, 0, 1, 6);
    auto *candidates = new QGridLayout;
    candidates->addWidget(captionFor(B_sd, "时间段："), 0, 0);
    candidates->addWidget(B_sd, 0, 1);
    candidates->addWidget(B_Add, 0, 2);
    candidates->addWidget(B_Del, 0, 3);
    candidates->addWidget(cxGrid2DBTableView1, 1, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    auto *layout = new QVBoxLayout(m_content);
    layout->addLayout(kinds);
    layout->addLayout(shifts, 1);
    layout->addLayout(candidates, 1);
    layout->addLayout(buttons);

    connect(C_Add, &QPushButton::clicked, this, &TFrmSelClass::C_AddClick);
    connect(C_Del, &QPushButton::clicked, this, &TFrmSelClass::C_DelClick);
    connect(B_Add, &QPushButton::clicked, this, &TFrmSelClass::B_AddClick);
    connect(B_Del, &QPushButton::clicked, this, &TFrmSelClass::B_DelClick);
    connect(S_OK, &QPushButton::clicked, this, &TFrmSelClass::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);

    const QDate today = platform::Clock::now().date();
    // By default the range starts on the first day of the current month and ends on the last day
    // of the current year.
    Sdate->setDate(QDate(today.year(), today.month(), 1));
    Edate->setDate(QDate(today.year(), 12, 31));
    (m_focused.ClassFlag == classFlag::None ? RB0 : m_focused.ClassFlag == classFlag::Shifts ? RB1 : RB2)->setChecked(true);
    // Each combo entry keeps its id as item data (Schid, Timeid), which the add handlers pass on.
    for (const ShiftRow &s : ReadShifts(m_database()))
        C_bc->addItem(s.Schname, s.Schid);
    for (const PeriodRow &p : ReadPeriods(m_database()))
        B_sd->addItem(p.Timename, p.Timeid);
    showRows();
}

TFrmSelClass::~TFrmSelClass() = default;

void TFrmSelClass::FormShow()
{
    showRows();
}

void TFrmSelClass::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TFrmSelClass::showRows()
{
    // m_shifts and m_candidates keep their rows in grid order, so the delete handlers use a grid
    // row directly as an index into them.
    m_shifts = ReadUserShifts(m_database(), m_focused.Userid);
    cxGrid1DBTableView1->setRowCount(int(m_shifts.size()));
    for (size_t r = 0; r < m_shifts.size(); ++r)
        fillRow(cxGrid1DBTableView1, int(r), {m_shifts[r].Schname, m_shifts[r].BeginDate, m_shifts[r].EndDate});
    m_candidates = ReadAutoClasses(m_database(), m_focused.Userid);
    cxGrid2DBTableView1->setRowCount(int(m_candidates.size()));
    for (size_t r = 0; r < m_candidates.size(); ++r)
        fillRow(cxGrid2DBTableView1, int(r), {m_candidates[r].Timename, m_candidates[r].Intime, m_candidates[r].Outtime});
}

void TFrmSelClass::C_AddClick()
{
    if (C_bc->currentIndex() < 0)
        return;
    // An end date before the start date is rejected before anything is written; equal dates are
    // allowed.
    if (Edate->date() < Sdate->date())
        return showInputError();
    const ScheduleResult r = AddUserShift(m_database(), m_focused.Userid, C_bc->currentData().toInt(), Sdate->date(), Edate->date());
    // A failure is reported, and the lists are read again either way so the grids show what the
    // database holds.
    if (!r.ok())
        showScheduleFailure(r);
    showRows();
}

void TFrmSelClass::C_DelClick()
{
    // With no current row there is nothing to delete; otherwise the row indexes m_shifts as
    // showRows last read it.
    const int row = currentGridRow(cxGrid1DBTableView1);
    if (row < 0)
        return;
    if (const ScheduleResult r = DeleteUserShift(m_database(), m_shifts[size_t(row)]); !r.ok())
        showScheduleFailure(r);
    showRows();
}

void TFrmSelClass::B_AddClick()
{
    if (B_sd->currentIndex() < 0)
        return;
    if (const ScheduleResult r = AddAutoClass(m_database(), m_focused.Userid, B_sd->currentData().toInt()); !r.ok())
        showScheduleFailure(r);
    showRows();
}

void TFrmSelClass::B_DelClick()
{
    const int row = currentGridRow(cxGrid2DBTableView1);
    if (row < 0)
        return;
    // Candidates are deleted by their Lsh, not by their period id.
    if (const ScheduleResult r = DeleteAutoClass(m_database(), m_candidates[size_t(row)].Lsh); !r.ok())
        showScheduleFailure(r);
    showRows();
}

void TFrmSelClass::S_OKClick()
{
    // A second click while a job is posted is ignored.
    if (m_saving)
        return;
    ScheduleCopy copy;
    copy.classFlag = RB0->isChecked() ? classFlag::None : RB1->isChecked() ? classFlag::Shifts : classFlag::Auto;
    copy.focusedUserid = m_focused.Userid;
    // Read again from the database rather than from the grids, so the copy holds what is stored
    // for the focused person.
    copy.shifts = ReadUserShifts(m_database(), m_focused.Userid);
    for (const AutoClassRow &c : ReadAutoClasses(m_database(), m_focused.Userid))
        copy.candidates.push_back(c.Timeid);
    // Created on the first save and reused by later saves from the same dialog.
    if (!m_saveRunner) {
        m_saveRunner = std::make_unique<core::JobRunner>(QStringLiteral("schedule-save"));
        m_saveProgress = std::make_unique<core::JobProgressWindow>(*m_saveRunner);
    }
    auto job = std::make_unique<StaffSchedulesSaveJob>(m_selected, std::move(copy),
                                                       [this](bool completed) { saveEnded(completed); });
    const QString caption = StaffSchedulesSaveTexts::current().title;
    S_OK->setEnabled(false);
    S_Exit->setEnabled(false);
    // Without a data module no connection info is passed. If posting fails, saveEnded(false)
    // restores the buttons at once.
    m_saving = m_saveProgress->post(caption, std::move(job),
                                    core::DM ? std::optional(core::DM->connectionInfo()) : std::nullopt);
    if (!m_saving)
        saveEnded(false);
}

void TFrmSelClass::saveEnded(bool completed)
{
    // S_Exit comes back either way, but S_OK only when the job did not complete. A completed save
    // therefore cannot be posted again during the pause.
    m_saving = false;
    S_Exit->setEnabled(true);
    if (completed)
        closeAfterPause();
    else
        S_OK->setEnabled(true);
}

void TFrmSelClass::reject()
{
    // Esc and S_Exit both end here, so neither does anything while a save runs.
    if (!m_saving)
        TCaptionDialog::reject();
}

void TFrmSelClass::closeAfterPause()
{
    // The result stays readable a moment. The pause is measured on the program's clock, so that a
    // test's clock decides when it is over.
    const QDateTime due = platform::Clock::now().addMSecs(kCloseDelayMs);
    // The timer is parented to the dialog, so it is deleted with it. It is stopped before accept
    // so a later tick cannot accept a second time.
    auto *timer = new QTimer(this);
    timer->setInterval(kPauseCheckMs);
    connect(timer, &QTimer::timeout, this, [this, timer, due] {
        if (platform::Clock::now() < due)
            return;
        timer->stop();
        accept();
    });
    timer->start();
}

} // namespace personnel
