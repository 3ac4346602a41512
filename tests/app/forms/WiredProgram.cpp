#include "WiredProgram.h"

#include "core/forms/FrmLogin.h"
#include "core/forms/FrmMain.h"
#include "core/operators/InitialPassword.h"
#include "core/settings/AttIni.h"
#include "core/settings/ConnectionString.h"
#include "core/settings/SettingsKeys.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/StartupHooks.h"
#include "platform/Registry.h"
#include "support/forms/ProgramState.h"
#include "support/forms/WhenShown.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

namespace apptest {

namespace {

const QSize kScreen(1366, 768);

} // namespace

WiredProgram::WiredProgram(const Options &options)
{
    testsupport::resetProgramState();
    if (options.firstRun) {
        // The installer's language (a language id in the registry) is the first start's.
        const QString lcid = QStringLiteral("9999");
        platform::Registry::writeLocalMachine(QLatin1String(core::SettingsKeys::DefaultRegPath), QStringLiteral("Language"), lcid);
        core::openAttIni()->writeString(QLatin1String(core::SettingsKeys::LanguageId), lcid, options.language);
    }
    if (!options.database.isEmpty()) {
        const QString target = m_folder.file(QStringLiteral("DB/Palvenora.db"));
        if (!QDir().mkpath(m_folder.file(QStringLiteral("DB"))) || !QFile::copy(options.database, target))
            qFatal("cannot copy %s to %s", qPrintable(options.database), qPrintable(target));
    }
    if (!options.firstRun)
        testsupport::markStartedBefore(); // after the copy: the database made only where none was given
    core::openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), options.language);
    if (!options.usbDiskAttached)
        m_usbDisk.detach();
    if (options.assembling)
        options.assembling();
    m_program = std::make_unique<app::ProgramAssembly>(app::ProgramSeams{.faceServer = nullptr,
                                                                         .drives = m_usbDisk.drives(),
                                                                         .operatorUi = &m_ui,
                                                                         .longWorkGate = options.longWorkGate});
}

WiredProgram::~WiredProgram()
{
    m_program.reset();
    testsupport::resetProgramState();
}

bool WiredProgram::start()
{
    // The administrator logs on with the initial password, as after an installation.
    const QString password = core::InitialOperatorPassword(window().attIni());
    testsupport::whenShown<core::TFrmLogin>([password](core::TFrmLogin *login) {
        (void)QTest::qWaitForWindowExposed(login); // typed into the dialog on the screen, as a user would
        login->U_Name->setText(QStringLiteral("admin"));
        QTest::keyClick(login->U_Name, Qt::Key_Return);
        login->U_Pass->setText(password);
        QTest::keyClick(login->U_Pass, Qt::Key_Return);
    });
    if (m_program->start())
        return false;
    // The window as a 1366x768 screen shows it, whatever size the offscreen screen has. The
    // offscreen platform maximises into its own screen (800x800), so the window is given the
    // screen as a window manager gives a maximised window its screen.
    const QRect screen(QPoint(0, 0), kScreen);
    window().fitToScreen(kScreen, screen);
    window().setWindowState(window().windowState() & ~Qt::WindowMaximized);
    QApplication::processEvents();
    window().setGeometry(screen);
    QApplication::processEvents();
    return true;
}

core::TFrmMain &WiredProgram::window()
{
    return m_program->window();
}

WiredProgram::Options WiredProgramOnDatabase::onThisDatabase(WiredProgram::Options options) const
{
    options.assembling = [this] {
        if (server)
            core::openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("DBConnection"),
                                            core::storedFromConnectionString(server->connectionString()));
    };
    return options;
}

} // namespace apptest
