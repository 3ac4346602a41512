/*
 * Builds the frameless about dialog in code at a fixed 580 by 320. A picture fills it, two white
 * labels sit on the picture, and a Close button closes it. At each show the texts pass through
 * TranslateForm, the version from GetCurrentVersion is appended, and the notice's fixed year
 * becomes the clock's current year. The dialog is then centred on its owner's window. A key press,
 * a mouse release on the picture or the Close button each accept it.
 */
#include "core/forms/FrmAbout.h"

#include "core/forms/StretchedImage.h"
#include "core/forms/TranslateForm.h"
#include "core/update/UpdateCheck.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace core {

QString withCurrentYear(const QString &notice)
{
    // Works on a copy, so the caller's string is unchanged, and replaces every occurrence. A
    // notice without that year comes back as it was.
    return QString(notice).replace(QLatin1String("2012"), QString::number(platform::Clock::now().date().year()));
}

TFrmAbout::TFrmAbout(QWidget *owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setFixedSize(580, 320);
    Image1 = new TStretchedImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->loadFromFile(platform::appFile(QStringLiteral("Images/About.png")));
    Image1->installEventFilter(this);
    const QString style = QStringLiteral("color: white; background: transparent;");
    Label2 = new QLabel(QStringLiteral("Palvenora Roririzu 考勤门禁管理软件"), Image1);
    Label2->setWordWrap(true);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(style);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setGeometry(40, 150, 500, 110);
    Label1 = new QLabel(QStringLiteral("版权所有 © 2012 Palvenora Roririzu"), Image1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(style);
    Label1->setGeometry(40, 280, 430, 22);
    // The window has no frame: a button of its own closes it.
    S_Close = new QPushButton(QStringLiteral("关闭"), this);
    S_Close->setObjectName(QStringLiteral("S_Close"));
    S_Close->setGeometry(484, 278, 80, 26);
    connect(S_Close, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmAbout::showEvent(QShowEvent *event)
{
    FormShow();
    // Centred on the owner's whole window, frame included, and only when that window is visible;
    // otherwise the window system's placement is kept.
    if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible())
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}

void TFrmAbout::FormShow()
{
    TranslateForm(this);
    // The version follows two line breaks after the label's text, which is read after
    // TranslateForm has run.
    Label2->setText(Label2->text() + QStringLiteral("\n\n") + GetCurrentVersion());
    Label1->setText(withCurrentYear(Label1->text()));
}

// Every key closes the dialog, and the event is not passed to the base class.
void TFrmAbout::keyPressEvent(QKeyEvent *)
{
    accept();
}

bool TFrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        accept();
        // Returning true consumes the release, so the picture never handles a click after the
        // dialog has accepted.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace core
