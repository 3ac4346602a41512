/*
 * Shows a confirmation box whose caption, message and optional check box come from the caller
 * through setRequest. FormShow sizes the message label and places the buttons from the shared
 * message-box layout, growing the box when the check box needs room. done records the check box on
 * every way out, and only OK sets the answer's ok flag, so the caller reads answer() once the box
 * has closed.
 */
#include "core/forms/FrmSure.h"

#include "core/forms/MessageBoxLayout.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace core {

TFrmSure::TFrmSure(QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("FrmSure"), QStringLiteral("请确认..."), kMessageBoxSize, true)
{
    setProperty("Tag", 1); // the caption is the caller's
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(64, 40);
    Label1->setProperty("Tag", 1); // the message is the caller's text, never a text of the form
    CheckBox1 = new QCheckBox(QStringLiteral("同时从机器上删除人员信息"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setVisible(false);
    CheckBox1->adjustSize();
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &TFrmSure::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFrmSure::Button2Click);
    // This first layout gives the box a size before any request arrives.
    FormShow();
}

void TFrmSure::setRequest(const SureRequest &request)
{
    setWindowTitle(request.caption);
    Label1->setText(request.message);
    CheckBox1->setVisible(request.showCheckBox);
    CheckBox1->setChecked(request.checkedAtStart);
    // The caption is only stored here; FormShow applies it, so it replaces whatever text the form
    // set before.
    m_checkCaption = request.checkCaption;
}

void TFrmSure::FormShow()
{
    if (!m_checkCaption.isEmpty()) {
        CheckBox1->setText(m_checkCaption); // after translation, so the caller's caption wins
        CheckBox1->adjustSize();
    }
    fitMessageLabel(Label1, this);
    MessageBoxLayout layout = layoutMessageBox(Label1->size(), true);
    if (CheckBox1->isVisibleTo(this)) {
        // Room for the check box between the message and the buttons.
        const int needed = Label1->y() + Label1->height() + 4 + CheckBox1->height() + 6;
        if (needed > layout.buttonTop) {
            layout.size.rheight() += needed - layout.buttonTop;
            layout.buttonTop = needed;
        }
    }
    resize(layout.size);
    const QSize button = kMessageButtonSize;
    Button1->setGeometry(layout.okLeft, layout.buttonTop, button.width(), button.height());
    Button2->setGeometry(layout.cancelLeft, layout.buttonTop, button.width(), button.height());
    // The check box sits 6 pixels above the buttons, the same gap that was reserved above.
    CheckBox1->move(20, layout.buttonTop - CheckBox1->height() - 6);
}

void TFrmSure::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter means OK even when Cancel has the focus.
        Button1Click();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        TCaptionDialog::keyPressEvent(event);
    }
}

void TFrmSure::Button1Click()
{
    // Only this path sets ok; Cancel, Escape and the close box leave it untouched.
    m_answer.ok = true;
    accept();
}

void TFrmSure::Button2Click()
{
    reject();
}

void TFrmSure::done(int result)
{
    // Both accept and reject end up here, so checkedAtClose is set however the box is left.
    m_answer.checkedAtClose = CheckBox1->isChecked();
    TCaptionDialog::done(result);
}

} // namespace core
