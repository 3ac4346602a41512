#pragma once

#include "core/database/DatabaseSettings.h"

#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace platform {
class IniFile;
}

namespace core {

// The database page (settings page 10, TabSheet16): a SQLite file or a PostgreSQL server, shown
// from the connection string in use (the password masked) and applied with Button5. Reachable
// also when the program started without a database, so that a missing or damaged one can be
// replaced from the window.
class TDatabasePage : public QWidget {
    Q_OBJECT
public:
    explicit TDatabasePage(platform::IniFile &attIni, QWidget *parent = nullptr);

    // Fills the page from MainState.DBConnStr.
    void ShowDbConnection();
    DbPageFields fields() const;

    // Runs after a new connection was stored: the program ends (the operator starts it again).
    std::function<void()> onChanged;
    // Checks or creates the server database; empty: OpenServerDatabase with the operator's prompts.
    DbApplyEnvironment environment;

    QRadioButton *RB_A, *RB_S;
    QGroupBox *GroupBox28, *GroupBox29;
    QLabel *Label_DB1, *Label_DB2, *Label_DB7, *Label_DB3, *Label_DB4, *Label_DB5;
    QLineEdit *DB_1, *DB_2, *DB_3, *DB_4, *DB_5;
    QSpinBox *DB_7;
    QToolButton *SpeedButton4;
    QPushButton *Button5;

public slots:
    void RB_AClick();
    void RB_SClick();
    void SpeedButton4Click();
    void Button5Click();

private:
    platform::IniFile &m_ini;
};

} // namespace core
