/*
 * Builds the information box: an icon, the message label and an OK button on a caption dialog.
 * setMessage fills in the caption, the text and the picture. FormShow fits the label to its text,
 * then lets layoutMessageBox give the window's size and the button's place. Enter, Return and
 * Escape close the box just as the button does.
 */
#include "core/forms/FrmInfo.h"

#include "core/forms/MessageBoxLayout.h"
#include "platform/AppPaths.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace core {

TFrmInfo::TFrmInfo(QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("FrmInfo"), QStringLiteral("Information"), kMessageBoxSize, true)
{
    setProperty("Tag", 1); // the caption is the caller's
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(20, 44, 32, 32);
    Image1->setProperty("Tag", 1);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setProperty("Tag", 1); // the message is the caller's text
    Label1->move(64, 48);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TFrmInfo::Button1Click);
    FormShow();
}

void TFrmInfo::setMessage(const QString &caption, const QString &message, int icon)
{
    setWindowTitle(caption);
    Label1->setText(message);
    // The icon number picks the picture file: icon 2 gives Images/Alert_2.png. When no such file
    // exists, the previous picture is cleared rather than left showing.
    const QString picture = platform::appFile(QStringLiteral("Images/Alert_%1.png").arg(icon));
    if (QFileInfo(picture).isFile())
        Image1->setPixmap(QPixmap(picture));
    else
        Image1->clear();
}

void TFrmInfo::FormShow()
{
    fitMessageLabel(Label1, this);
    const MessageBoxLayout layout = layoutMessageBox(Label1->size(), false);
    resize(layout.size);
    Button1->setGeometry(layout.okLeft, layout.buttonTop, kMessageButtonSize.width(), kMessageButtonSize.height());
}

void TFrmInfo::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    default:
        // Other keys go to the caption dialog's own handling.
        TCaptionDialog::keyPressEvent(event);
    }
}

void TFrmInfo::Button1Click()
{
    accept();
}

} // namespace core
