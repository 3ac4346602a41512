/*
 * Dialog that reads one machine number, checks it and passes it to the caller's callbacks.
 * btn2Click checks in this order: empty field, number range, isTaken, then write; only a
 * successful write reaches onWritten and closes the dialog.
 */
#include "terminals/forms/FrmChSid.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/SectionTexts.h"
#include "terminals/registry/MachineNumbers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace terminals {

namespace {
constexpr int kCaptionHeight = 30;
}

TfrmChSid::TfrmChSid(QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("frmChSid"), QStringLiteral("机器号"), QSize(280, 130), true)
{
    m_content = new QWidget(this);
    auto *outer = new QVBoxLayout(m_content);
    auto *form = new QFormLayout;
    auto *lbl1 = core::named<QLabel>("lbl1", m_content);
    lbl1->setText(QStringLiteral("机器号："));
    edt1 = core::digitsEdit("edt1", m_content, 10); // 0..4,294,967,295
    form->addRow(lbl1, edt1);
    outer->addLayout(form);
    auto *buttons = new QHBoxLayout;
    btn2 = core::named<QPushButton>("btn2", m_content);
    btn2->setText(QStringLiteral("确定"));
    btn1 = core::named<QPushButton>("btn1", m_content);
    btn1->setText(QStringLiteral("取消"));
    buttons->addStretch();
    buttons->addWidget(btn2);
    buttons->addWidget(btn1);
    outer->addLayout(buttons);
    connect(btn2, &QPushButton::clicked, this, &TfrmChSid::btn2Click);
    connect(btn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChSid::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    // Puts the hand-placed content back below the 30-pixel caption band on every resize.
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TfrmChSid::btn2Click()
{
    if (edt1->text().isEmpty())
        return;
    // A nullopt from ParseMachineNumber gets the range message; the empty field was already
    // handled above.
    const std::optional<quint32> number = ParseMachineNumber(edt1->text());
    if (!number) {
        core::ShowInfoBox(core::MsgCaption1, core::messageText("MachineNumberRange", "机器编号必须在 0 到 4294967295 之间！"), 1);
        return;
    }
    // With no isTaken callback this check is skipped; a taken number stops here, so nothing is
    // sent.
    if (isTaken && isTaken(*number)) {
        core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg86", "机器编号或机器序号已经存在！"), 1);
        return;
    }
    // A missing write callback counts as a failed write.
    if (write && write(*number)) {
        if (onWritten)
            onWritten(*number);
        accept();
        return;
    }
    // After the message onWriteFailed runs and the dialog stays open, so the operator can try
    // again.
    core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg256", "设置参数失败！"), 2);
    if (onWriteFailed)
        onWriteFailed();
}

} // namespace terminals
