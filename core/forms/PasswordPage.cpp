/*
 * Builds a three-field password form and changes the logged-on operator's password through
 * OperatorAdmin. load must run first to supply the database connection and empty the fields. Each
 * click creates a short-lived OperatorAdmin and clears fields according to the outcome it reports.
 */
#include "core/forms/PasswordPage.h"

#include "core/operators/OperatorAdmin.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace core {

TPasswordPage::TPasswordPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PasswordPage"));
    auto *form = new QFormLayout(this);
    // Adds one labelled, masked field at most 220 pixels wide and stores the created widgets
    // through the reference parameters.
    const auto field = [this, form](QLabel *&label, const char *labelName, const char *caption, QLineEdit *&edit, const char *name) {
        label = new QLabel(QString::fromUtf8(caption), this);
        label->setObjectName(QLatin1String(labelName));
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaximumWidth(220);
        form->addRow(label, edit);
    };
    field(Label_OldPass, "Label_OldPass", "旧密码：", OldPass, "OldPass");
    field(Label_NewPass, "Label_NewPass", "新密码：", NewPass, "NewPass");
    field(Label_RePass, "Label_RePass", "确认密码：", RePass, "RePass");
    Button6 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button6->setObjectName(QStringLiteral("Button6"));
    form->addRow(QString(), Button6);
    connect(Button6, &QPushButton::clicked, this, &TPasswordPage::Button6Click);
}

void TPasswordPage::load(QSqlDatabase db)
{
    m_db = db;
    for (QLineEdit *edit : {OldPass, NewPass, RePass})
        edit->clear();
    OldPass->setFocus();
}

void TPasswordPage::Button6Click()
{
    // A new OperatorAdmin per click, with an empty initial password, since only changeOwnPassword
    // is called.
    OperatorAdmin admin(m_db, QString());
    switch (admin.changeOwnPassword(OldPass->text(), NewPass->text(), RePass->text())) {
    // A wrong old password clears only that field, so the new ones stay typed.
    case OperatorAdmin::PasswordChange::OldWrong:
        OldPass->clear();
        OldPass->setFocus();
        break;
    case OperatorAdmin::PasswordChange::NotSame:
    // Mismatched or empty new passwords clear both new fields and leave the old one.
    case OperatorAdmin::PasswordChange::Empty:
        NewPass->clear();
        RePass->clear();
        NewPass->setFocus();
        break;
    case OperatorAdmin::PasswordChange::Done:
        for (QLineEdit *edit : {OldPass, NewPass, RePass})
            edit->clear();
        break;
    case OperatorAdmin::PasswordChange::Failed: break; // said; what was typed stays for another try
    }
}

} // namespace core
