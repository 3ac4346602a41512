/*
 * Builds the frameless dialog base and the skin state it paints with. The skin and caption text
 * colour are globals, set by setDialogSkin and setDialogCaptionTextColor, which SkinDialogCaption
 * reads each time it runs. A dialog therefore picks up a change the next time it is shown or
 * retranslated. TCaptionDialog lays out its 30-pixel caption bar on every resize and filters left
 * presses on the bar's labels to drag or close. On show it translates, skins, calls FormShow and
 * then centres.
 */
#include "core/forms/CaptionDialog.h"

#include "core/forms/TranslateForm.h"
#include "core/language/LanguageTexts.h"
#include "platform/AppPaths.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace core {

namespace {

DialogSkin g_skin = kDefaultDialogSkin;
QColor g_captionTextColor = kDefaultDialogCaptionTextColor;

constexpr int kCaptionHeight = 30;

// The skins' dialog colours (red, green, blue).
QColor skinColor(DialogSkin skin)
{
    // Blue and None fall through to the light blue that is also returned for any other value, so a
    // fresh dialog painted with None and a Blue one share a colour.
    switch (skin) {
    case DialogSkin::Black: return QColor(105, 105, 105);
    case DialogSkin::Silver: return QColor(171, 174, 181);
    case DialogSkin::Blue:
    case DialogSkin::None: break;
    }
    return QColor(165, 194, 234);
}

QString skinPicture(DialogSkin skin)
{
    switch (skin) {
    case DialogSkin::Blue: return QStringLiteral("Images/Blue.png");
    case DialogSkin::Black: return QStringLiteral("Images/Black.png");
    case DialogSkin::Silver: return QStringLiteral("Images/Silver.png");
    case DialogSkin::None: break;
    }
    // None has no picture, and the empty path makes SkinDialogCaption leave the bar's image
    // unchanged.
    return QString();
}

QPixmap closePicture()
{
    // The close cross is drawn in code, so it needs no file: two 2-pixel lines, from (4,4) to
    // (12,12) and from (12,4) to (4,12), on a transparent 16x16 pixmap.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 2));
    painter.drawLine(4, 4, 12, 12);
    painter.drawLine(12, 4, 4, 12);
    return pixmap;
}

// Pictures and the bar's title are not texts of the language file.
void keepUntranslated(QLabel *label)
{
    label->setProperty("Tag", 1);
}

} // namespace

void setDialogSkin(DialogSkin skin)
{
    g_skin = skin;
}

DialogSkin dialogSkin()
{
    return g_skin;
}

void setDialogCaptionTextColor(const QColor &color)
{
    g_captionTextColor = color;
}

void DragForm(QWidget *window)
{
    // Any grab is released first, so no widget keeps the mouse while the window system moves the
    // window.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // window() climbs to the top-level widget. Without a native handle nothing moves.
    if (QWindow *handle = window->window()->windowHandle())
        handle->startSystemMove();
}

void SkinDialogCaption(QWidget *form, QLabel *label, QLabel *image)
{
    label->setText(form->windowTitle());
    label->adjustSize();
    // The label is centred in the bar: on a 400-pixel form a label 80 wide and 16 high lands at
    // (160, 7).
    label->move((form->width() - label->width()) / 2, (kCaptionHeight - label->height()) / 2);
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, g_captionTextColor);
    label->setPalette(labelPalette);

    const QString picture = skinPicture(g_skin);
    if (!picture.isEmpty()) {
        const QString path = platform::appFile(picture);
        // A missing picture file leaves the previous pixmap in place, and the dialog still takes
        // the skin colour below.
        if (QFileInfo(path).isFile())
            image->setPixmap(QPixmap(path));
    }
    QPalette formPalette = form->palette();
    formPalette.setColor(QPalette::Window, skinColor(g_skin));
    form->setPalette(formPalette);
}

