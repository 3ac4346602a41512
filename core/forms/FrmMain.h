#pragma once

#include "core/startup/Startup.h"

#include <QHash>
#include <QMainWindow>
#include <QTreeView>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QSystemTrayIcon;
class QTabWidget;
class QTableView;
class QTextBrowser;
class QTimer;
class QTreeView;
class QTreeWidget;

namespace platform {
class IniFile;
}

namespace core {

class LanguageApplier;
class TFrmFlash;
class TRibbon;
class TStretchedImage;

// The main window: the ribbon with its seven tabs, the stacked work areas with the page
// controls, the status bar with its clock, the skins, the tray icon, and the start-up, show and
// exit sequences. Pages and commands of other parts of the program plug in through
// setCommandHandler, settingsPage/dataPage with their loaders, and startupHooks().
class TFrmMain : public QMainWindow, private StartupFrame {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    // The creation sequence (see TStartup). An exit code means: end without showing the window.
    std::optional<int> FormCreate();
    // The show sequence; runs on every programmatic show.
    void FormShow();

    // Connects a command to its handler and enables it. A governed command first checks the
    // operator's right to it (refusing with a message).
    enum class Right { Governed, Free };
    void setCommandHandler(const QString &name, std::function<void()> handler, Right right = Right::Governed);
    QAction *command(const QString &name) const;

    // The page switchers: settings pages 0-12 (PageControl2), data pages 0-6 (PageControl3).
    void ShowSettingsPage(int code);
    void ShowDataPage(int code);
    void setSettingsPageLoader(int code, std::function<void()> loader);
    void setDataPageLoader(int code, std::function<void()> loader);
    QWidget *settingsPage(int code) const;
    QWidget *dataPage(int code) const;

    void ApplySkin(const QString &name);
    QString skinName() const { return m_skin; }
    void ApplyLanguage();
    // The closing behaviour chosen on the system-parameter page.
    void setMinClose(bool checked) { m_minClose = checked; }
    bool minClose() const { return m_minClose; }
    // Stores the session's settings and stops the terminal server (also the database page's).
    void SaveSettingsAndStopServer();
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    platform::IniFile &attIni() { return *m_ini; }

    // Components other parts of the program work with.
    TRibbon *dxRibbon1;
    QStatusBar *SB_;
    QLabel *SB_Panels[4];
    QStackedWidget *workArea;
    QWidget *Panel15, *pnl3, *Panel12, *Panel2, *Panel6, *Panel4, *pnl5;
    QStackedWidget *Panel15Lower;
    QSplitter *spl1;
    QTreeWidget *cxTreeView2, *ListView;
    QTreeView *cxListView1; // the terminal list; its model comes from the terminal side
    QTreeView *cxTreeView1; // the personnel department tree (a DeptTreeModel)
    QTableView *cxGrid2, *cxGrid1, *cxGrid21, *cxGrid3;
    QGroupBox *grp6;
    QComboBox *cbb1;
    QStackedWidget *Panel16;
    QTabWidget *PageControl1, *PageControl2, *PageControl3, *PageControl4;
    QTextBrowser *WebBrowser1;
    TStretchedImage *Img_back;
    QLabel *lbl5;
    QTimer *Timer1, *Timer2, *Timer3;
    QMenu *pm1, *dxPopupMenu2, *dxPopupMenu4, *S_ReportMenu;
    QAction *Show1, *Hide1, *Exit1, *S_blue, *S_Black, *S_Silver;
    QComboBox *C_Language;
    QComboBox *E_Dept, *E_User, *E_RecordFlag, *E_Format, *E_Field, *E_DTFormat, *E_Space, *C_U, *E_Dept2, *E_User2;
    QLineEdit *E_Uid, *E_Uname, *E_Umachine, *E_Uid3, *E_deviceno, *E_ULength, *E_SLength;
    QDateEdit *E_From, *E_To, *E_From2, *E_To2, *E_From3, *E_To3;

public slots:
    void S_ExitClick();
    void Exit1Click();
    void Show1Click();
    void Hide1Click();
    void S_HomeClick();
    void S_StyleClick();
    void S_LanguageClick();
    void C_LanguageChange();
    void Timer1Timer();
    void dxRibbon1TabChanged(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Building the window.
    void buildRibbon();
    void buildWorkAreas();
    void buildStatusBar();
    void buildMenusAndTray();
    void buildLanguageRules();
    QAction *addCommand(const QString &name, const QString &caption, int icon);
    void updateStatusPanels();
    void releaseCommands(const QStringList &names);
    void bringToFront(QWidget *area);
    void dockTerminalPanel();
    void trayActivated(int reason);

    // StartupFrame.
    void setLanguageList(const QStringList &languages) override;
    void selectLanguage(const QString &language) override;
    void useBuiltInLanguage() override;
    void applySettings(const LoadedSettings &settings) override;
    void splashShow() override;
    void splashPicture(const QString &file) override;
    void splashProgress(int percent) override;
    void splashClose() override;
    void layOut() override;
    void addTrayIcon() override;
    void removeTrayIcon() override;
    void switchRealTimeOff() override;

    std::unique_ptr<platform::IniFile> m_ini;
    std::unique_ptr<TStartup> m_startup;
    std::unique_ptr<LanguageApplier> m_applier;
    QHash<QString, QAction *> m_commands;
    QHash<int, std::function<void()>> m_settingsLoaders;
    QHash<int, std::function<void()>> m_dataLoaders;
    QActionGroup *m_skinGroup = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QPointer<TFrmFlash> m_splash;
    QString m_skin = QStringLiteral("Blue");
    bool m_minClose = false;
    bool m_exiting = false;
};

// The settings page codes' buttons (code = index) and the data page codes' buttons.
const QStringList &settingsPageButtons();
const QStringList &dataPageButtons();

} // namespace core
