/*
 * Builds the status-switch dialog keyed by rule slot: a slot list, a status list and a start and
 * end time for each weekday, laid out below the caption band. Get reads the chosen slot through
 * readSlot and fills the fields via showSlot. Set gathers the fields with fields() and hands them
 * to writeSlot. An unset callback counts as a failure and is reported through tellSwitchRead or
 * tellSwitchWritten. The constructor leaves the status list empty, so setStatusNames has to fill
 * it before Set can do anything.
 */
#include "terminals/forms/FrmSetStatus.h"

#include "core/forms/NamedWidgets.h"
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
// Top offset that resizeEvent leaves free above m_content for the dialog's caption.
constexpr int kCaptionHeight = 30;
}

TFrmSetStatus::TFrmSetStatus(QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("FrmSetStatus"), QStringLiteral("考勤状态自动切换设置"), QSize(420, 380), true)
{
    m_content = new QWidget(this);
    auto *outer = new QVBoxLayout(m_content);
    auto *grid = new QGridLayout;
    const auto label = [this](const char *name, const char *text) {
        auto *l = core::named<QLabel>(name, m_content);
        l->setText(QString::fromUtf8(text));
        return l;
    };
    C_sn = core::named<QComboBox>("C_sn", m_content);
    // Item index i stands for slot i+1, so S_GetClick and S_SetClick add one; no slot is selected
    // at first.
    for (int slot = 1; slot <= kSwitchSlots; ++slot)
        C_sn->addItem(QString::number(slot));
    C_sn->setCurrentIndex(-1);
    C_sn->setProperty("dataItems", true);
    C_Status = core::named<QComboBox>("C_Status", m_content);
    C_Status->setProperty("dataItems", true); // the status names
    grid->addWidget(label("Label1", "设置序号："), 0, 0);
    grid->addWidget(C_sn, 0, 1, 1, 2);
    grid->addWidget(label("Label2", "考勤状态："), 1, 0);
    grid->addWidget(C_Status, 1, 1, 1, 2);
    const char *days[] = {"星期一起止时间：", "星期二起止时间：", "星期三起止时间：", "星期四起止时间：",
                          "星期五起止时间：", "星期六起止时间：", "星期日起止时间："};
    // Row d+2 holds weekday d, Monday first, and picker n is 2d+k: Tuesday (d=1) uses
    // DateTimePicker3 as start in column 1 and DateTimePicker4 as end in column 2.
    for (int d = 0; d < 7; ++d) {
        auto *dayLabel = new QLabel(QString::fromUtf8(days[d]), m_content);
        dayLabel->setObjectName(QStringLiteral("Label%1").arg(d + 3));
        grid->addWidget(dayLabel, d + 2, 0);
        for (int k = 0; k < 2; ++k) {
            const int n = 2 * d + k;
            DateTimePicker[size_t(n)] = switchTimeEdit(QStringLiteral("DateTimePicker%1").arg(n + 1), m_content);
            grid->addWidget(DateTimePicker[size_t(n)], d + 2, k + 1);
        }
    }
    outer->addLayout(grid);
    const SwitchButtons buttons = addSwitchButtons(outer, m_content);
    S_Get = buttons.get;
    S_Set = buttons.set;
    S_Exit = buttons.exit;
    connect(S_Get, &QPushButton::clicked, this, &TFrmSetStatus::S_GetClick);
    connect(S_Set, &QPushButton::clicked, this, &TFrmSetStatus::S_SetClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmSetStatus::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    // Content fills the dialog below the caption band; at 420x380 it gets 420x350 starting at
    // y=30.
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TFrmSetStatus::setStatusNames(const QStringList &names)
{
    C_Status->clear();
    // Only the first 16 names are offered, so a chosen status index stays within 0-15; with 20
    // names the last four are dropped.
    C_Status->addItems(names.mid(0, 16));
    C_Status->setCurrentIndex(-1);
}

StatusSwitchSlot TFrmSetStatus::fields() const
{
    StatusSwitchSlot s;
    for (int d = 0; d < 7; ++d)
        s.days[size_t(d)] = windowOf(DateTimePicker[2 * size_t(d)], DateTimePicker[2 * size_t(d) + 1]);
    s.status = C_Status->currentIndex();
    return s;
}

void TFrmSetStatus::showSlot(const StatusSwitchSlot &slot)
{
    for (int d = 0; d < 7; ++d)
        setWindow(DateTimePicker[2 * size_t(d)], DateTimePicker[2 * size_t(d) + 1], slot.days[size_t(d)]);
    // A status beyond the loaded names leaves the list blank instead of picking a wrong entry.
    C_Status->setCurrentIndex(slot.status < C_Status->count() ? slot.status : -1);
}

void TFrmSetStatus::S_GetClick()
{
    if (C_sn->currentIndex() < 0)
        return;
    // Get stays disabled for the duration of the readSlot call.
    S_Get->setEnabled(false);
    StatusSwitchSlot slot;
    // An unset readSlot counts as a failed read; on failure the fields keep their previous values.
    const bool ok = readSlot && readSlot(C_sn->currentIndex() + 1, slot);
    if (ok)
        showSlot(slot);
    S_Get->setEnabled(true);
    tellSwitchRead(ok);
}

void TFrmSetStatus::S_SetClick()
{
    // Set also needs a status because fields() copies C_Status's index unchecked, and with nothing
    // selected that index would be -1.
    if (C_sn->currentIndex() < 0 || C_Status->currentIndex() < 0)
        return;
    S_Set->setEnabled(false);
    const bool ok = writeSlot && writeSlot(C_sn->currentIndex() + 1, fields());
    S_Set->setEnabled(true);
    tellSwitchWritten(ok);
}

} // namespace terminals
