#pragma once

#include "core/forms/CaptionDialog.h"
#include "personnel/rights/OperatorScope.h"

#include <QSqlDatabase>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace personnel {

// Copies one person's access group, verification mode and terminal rights onto the selected
// people (TFrmCopyPower). The source must be a person of the operator's departments; only rights
// on the operator's terminals are copied. No terminal is touched.
class TFrmCopyPower : public core::TCaptionDialog {
    Q_OBJECT
public:
    TFrmCopyPower(QWidget *parent, QSqlDatabase db, OperatorScope scope, QStringList userids);

    // Shows the source's rights, read only (SpeedButton1).
    std::function<void(const QString &source)> showRights;
    // After a copy: the personnel grid read again.
    std::function<void()> copied;

    QLabel *Label1;
    QLineEdit *E_UID;
    QToolButton *SpeedButton1;
    QProgressBar *PB_;
    QPushButton *S_OK, *S_Exit;

public slots:
    void S_OKClick();
    void SpeedButton1Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The source when usable; else the refusal is shown.
    bool sourceUsable(const QString &source);

    QSqlDatabase m_db;
    OperatorScope m_scope;
    QStringList m_userids;
    QWidget *m_content;
};

} // namespace personnel
