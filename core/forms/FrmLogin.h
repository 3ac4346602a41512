#pragma once

#include "core/forms/CaptionDialog.h"
#include "core/operators/Login.h"

class QLabel;
class QLineEdit;
class QAbstractButton;

namespace core {

class TStretchedImage;

// The login window: at start-up, on a lock (the operator's name fixed) and on a re-login (anybody).
// exec() gives Accepted when an operator logged on; closing it any other way (Cancel, Escape,
// three wrong passwords) leaves LoggedOn clear and the caller ends the program.
class TFrmLogin : public TCaptionDialog {
    Q_OBJECT
public:
    // lockedName: the lock screen's operator; empty for the start-up and a re-login.
    TFrmLogin(QSqlDatabase db, const QString &lockedName = QString(), QWidget *parent = nullptr);

    TStretchedImage *Image1;
    QLineEdit *U_Name, *U_Pass;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QAbstractButton *S_OK, *S_Close; // speed buttons under the labels Label3 and Label4

public slots:
    void S_OKClick();
    void S_CloseClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TLoginCheck m_check;
    bool m_shown = false;
};

// The hook of the start-up and the lock commands: shows the login window modally; true when an
// operator logged on.
bool RunLoginDialog(QSqlDatabase db, const QString &lockedName = QString(), QWidget *parent = nullptr);

} // namespace core
