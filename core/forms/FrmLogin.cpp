/*
 * Builds the login dialog: a picture covering the whole window, the name and password fields, and
 * two flat buttons whose captions are child labels. S_OKClick passes the typed name and password
 * to m_check. The outcome then decides where focus goes, or whether the dialog is accepted or
 * rejected. FormShow does its work only on the first show, guarded by m_shown. RunLoginDialog runs
 * the dialog modally and reports a logon only when the dialog was accepted and MainState.LoggedOn
 * is also set.
 */
#include "core/forms/FrmLogin.h"

#include "core/forms/StretchedImage.h"
#include "core/settings/BaseSet.h"
#include "core/startup/AppState.h"
#include "platform/AppPaths.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace core {

namespace {

// A left press above row 270 starts a window drag. For example, a press at y 100 drags the window,
// and a press at y 300 goes to the base class. The fields and buttons are child widgets, so
// presses on them never reach mousePressEvent.
constexpr int kDragRows = 270; // the background drags the window above this row

// A flat button without a text of its own.
class SpeedButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // Paints only the push-button bevel, drawn sunken while the button is held down. The visible
    // caption comes from the child label that captionedButton adds.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        option.initFrom(this);
        if (isDown())
            option.state |= QStyle::State_Sunken;
        painter.drawControl(QStyle::CE_PushButtonBevel, option);
    }
};

// A button with its caption as a label of its own over it (the label's text is translated by
// the label's name); a click on the label is a click on the button.
QAbstractButton *captionedButton(QWidget *parent, const char *name, QLabel *&label, const char *labelName, const char *caption, QRect geometry)
{
    auto *button = new SpeedButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    // The label is parented to the button and sized to the button's rectangle once. A later resize
    // of the button does not resize the label.
    label = new QLabel(QString::fromUtf8(caption), button);
    label->setObjectName(QLatin1String(labelName));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(button->rect());
    // Mouse presses pass through the label to the button underneath. This is how a click on the
    // caption becomes a click on the button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

} // namespace

TFrmLogin::TFrmLogin(QSqlDatabase db, const QString &lockedName, QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("FrmLogin"), QStringLiteral("系统登录..."), QSize(493, 370), false),
      m_check(db, lockedName)
{
    // The base dialog's Panel1 is hidden so that Image1 at 493x370 covers the whole client area.
    Panel1->hide(); // the picture is the whole window
    Image1 = new TStretchedImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 493, 370);
    Image1->loadFromFile(platform::appFile(QStringLiteral("Images/Login.png")));
    // Presses on the picture reach the dialog itself, so mousePressEvent can drag the window by
    // its background.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label1 = new QLabel(QStringLiteral("用户名称："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(110, 172, 90, 24);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    U_Name = new QLineEdit(this);
    U_Name->setObjectName(QStringLiteral("U_Name"));
    U_Name->setGeometry(205, 172, 170, 24);
    U_Name->setMaxLength(20);
    Label2 = new QLabel(QStringLiteral("密码："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(110, 212, 90, 24);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    U_Pass = new QLineEdit(this);
    U_Pass->setObjectName(QStringLiteral("U_Pass"));
    U_Pass->setGeometry(205, 212, 170, 24);
    U_Pass->setEchoMode(QLineEdit::Password);

    S_OK = captionedButton(this, "S_OK", Label3, "Label3", "登录", QRect(205, 290, 80, 28));
    S_Close = captionedButton(this, "S_Close", Label4, "Label4", "取消", QRect(295, 290, 80, 28));
    connect(S_OK, &QAbstractButton::clicked, this, &TFrmLogin::S_OKClick);
    connect(S_Close, &QAbstractButton::clicked, this, &TFrmLogin::S_CloseClick);
    // Enter in the name field moves focus to the password field. Enter in the password field
    // submits the form.
    connect(U_Name, &QLineEdit::returnPressed, this, [this] { U_Pass->setFocus(); });
    connect(U_Pass, &QLineEdit::returnPressed, this, &TFrmLogin::S_OKClick);

    // For a lock screen, the name is fixed and the field is disabled, so only that operator can
    // log on again.
    if (!lockedName.isEmpty()) {
        U_Name->setText(lockedName);
        U_Name->setEnabled(false);
    }
}

void TFrmLogin::FormShow()
{
    if (m_shown)
        return; // a change of language keeps what was typed
    m_shown = true;
    // The last logon user is filled in only at a plain start-up. Focus then goes to the password
    // field whenever a name is already present.
    if (m_check.lockedName().isEmpty() && !MainState.ReloginMode)
        U_Name->setText(BaseSet.LogonUser);
    (U_Name->text().isEmpty() ? U_Name : U_Pass)->setFocus();
}

void TFrmLogin::S_OKClick()
{
    const LoginOutcome outcome = m_check.attempt(U_Name->text(), U_Pass->text());
    // The password is cleared after every outcome, including a wrong password, so each retry has
    // to be typed again.
    U_Pass->clear(); // the typed password is not kept
    switch (outcome) {
    case LoginOutcome::EmptyName:
    case LoginOutcome::UnknownName:
        U_Name->setFocus();
        break;
    case LoginOutcome::WrongPassword:
        U_Pass->setFocus();
        break;
    case LoginOutcome::Ended:
        reject();
        break;
    case LoginOutcome::LoggedOn:
        accept();
        break;
    }
}

void TFrmLogin::S_CloseClick()
{
    reject();
}

void TFrmLogin::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept(); // the fields act on Enter themselves; no default button
        return;
    case Qt::Key_Escape:
        S_CloseClick();
        event->accept();
        return;
    default:
        TCaptionDialog::keyPressEvent(event);
    }
}

void TFrmLogin::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->position().y() < kDragRows && event->position().x() < width()) {
        DragForm(this);
        return;
    }
    TCaptionDialog::mousePressEvent(event);
}

bool RunLoginDialog(QSqlDatabase db, const QString &lockedName, QWidget *parent)
{
    TFrmLogin login(db, lockedName, parent);
    // Accepted alone is not enough; the global LoggedOn flag must also be set.
    return login.exec() == QDialog::Accepted && MainState.LoggedOn;
}

} // namespace core
