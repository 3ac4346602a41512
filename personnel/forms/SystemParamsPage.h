#pragma once

#include <QSqlDatabase>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace platform {
class IniFile;
}

namespace personnel {

// What the system-parameter page needs of the program.
struct SystemParamsEnv {
    platform::IniFile *ini = nullptr;
    std::function<QSqlDatabase()> database;
    std::function<void()> restartServer;          // NETPort changed
    std::function<void()> scheduleNextDownload;   // the download times changed
    std::function<void(int timezoneOn)> timezoneChanged;
    std::function<void(bool checked)> minCloseChanged;
    std::function<QString()> programFolder;       // where the folder dialog starts
    std::function<QString(const QString &start)> chooseFolder; // empty: cancelled
};

// The system-parameter page (settings page 0, TabSheet6): communication, scheduled download and
// export, backups and closing, and the custom personnel fields.
class TSystemParamsPage : public QWidget {
    Q_OBJECT
public:
    explicit TSystemParamsPage(SystemParamsEnv env, QWidget *parent = nullptr);

    // Shows the stored settings; edits that were not applied are dropped.
    void load();
    // The custom-field names into L_CustomField, as stored.
    void listCustomFields();
    // The export's status and terminal-number rows in the order the export writes them: the
    // terminal number first when `exportOrder` is 1.
    void orderExportRows(int exportOrder);

    QGroupBox *GroupBox3, *GroupBox4, *grp5;
    QComboBox *C_ComDelay, *C_NetDelay, *C_485Delay;
    QLineEdit *C_Port, *edt12;
    QCheckBox *CB_timezone;
    QPushButton *Button1;
    QLineEdit *E_Alarm1, *E_Alarm2, *E_Alarm3, *E_Alarm4, *E_Alarm5;
    QCheckBox *CB_AutoExport, *CB_Number, *CB_Time, *CB_Status, *CB_Clientid;
    QLineEdit *E_Path;
    QPushButton *S_SelPath;
    QComboBox *C_LenNumber, *C_FormatTime, *C_LenStatus, *C_LenClientid, *C_Separator;
    QPushButton *Button2;
    QCheckBox *C_BackupDB, *chk1;
    QListWidget *L_CustomField;
    QLineEdit *E_NewField;
    QPushButton *S_AddField, *S_DelField, *S_ClearField;

public slots:
    void Button1Click();
    void Button2Click();
    void S_SelPathClick();
    void S_AddFieldClick();
    void S_DelFieldClick();
    void S_ClearFieldClick();

private:
    QLineEdit *alarm(int i) const;
    QStringList fieldNames() const;
    bool saveFields(const QStringList &names);

    SystemParamsEnv m_env;
};

} // namespace personnel
