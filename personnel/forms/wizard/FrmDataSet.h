#pragma once

#include "core/settings/ConnectionString.h"
#include "personnel/forms/wizard/FrmGuideMode.h"
#include "personnel/wizard/WizardDatabase.h"

#include <QStringList>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace personnel {

// Step 2: the database, a SQLite file or a database on a PostgreSQL server (an existing one or a
// new one made here). The choice is opened on the wizard's own connection; Next stores it and,
// for a database without data, writes the company into BasePara. A database that already holds
// data ends the wizard, untouched.
class TFrmDataSet : public TFrmGuideMode {
    Q_OBJECT
public:
    explicit TFrmDataSet(QWidget *parent);

    void PrepareStep() override;
    void ApplyStep() override;

    void rb1Click();
    void rb2Click();
    void btn1Click();  // browse for a database file
    void rb3Click();   // choose a listed database
    void rb4Click();   // make a new database
    void cbb1Change();
    void btn3Click();  // create the named database

    const QString &chosenConnectionString() const { return m_chosen; }

private:
    void SetDbKind(bool sqlite);
    void TestSqliteFile();
    void ListServerDatabases();
    // The server of the page (an empty server is this computer); nullopt without a user name.
    std::optional<core::DbConnectionInfo> serverFields() const;
    void useChoice(const QString &connectionString, bool sqlite, bool hasData, const QString &company);
    // A database that did not open: why, said in the chosen language; the fields stay as typed.
    void refuseChoice(const WizardDbChoice &choice);

    QString m_chosen;  // the connection string of the database chosen on this page
    QString m_applied; // the one stored by the last Next
    QStringList m_listed;

    QRadioButton *rb1, *rb2, *rb3, *rb4;
    QWidget *pnl2, *pnl3;
    QLineEdit *edtDB_1, *edtDB_2, *edtDB_5, *edtDB_3, *edtDB_4;
    QPushButton *btn2, *btn3;
    QComboBox *cbb1;
    QLabel *lbl7;
};

} // namespace personnel