TCaptionDialog::TCaptionDialog(QWidget *parent, const QString &name, const QString &caption, QSize clientSize,
                               bool withClosePicture)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(name);
    setWindowTitle(caption);
    setAutoFillBackground(true);
    QPalette p = palette();
    // Until the first show the dialog has the None colour; showEvent repaints it in the current
    // skin.
    p.setColor(QPalette::Window, skinColor(DialogSkin::None));
    setPalette(p);
    QFont f = font();
    f.setFamily(QStringLiteral("Segoe UI"));
    f.setPointSize(9);
    setFont(f);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    I_Caption = new QLabel(Panel1);
    I_Caption->setObjectName(QStringLiteral("I_Caption"));
    I_Caption->setScaledContents(true);
    keepUntranslated(I_Caption);
    L_Caption = new QLabel(caption, Panel1);
    L_Caption->setObjectName(QStringLiteral("L_Caption"));
    keepUntranslated(L_Caption);
    // Both labels cover the caption bar, so a press anywhere on it except the close picture starts
    // a drag in eventFilter.
    for (QLabel *dragHandle : {I_Caption, L_Caption})
        dragHandle->installEventFilter(this);
    if (withClosePicture) {
        I_Caption2 = new QLabel(Panel1);
        I_Caption2->setObjectName(QStringLiteral("I_Caption2"));
        I_Caption2->setPixmap(closePicture());
        I_Caption2->setCursor(Qt::PointingHandCursor);
        I_Caption2->resize(16, 16);
        keepUntranslated(I_Caption2);
        I_Caption2->installEventFilter(this);
    }
    resize(clientSize);

    // With `this` as the context object the connection ends with the dialog. retranslate itself
    // does nothing while the dialog is hidden.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, &TCaptionDialog::retranslate);
}

void TCaptionDialog::translateAndSkin()
{
    TranslateForm(this);
    SkinDialogCaption(this, L_Caption, I_Caption);
}

void TCaptionDialog::showEvent(QShowEvent *event)
{
    // Texts come first so FormShow sees translated captions. Centring comes last, after FormShow
    // may have resized the dialog.
    translateAndSkin();
    FormShow();
    centreOnOwner();
    QDialog::showEvent(event);
}

void TCaptionDialog::retranslate()
{
    // A hidden dialog is brought up to date by showEvent anyway. No centring happens here, so an
    // open dialog keeps its place.
    if (!isVisible())
        return;
    translateAndSkin();
    FormShow();
}

void TCaptionDialog::keyPressEvent(QKeyEvent *event)
{
    // Alt on its own never reaches QDialog; every other key, Escape included, goes on to it.
    if (event->key() == Qt::Key_Alt) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TCaptionDialog::resizeEvent(QResizeEvent *event)
{
    // The bar and its stretched picture always span the current width. The close picture sits 8
    // pixels from the right edge, centred in height: at width 400 it lands at (376, 7).
    Panel1->setGeometry(0, 0, width(), kCaptionHeight);
    I_Caption->setGeometry(Panel1->rect());
    if (I_Caption2)
        I_Caption2->move(width() - 16 - 8, (kCaptionHeight - 16) / 2);
    // Only x is centred again; y stays where SkinDialogCaption put it.
    L_Caption->move((width() - L_Caption->width()) / 2, L_Caption->y());
    QDialog::resizeEvent(event);
}

void TCaptionDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Window).darker(160));
    // The border is drawn after QDialog paints, in a darker shade of the window colour, so the
    // frameless dialog still shows its edge.
    painter.drawRect(rect().adjusted(0, 0, -1, -1)); // the one-pixel edges
}

bool TCaptionDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == I_Caption2) {
            I_Caption2Click();
            // Returning true consumes the press, so the label sees nothing more of it.
            return true;
        }
        if (watched == I_Caption || watched == L_Caption) {
            DragForm(this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCaptionDialog::I_Caption2Click()
{
    reject();
}

void TCaptionDialog::centreOnOwner()
{
    QRect area;
    // The owner is the parent's top-level window and counts only while it is visible; otherwise
    // the primary screen's free area is used.
    if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (!area.isValid())
        return;
    QPoint topLeft = area.center() - QPoint(width() / 2, height() / 2);
    // An owner near the screen's edge does not push the dialog off it.
    const QScreen *screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        // The dialog is clamped into the free area of the screen under the area's centre. With
        // room x 0..1919 and width 500, a topLeft x of 1600 becomes 1420 and a negative one
        // becomes 0.
        topLeft.setX(std::max(room.left(), std::min(topLeft.x(), room.right() + 1 - width())));
        topLeft.setY(std::max(room.top(), std::min(topLeft.y(), room.bottom() + 1 - height())));
    }
    move(topLeft);
}

} // namespace core
