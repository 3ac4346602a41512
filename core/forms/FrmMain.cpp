/*
 * Builds the main window and drives its life cycle. The constructor creates the timers, the
 * ribbon, the work areas, the status bar, the tray and the language rules, then hands itself to a
 * TStartup as its StartupFrame. FormCreate fits the window to the screen and runs the creation
 * sequence. Each programmatic show then runs FormShow. Closing either hides or minimises the
 * window, or goes through S_ExitClick to Exit1Click. Exit1Click passes ExitChoices to
 * TStartup::Exit, stops all three timers and quits. m_exiting stops a second exit and lets the
 * final close event through. The splash methods let TStartup report progress.
 */
#include "core/forms/FrmMain.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/CoreCommands.h"
#include "core/forms/FrmFlash.h"
#include "core/forms/Ribbon.h"
#include "core/forms/TranslateForm.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/startup/AppState.h"
#include "core/startup/QuitProgram.h"
#include "core/startup/StartupHooks.h"
#include "core/startup/WindowSizing.h"
#include "core/timezone/TimeZones.h"
#include "platform/Clock.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <utility>

namespace core {

namespace {

// The program's icon, for the window and the tray: a clock face on a blue tile.
QIcon programIcon()
{
    // The icon is drawn at run time at 64x64: a rounded tile, a white face and two hands from the
    // centre point (32,32). No image file is needed.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 100, 180));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 2, 60, 60, 12, 12);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(32, 32), 22, 22);
    p.setPen(QPen(QColor(40, 100, 180), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(32, 32, 32, 17);
    p.drawLine(32, 32, 43, 38);
    return QIcon(pixmap);
}

// Keeps the year and month and sets the day to 1. For example, day 17 of a month becomes day 1 of
// the same month.
QDate firstOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

} // namespace

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent), m_ini(openAttIni())
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Palvenora Roririzu"));
    setWindowIcon(programIcon());
    resize(MainWindowDesignedSize);
    setMinimumSize(MainWindowMinimumSize);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFrmMain::Timer1Timer);
    Timer2 = new QTimer(this); // real-time polling, armed by real-time mode
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer3 = new QTimer(this); // the scheduled download, armed by its schedule
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(1000);

    buildRibbon();
    buildWorkAreas();
    buildStatusBar();
    buildMenusAndTray();
    buildLanguageRules();
    // These date edits are dereferenced here, so the build steps above must already have created
    // them.
    for (QDateEdit *edit : {E_From, E_From2, E_From3})
        edit->setDate(firstOfMonth(platform::Clock::now().date()));
    // TStartup is created only after all widgets exist, because it receives this window as its
    // StartupFrame. The static_cast reaches the private base, which is accessible only from inside
    // the class.
    m_startup = std::make_unique<TStartup>(*m_ini, static_cast<StartupFrame &>(*this));
    ApplySkin(m_skin);
    Timer1->start();
    // One direct call fills the clock panel immediately, instead of one second later at the first
    // timeout.
    Timer1Timer();
}

TFrmMain::~TFrmMain()
{
    // FormDestroy: the face-terminal control stops; its errors do not matter any more.
    runHook(startupHooks().stopFaceControl);
    // m_splash is a QPointer, so it is null if splashClose already scheduled the deletion or the
    // splash was destroyed elsewhere.
    if (m_splash)
        delete m_splash;
}

void TFrmMain::buildStatusBar()
{
    SB_ = new QStatusBar(this);
    SB_->setObjectName(QStringLiteral("SB_"));
    SB_->setSizeGripEnabled(false);
    setStatusBar(SB_);
    // A width of 0 marks the one stretching panel. Panel 2 is added with stretch 1, and the other
    // three have fixed widths with stretch 0.
    const int widths[4] = {228, 160, 0, 258};
    const QString texts[4] = {QStringLiteral("登录用户[%s]"), QStringLiteral("软件版本[%s]"), QStringLiteral("欢迎使用"), QString()};
    for (int i = 0; i < 4; ++i) {
        SB_Panels[i] = new QLabel(texts[i], SB_);
        SB_Panels[i]->setAlignment(Qt::AlignCenter);
        // The designed text is kept so that updateStatusPanels can look up the translation,
        // falling back to this text.
        SB_Panels[i]->setProperty("designedText", texts[i]);
        if (widths[i] > 0)
            SB_Panels[i]->setFixedWidth(widths[i]);
        SB_->addWidget(SB_Panels[i], widths[i] > 0 ? 0 : 1);
    }
    updateStatusPanels();
}

