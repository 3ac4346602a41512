#pragma once

#include "core/forms/MainFrame.h"
#include "core/startup/Startup.h"

#include <QHash>
#include <QIcon>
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
// exit sequences. Other subsystems reach it only as a MainFrame: pages placed into named slots,
// commands bound by name, and narrow views of the shared bars and panels.
class TFrmMain : public QMainWindow, public MainFrame, private StartupFrame {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    // The creation sequence (see TStartup). An exit code means: end without showing the window.
    std::optional<int> FormCreate();
    // The show sequence; runs on every programmatic show.
    void FormShow();
    // Sizes and places the window for a screen and the part of it windows may use (FormCreate
    // does it for the primary screen).
    void fitToScreen(QSize screen, const QRect &available);

    // MainFrame.
    void registerPage(PageRegistration registration) override;
    void bindCommands(std::vector<CommandBinding> commands) override;
    QAction *command(const QString &name) const override;
    bool hasCommand(const QString &name) const override;
    QList<QAction *> groupCommands(const QString &groupName) const override;
    bool isRibbonTabCurrent(const QString &tabName) const override;
    void setRibbonEnabled(bool enabled) override;
    void showPage(PageSlot slot, int code) override;
    QWidget *page(PageSlot slot, int code) const override;
    int currentPage(PageSlot slot) const override;
    StatisticsBar statisticsBar() const override;
    RecordsBar recordsBar() const override;
    QTableView *recordsGrid() const override;
    RecordExportItems recordExportItems() const override;
    PersonnelSearch personnelSearch() const override;
    PersonnelArea personnelArea() const override;
    TerminalRecordQuery terminalRecordQuery() const override;
    QComboBox *usbDrives() const override;
    TerminalListPanel terminalListPanel() const override;
    RealTimeArea realTimeArea() const override;
    void addLanguageStep(std::function<void()> step) override;
    void showStatusNote(const QString &note) override;
    platform::IniFile &attIni() override { return *m_ini; }
    QWidget *frameWidget() const override { return const_cast<TFrmMain *>(this); }

    // The page switchers: settings pages 0-12 (PageControl2), data pages 0-6 (PageControl3).
    void ShowSettingsPage(int code);
    void ShowDataPage(int code);
    // The help commands: 0 the question form and 1 the frequent questions (web pages opened
    // outside the program), 2 the local help of the chosen language in the window's browser.
    void ShowWebPage(int kind);
    // The navigation page's label of the last backup, from BaseSet.DataBackDate.
    void showLastBackup();

    void ApplySkin(const QString &name);
    QString skinName() const { return m_skin; }
    void ApplyLanguage();
    // The closing behaviour chosen on the system-parameter page.
    void setMinClose(bool checked) { m_minClose = checked; }
    bool minClose() const { return m_minClose; }
    // Stores the session's settings and stops the terminal server (also the database page's).
    void SaveSettingsAndStopServer();
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    // A status-bar panel's text: 0 operator, 1 version, 2 free text, 3 clock.
    QString statusPanelText(int panel) const;
    // The ribbon and the scheduling pages' tabs, for the rights that hide them.
    TRibbon &ribbon() const { return *dxRibbon1; }
    void setPageTabVisible(PageSlot slot, int code, bool visible);

public slots:
    void S_ExitClick();
    void Exit1Click();
    // The tray's Exit for a signal (shutdown, the end of the session): nobody may be there to
    // answer a box, so what exiting cannot save goes to err.log only.
    void exitOnSignal();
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
    // Components, named as the language files and rights know them.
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

    // Building the window.
    void buildRibbon();
    void buildWorkAreas();
    void buildStatusBar();
    void buildMenusAndTray();
    void buildLanguageRules();
    QAction *addCommand(const QString &name, const QString &caption, int icon);
    void bindOwnCommand(const QString &name, std::function<void()> handler);
    QTabWidget *pageControl(PageSlot slot) const;
    void updateStatusPanels();
    void releaseCommands(const QStringList &names);
    void bringToFront(QWidget *area);
    void dockTerminalPanel();
    void trayActivated(int reason);
    QString chosenLanguage() const; // the language file the language box shows
    // Takes the language box's language (stored when it differs); false when it could not be stored.
    bool applyChosenLanguage();
    void nameLanguages();

    // StartupFrame.
    void setLanguageList(const QStringList &languages) override;
    bool selectLanguage(const QString &language) override;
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
    QHash<int, QIcon> m_standardIcons; // the style decodes a standard icon anew at each request
    QHash<int, std::function<void()>> m_pageLoaders[4]; // by PageSlot, then code
    QActionGroup *m_skinGroup = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QPointer<TFrmFlash> m_splash;
    QString m_skin = QStringLiteral("Blue");
    bool m_minClose = false;
    bool m_exiting = false;
    bool m_exitBySignal = false;
};

// The settings page codes' buttons (code = index) and the data page codes' buttons.
const QStringList &settingsPageButtons();
const QStringList &dataPageButtons();

} // namespace core
