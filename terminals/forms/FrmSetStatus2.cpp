/*
 * Builds the per-weekday status-switch dialog: a weekday list and eight time windows, each with
 * its own status list. Get passes the weekday index to readWeekday and shows the result through
 * showWeekday. Set collects the windows with fields() and passes them to writeWeekday. FormShow
 * refills the weekday names from the language file while keeping the selection, and setStatusNames
 * fills every status list. Missing callbacks count as failures and are reported through
 * tellSwitchRead or tellSwitchWritten.
 */
#include "terminals/forms/FrmSetStatus2.h"

#include "core/forms/NamedWidgets.h"
#include "core/language/LangItems.h"
#include "core/language/LanguageTexts.h"
#include "terminals/forms/StatusSwitchWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace terminals {

namespace {
constexpr int kCaptionHeight = 30;
// Number of names offered in each window's status list, so a chosen status runs 0-7.
constexpr int kWeekdayStatuses = 8;
}

TFrmSetStatus2::TFrmSetStatus2(QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("FrmSetStatus2"), QStringLiteral("考勤状态自动切换设置"), QSize(460, 420), true)
{
    m_content = new QWidget(this);
    auto *outer = new QVBoxLayout(m_content);
    auto *grid = new QGridLayout;
    C_sn = core::named<QComboBox>("C_sn", m_content);
    C_sn->setProperty("dataItems", true); // filled from the language file in FormShow
    auto *weekdayLabel = core::named<QLabel>("Label1", m_content);
    weekdayLabel->setText(QStringLiteral("星期："));
    grid->addWidget(weekdayLabel, 0, 0);
    grid->addWidget(C_sn, 0, 1, 1, 3);
    // Window w sits on row w+1, with its label in column 0, start and end pickers in columns 1 and
    // 2, and its status list in column 3; the third window (w=2) uses DateTimePicker5 and
    // DateTimePicker6.
    for (int w = 0; w < 8; ++w) {
        auto *windowLabel = new QLabel(QStringLiteral("起止时间%1：").arg(w + 1), m_content);
        windowLabel->setObjectName(QStringLiteral("Label%1").arg(w + 2));
        grid->addWidget(windowLabel, w + 1, 0);
        for (int k = 0; k < 2; ++k) {
            const int n = 2 * w + k;
            DateTimePicker[size_t(n)] = switchTimeEdit(QStringLiteral("DateTimePicker%1").arg(n + 1), m_content);
            grid->addWidget(DateTimePicker[size_t(n)], w + 1, k + 1);
        }
        C_Status[size_t(w)] = new QComboBox(m_content);
        C_Status[size_t(w)]->setObjectName(QStringLiteral("C_Status%1").arg(w + 1));
        C_Status[size_t(w)]->setProperty("dataItems", true); // the status names
        grid->addWidget(C_Status[size_t(w)], w + 1, 3);
    }
    outer->addLayout(grid);
    const SwitchButtons buttons = addSwitchButtons(outer, m_content);
    S_Get = buttons.get;
    S_Set = buttons.set;
    S_Exit = buttons.exit;
    connect(S_Get, &QPushButton::clicked, this, &TFrmSetStatus2::S_GetClick);
    connect(S_Set, &QPushButton::clicked, this, &TFrmSetStatus2::S_SetClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // FormShow fills the weekday list here; clearing the index afterwards leaves no weekday
    // chosen, so Get and Set do nothing until one is picked.
    FormShow();
    C_sn->setCurrentIndex(-1);
}

void TFrmSetStatus2::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TFrmSetStatus2::FormShow()
{
    // The selection is kept across the refill, so a change of language does not lose the chosen
    // weekday.
    const int kept = C_sn->currentIndex();
    const QStringList days = core::GetLangItems(
        QStringLiteral("FrmSetStatus2"), QStringLiteral("C_sn.Items.Text"),
        {QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
         QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六")});
    // C_sn's signals stay blocked while it is cleared and refilled, so the index changes along the
    // way reach no listener.
    QSignalBlocker block(C_sn);
    C_sn->clear();
    // At most seven names are used, even if the language file lists more; the default list starts
    // with Sunday at index 0.
    C_sn->addItems(days.mid(0, 7));
    C_sn->setCurrentIndex(kept);
}

void TFrmSetStatus2::setStatusNames(const QStringList &names)
{
    for (QComboBox *box : C_Status) {
        box->clear();
        // Each list gets the first eight names and starts with nothing selected.
        box->addItems(names.mid(0, kWeekdayStatuses));
        box->setCurrentIndex(-1);
    }
}

WeekdaySwitch TFrmSetStatus2::fields() const
{
    WeekdaySwitch w;
    for (int n = 0; n < 8; ++n) {
        w[size_t(n)].times = windowOf(DateTimePicker[2 * size_t(n)], DateTimePicker[2 * size_t(n) + 1]);
        // A window with no status chosen keeps an empty status in the result.
        const int status = C_Status[size_t(n)]->currentIndex();
        if (status >= 0)
            w[size_t(n)].status = status;
    }
    return w;
}

void TFrmSetStatus2::showWeekday(const WeekdaySwitch &w)
{
    for (int n = 0; n < 8; ++n) {
        setWindow(DateTimePicker[2 * size_t(n)], DateTimePicker[2 * size_t(n) + 1], w[size_t(n)].times);
        const std::optional<int> status = w[size_t(n)].status;
        // No status, or one past the loaded names, leaves the list blank.
        C_Status[size_t(n)]->setCurrentIndex(status && *status < C_Status[size_t(n)]->count() ? *status : -1);
    }
}

void TFrmSetStatus2::S_GetClick()
{
    if (C_sn->currentIndex() < 0)
        return;
    S_Get->setEnabled(false);
    WeekdaySwitch w;
    // The weekday index goes to readWeekday as is, 0-based, with no +1 as in the slot dialog; with
    // the default names, 0 is Sunday.
    const bool ok = readWeekday && readWeekday(C_sn->currentIndex(), w);
    if (ok)
        showWeekday(w);
    S_Get->setEnabled(true);
    tellSwitchRead(ok);
}

void TFrmSetStatus2::S_SetClick()
{
    // Only a weekday is required here; windows without a status are still written.
    if (C_sn->currentIndex() < 0)
        return;
    S_Set->setEnabled(false);
    const bool ok = writeWeekday && writeWeekday(C_sn->currentIndex(), fields());
    S_Set->setEnabled(true);
    tellSwitchWritten(ok);
}

} // namespace terminals
