/*
 * Dialog that takes the add and delete management card numbers and passes them to the caller's
 * write callback. The numbers are validated through ManagementCardsRequest before any write, and
 * the result goes to onOnline before the dialog closes or shows the failure.
 */
#include "terminals/forms/FrmChCard.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/SectionTexts.h"
#include "terminals/protocol/UtilityCodec.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace terminals {

namespace {
// Height of the top band kept for the caption; the content widget is placed below it.
constexpr int kCaptionHeight = 30;
}

TfrmChCard::TfrmChCard(QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("frmChCard"), QStringLiteral("设置管理卡"), QSize(300, 160), true)
{
    m_content = new QWidget(this);
    auto *outer = new QVBoxLayout(m_content);
    auto *form = new QFormLayout;
    auto *lbl1 = core::named<QLabel>("lbl1", m_content);
    lbl1->setText(QStringLiteral("添加卡号"));
    auto *lbl2 = core::named<QLabel>("lbl2", m_content);
    lbl2->setText(QStringLiteral("删除卡号"));
    edt1 = core::digitsEdit("edt1", m_content, 10);
    edt2 = core::digitsEdit("edt2", m_content, 10);
    form->addRow(lbl1, edt1);
    form->addRow(lbl2, edt2);
    outer->addLayout(form);
    auto *buttons = new QHBoxLayout;
    btn2 = core::named<QPushButton>("btn2", m_content);
    btn2->setText(QStringLiteral("确定"));
    btn3 = core::named<QPushButton>("btn3", m_content);
    btn3->setText(QStringLiteral("取消"));
    buttons->addStretch();
    buttons->addWidget(btn2);
    buttons->addWidget(btn3);
    outer->addLayout(buttons);
    connect(btn2, &QPushButton::clicked, this, &TfrmChCard::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChCard::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    // The content is placed by hand, not by a layout of the dialog itself, so every resize must
    // put it back below the caption band.
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TfrmChCard::btn2Click()
{
    const QString add = edt1->text();
    const QString del = edt2->text();
    // Two empty fields do nothing: no message, and the dialog stays open.
    if (add.isEmpty() && del.isEmpty())
        return;
    // Numbers the card request cannot be built from are refused with the range message before
    // anything is written.
    if (!ManagementCardsRequest(add, del)) {
        core::ShowInfoBox(core::MsgCaption1, core::messageText("CardNumberRange", "卡号必须在 0 到 4294967295 之间！"), 1);
        return;
    }
    // A dialog with no write callback counts as a failed write.
    const bool ok = write && write(add, del);
    // onOnline hears the result on success and failure alike, before the dialog closes or the
    // failure message shows.
    if (onOnline)
        onOnline(ok);
    if (ok) {
        accept();
        return;
    }
    core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg256", "设置参数失败！"), 2);
}

} // namespace terminals