void TFrmMain::updateStatusPanels()
{
    const auto panel = [this](int i, const char *key) {
        return GetLangText(QStringLiteral("FrmMain"), QLatin1String(key), SB_Panels[i]->property("designedText").toString());
    };
    // FormatLangText places the operator's name into the %s of the translated panel text.
    SB_Panels[0]->setText(FormatLangText(panel(0, "SB_.Panels[0].Text"), {LoginUser.OPName}));
    SB_Panels[0]->setProperty("dataTexts", QStringList{LoginUser.OPName}); // a name, not the program's words
    const auto &versionHook = startupHooks().currentVersion;
    // A registered version hook takes precedence over the application version.
    const QString version = versionHook ? versionHook() : QCoreApplication::applicationVersion();
    SB_Panels[1]->setText(FormatLangText(panel(1, "SB_.Panels[1].Text"), {version}));
    // During a provisional login, panel 2 shows that notice instead of its normal text.
    if (MainState.ProvisionalLogin)
        SB_Panels[2]->setText(GetLangText("Resource", "ProvisionalLogin", "未启用登录：以管理员身份运行"));
    else
        SB_Panels[2]->setText(panel(2, "SB_.Panels[2].Text"));
    // The clock names the weekday: in the language now loaded, not only from its next tick.
    SB_Panels[3]->setText(clockText(platform::Clock::now()));
}

std::optional<int> TFrmMain::FormCreate()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        fitToScreen(screen->size(), screen->availableGeometry());
    return m_startup->FormCreate();
}

void TFrmMain::fitToScreen(QSize screen, const QRect &available)
{
    const StartupWindowSize size = startupWindowSize(screen, available.size());
    if (size.maximised) {
        // Also the size of a maximised window where no window manager maximises it.
        setGeometry(available);
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        resize(size.size);
        // Moves the window so its centre meets the centre of the available area.
        move(available.center() - rect().center());
    }
}

void TFrmMain::FormShow()
{
    StartupHooks &hooks = startupHooks();
    // The time-zone box appears only when the setting is 1 or higher. The blocker stops the refill
    // from firing cbb1's change handlers. The index is -1 when no current zone is known.
    if (m_startup->settings().timezoneOn >= 1) {
        grp6->setVisible(true);
        const TTimeZones zones;
        const QSignalBlocker blocker(cbb1);
        cbb1->clear();
        cbb1->addItems(zones.displayNames());
        cbb1->setCurrentIndex(zones.CurrentZone() ? cbb1->findText(zones.CurrentZone()->Display) : -1);
    }
    // The face control, the settings page and the finger hook run before the database check, so
    // they run even without a connection.
    runHook(hooks.startFaceControl, BaseSet.FACENETPort);
    bringToFront(PageControl2);
    runHook(hooks.showTenFinger);
    if (!MainState.DBConnected)
        return;
    // Without a logged-on operator, the tray icon is removed so the window cannot be brought back
    // from the tray.
    if (!MainState.LoggedOn) {
        removeTrayIcon();
        return;
    }
    runHook(hooks.fillDeviceGroups);
    runHook(hooks.listCustomFields);
    updateStatusPanels();
    runHook(hooks.buildDeptTrees);
    showLastBackup();
    runHook(hooks.applyRibbonRights);
    const QDate today = platform::Clock::now().date();
    // From starts at the month's first day; a To the operator before left earlier than that (a
    // re-login keeps To) becomes today, so that no range stands reversed.
    for (auto [from, to] : {std::pair{E_From, E_To}, std::pair{E_From2, E_To2}, std::pair{E_From3, E_To3}}) {
        from->setDate(firstOfMonth(today));
        if (to->date() < from->date())
            to->setDate(today);
    }
    dxRibbon1->setCurrentTab(0);
    runHook(hooks.loadExportSettings);
    for (const auto &loader : hooks.pageLoaders)
        runHook(loader);
    runHook(hooks.loadGridLayouts);
    runHook(hooks.fillMachineList);
    runHook(hooks.scheduleNextDownload);
    runHook(hooks.resetDiscoveryLists);
    // A re-login closes the operator lists. Only a first login starts the update check.
    if (MainState.ReloginMode) {
        for (const auto &closeLists : hooks.closeOperatorLists)
            runHook(closeLists);
    } else {
        runHook(hooks.startUpdateCheck);
    }
    runHook(hooks.startServerIfNeeded);
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only a show by the program (start, tray, after a lock) runs the show sequence; the window
    // system restoring a minimised window does not.
    if (!event->spontaneous())
        FormShow();
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // Once Exit1Click has begun, the close is accepted so the quit can finish.
    if (m_exiting) {
        event->accept();
        return;
    }
    event->ignore();
    // With minimise-on-close chosen, the window hides to the tray only when a tray exists and the
    // icon is shown; otherwise it minimises.
    if (m_minClose) {
        // Without a tray there would be no way back to a hidden window.
        if (QSystemTrayIcon::isSystemTrayAvailable() && m_tray->isVisible())
            Hide1Click();
        else
            showMinimized();
        return;
    }
    S_ExitClick();
}

