#pragma once

#include <QSqlDatabase>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {

// The own-password page (settings page 11, TabSheet17): the logged-on operator changes the own
// password. The fields are emptied when the page opens and after a change.
class TPasswordPage : public QWidget {
    Q_OBJECT
public:
    explicit TPasswordPage(QWidget *parent = nullptr);

    void load(QSqlDatabase db);

    QLabel *Label_OldPass, *Label_NewPass, *Label_RePass;
    QLineEdit *OldPass, *NewPass, *RePass;
    QPushButton *Button6;

public slots:
    void Button6Click();

private:
    QSqlDatabase m_db;
};

} // namespace core
