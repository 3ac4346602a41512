/*
 * Shows a frameless, always-on-top splash window of a fixed 480 by 300, centred on the primary
 * screen's available area. The start picture fills it, with a notice line at the bottom left and a
 * progress line at the bottom right. setProgress stores the percentage and shows it as dots
 * followed by the number. The notice's year is updated to the current year each time the window is
 * shown.
 */
#include "core/forms/FrmFlash.h"

#include "core/forms/FrmAbout.h"
#include "core/forms/StretchedImage.h"
#include "platform/AppPaths.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace core {

TFrmFlash::TFrmFlash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmFlash"));
    setProperty("Tag", 1);
    setFixedSize(480, 300);
    Image1 = new TStretchedImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->loadFromFile(platform::appFile(QStringLiteral("Images/Start.png")));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setProperty("Tag", 1);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setGeometry(width() - 140, height() - 34, 120, 20);
    Label2->setStyleSheet(QStringLiteral("color: white; font-size: 14pt; background: transparent;"));
    Label1 = new QLabel(QStringLiteral("版权所有 © 2012 Palvenora Roririzu"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, height() - 34, width() - 180, 20);
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Without a primary screen the window keeps its default position.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmFlash::showEvent(QShowEvent *event)
{
    Label1->setText(withCurrentYear(Label1->text()));
    QWidget::showEvent(event);
}

void TFrmFlash::setPicture(const QString &file)
{
    Image1->loadFromFile(file);
}

void TFrmFlash::setProgress(int percent)
{
    m_percent = percent;
    // Three dots, the third dot standing for the last step.
    const int dots = percent >= 100 ? 3 : percent >= 60 ? 3 : percent >= 40 ? 2 : 1;
    Label2->setText(QString(dots, QChar(0x25CF)) + QStringLiteral("  ") + QString::number(percent) + QLatin1Char('%'));
    // repaint draws at once, without waiting for the event loop as update would.
    repaint();
}

} // namespace core