void TFrmMain::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Alt) {
        event->accept(); // Alt alone never reaches the ribbon
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TFrmMain::S_ExitClick()
{
    // An answer of 2 from AskSure keeps the program running.
    if (AskSure(MsgCaption2, GetLangText("Resource", "ExitSystem", "确定要退出考勤管理系统吗？")) == 2)
        return;
    Exit1Click();
}

void TFrmMain::Exit1Click()
{
    // m_exiting is set before any exit work. A second request, such as a signal arriving during
    // the exit, therefore returns at once.
    if (m_exiting)
        return;
    m_exiting = true;
    ExitChoices choices;
    choices.language = chosenLanguage();
    choices.style = m_skin;
    QAction *backup = command(cmd::S_BackupToDB);
    // Backup is offered only when the command exists, is visible and the operator holds its right.
    choices.backupAllowed = backup && backup->isVisible() && HasRight(cmd::S_BackupToDB);
    choices.bySignal = m_exitBySignal;
    m_startup->Exit(choices);
    // The timers stop after TStartup::Exit, so no clock tick or scheduled download runs during the
    // quit.
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
    QuitProgram(0);
}

void TFrmMain::exitOnSignal()
{
    m_exitBySignal = true;
    Exit1Click();
}

void TFrmMain::SaveSettingsAndStopServer()
{
    core::SaveSettingsAndStopServer(*m_ini, chosenLanguage(), m_skin);
}

void TFrmMain::Show1Click()
{
    // While logged off, tray requests to show the window are ignored.
    if (!MainState.LoggedOn)
        return; // locked: only the login window leads back
    show();
    raise();
    activateWindow();
}

void TFrmMain::Hide1Click()
{
    hide();
}

void TFrmMain::trayActivated(int reason)
{
    // A double click on the tray icon toggles the window's visibility. Other activation reasons
    // are ignored.
    if (reason != QSystemTrayIcon::DoubleClick || !MainState.LoggedOn)
        return; // the context menu opens by itself; a locked window stays hidden
    if (isVisible())
        Hide1Click();
    else
        Show1Click();
}

void TFrmMain::addTrayIcon()
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
}

void TFrmMain::removeTrayIcon()
{
    m_tray->hide();
}

void TFrmMain::S_HomeClick()
{
    dxRibbon1->setCurrentTab(0);
    // Switches to the first ribbon tab, then triggers the guide command, which shows the
    // navigation page.
    command(cmd::S_Guide)->trigger();
}

void TFrmMain::Timer1Timer()
{
    // Once Closing is set, the timer is not restarted, so the clock stops updating.
    if (Closing) {
        Timer1->stop(); // for good
        return;
    }
    // Stopping and restarting the timer makes the next tick come a full second after this update.
    Timer1->stop();
    SB_Panels[3]->setText(clockText(platform::Clock::now()));
    Timer1->start();
}

void TFrmMain::splashShow()
{
    // The splash is created on first use and translated on every show, so a language chosen in
    // between is applied.
    if (!m_splash)
        m_splash = new TFrmFlash;
    TranslateForm(m_splash);
    m_splash->show();
    m_splash->repaint();
}

void TFrmMain::splashPicture(const QString &file)
{
    if (m_splash)
        m_splash->setPicture(file);
}

void TFrmMain::splashProgress(int percent)
{
    if (!m_splash)
        return;
    m_splash->setProgress(percent);
    m_splash->repaint(); // painted now: the start-up runs on this thread until the window shows
}

void TFrmMain::splashClose()
{
    if (m_splash) {
        m_splash->hide();
        // deleteLater removes the splash once control returns to the event loop. Clearing the
        // pointer lets a later splashShow create a new one.
        m_splash->deleteLater();
        m_splash = nullptr;
    }
}

void TFrmMain::showStatusNote(const QString &note)
{
    // An empty note restores the normal text of all four panels.
    if (note.isEmpty()) {
        updateStatusPanels();
        return;
    }
    SB_Panels[2]->setText(note);
    SB_Panels[2]->repaint(); // the work that follows may hold the event loop
}

QString TFrmMain::statusPanelText(int panel) const
{
    // A panel outside 0 to 3 gives an empty string.
    return panel >= 0 && panel < 4 ? SB_Panels[panel]->text() : QString();
}

} // namespace core
