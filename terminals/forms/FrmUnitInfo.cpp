/*
 * Builds a read-only dialog of eight terminal values: six counts, the firmware version and the
 * serial number. S_GetClick empties every field, calls read and fills only the parts that UnitInfo
 * marks as read, reporting through onOnline. FormShow runs S_GetClick on its first call only.
 */
#include "terminals/forms/FrmUnitInfo.h"

#include "core/dialogs/OperatorUi.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace terminals {

namespace {
constexpr int kCaptionHeight = 30;
}

TFrmUnitInfo::TFrmUnitInfo(QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("FrmUnitInfo"), QStringLiteral("终端信息"), QSize(320, 340), true)
{
    m_content = new QWidget(this);
    auto *outer = new QVBoxLayout(m_content);
    auto *form = new QFormLayout;
    // Edit1-6 hold the counts in the order of the counts array in S_GetClick, Edit7 the firmware
    // version and Edit8 the serial number.
    const char *labels[] = {"员工数：", "指纹数：", "密码数：", "卡数：", "新记录数：", "总记录数：", "固件版本：", "设备序列号："};
    for (int i = 0; i < 8; ++i) {
        auto *label = new QLabel(QString::fromUtf8(labels[i]), m_content);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        auto *edit = new QLineEdit(m_content);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setReadOnly(true);
        Edit[size_t(i)] = edit;
        form->addRow(label, edit);
    }
    outer->addLayout(form);
    auto *buttons = new QHBoxLayout;
    S_Get = new QPushButton(QStringLiteral("获取(&O)"), m_content);
    S_Get->setObjectName(QStringLiteral("S_Get"));
    S_Exit = new QPushButton(QStringLiteral("取消(&C)"), m_content);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));
    buttons->addStretch();
    buttons->addWidget(S_Get);
    buttons->addWidget(S_Exit);
    outer->addLayout(buttons);
    connect(S_Get, &QPushButton::clicked, this, &TFrmUnitInfo::S_GetClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmUnitInfo::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TFrmUnitInfo::FormShow()
{
    if (m_shown)
        return; // a change of language does not read again
    m_shown = true;
    S_GetClick();
}

void TFrmUnitInfo::S_GetClick()
{
    // Clearing first means a partial or missing answer leaves no old values behind.
    for (QLineEdit *e : Edit)
        e->clear();
    // With no read callback the fields stay empty and no message shows.
    if (!read)
        return;
    const UnitInfo info = read();
    if (info.countsRead) {
        const TCountInfo &c = info.counts;
        const int counts[] = {c.UserCount, c.FingerCount, c.PwdCount, c.CardCount, c.NewRecordCount, c.RecordCount};
        // For a face terminal only Edit1, Edit2 and Edit6 (users, fingerprints, total records) get
        // numbers; the other three count fields are emptied.
        for (int i = 0; i < 6; ++i) {
            // A face terminal has no password, card or new-record counts.
            const bool shown = !info.face || i == 0 || i == 1 || i == 5;
            Edit[size_t(i)]->setText(shown ? QString::number(counts[i]) : QString());
        }
        if (onOnline)
            onOnline(true);
    }
    if (info.firmwareRead)
        Edit[6]->setText(info.counts.FirmwareVer);
    if (info.serialRead)
        Edit[7]->setText(info.counts.SerialNo);
    // This runs after any onOnline(true) from the counts, so an answer with counts that is still
    // not complete() reports true and then false.
    if (!info.complete()) {
        core::ShowInfoBox(core::MsgCaption1, core::GetLangText("Message", "Msg139", "获取终端信息失败！"), 2);
        if (onOnline)
            onOnline(false);
    }
}

} // namespace terminals
