/*
 * Returns the program's global state to its defaults, subsystem by subsystem, so each test starts
 * as a fresh process would. That state covers the clock, formats, language, login, settings,
 * hooks, factories and shared buffers. It also writes the settings that mark the program as
 * started before or as starting for the first time, and can create and provision the default
 * SQLite database.
 */
#include "support/forms/ProgramState.h"

#include "core/database/DbConnection.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/CaptionDialog.h"
#include "core/forms/ExternalUrl.h"
#include "core/forms/FileChooser.h"
#include "core/language/FontSet.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/language/Syshint.h"
#include "core/logs/OpLog.h"
#include "core/operators/DepartmentChecklist.h"
#include "core/operators/InitialPassword.h"
#include "core/operators/Login.h"
#include "core/operators/LoginUser.h"
#include "core/operators/TerminalChecklist.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/settings/ConnectionString.h"
#include "core/settings/OversizedSettings.h"
#include "core/settings/SettingsKeys.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/enrol/CardReader.h"
#include "personnel/enrol/EnrolTerminals.h"
#include "personnel/enrol/FingerScanner.h"
#include "personnel/enrol/ScannerEnroll.h"
#include "personnel/enrol/TemplateTable.h"
#include "personnel/forms/enrol/CardButtons.h"
#include "personnel/params/AttParams.h"
#include "personnel/schedule/SchedulePreview.h"
#include "platform/Clock.h"
#include "platform/DateTimeFormat.h"
#include "platform/Registry.h"
#include "platform/TextCodec.h"
#include "terminals/face/FaceControl.h"
#include "terminals/link/ServerPeerLink.h"
#include "terminals/link/TrafficLog.h"
#include "terminals/machine/CurrentMachine.h"
#include "terminals/params/StatusList.h"

#include <QFileInfo>

namespace testsupport {

namespace {

void resetPlatform()
{
    platform::Clock::setSource(nullptr);
    platform::setFormatSettings(platform::FormatSettings{});
    platform::setSystemCodePage(936);
}

void resetCore()
{
    core::setCurrentLanguage(QString());
    core::setLangKeyRecording(false);
    // The language globals are reloaded after the current language is cleared, so they load for
    // the empty language and not for the one an earlier test chose.
    core::LoadLanguageGlobals();
    core::FontSet = core::TFontSet{};
    core::Syshint = core::TSyshint{};
    core::startupHooks() = core::StartupHooks{};
    core::LoginUser = core::TLoginUser{};
    core::MainState = core::TMainState{};
    core::SysFormat = platform::FormatSettings{};
    core::BaseSet = core::TBaseSet{};
    core::Closing = false;
    core::OpRunning = false;
    core::SureResult = 2;
    core::SureChecked = 2;
    core::SureBoxState = 2;
    // The notice is taken and discarded, so one left behind by an earlier test is not seen by the
    // next.
    core::TakeSetAsideSettingsNotice();
    core::setRightsCheck(nullptr);
    core::setOpLogTarget(core::OpLogTarget{});
    core::setTerminalChecklistFactory(nullptr);
    core::setDepartmentChecklistFactory(nullptr);
    core::setFileChooser(nullptr);
    core::setUrlOpener(nullptr);
    core::setDialogSkin(core::kDefaultDialogSkin);
    core::setDialogCaptionTextColor(core::kDefaultDialogCaptionTextColor);
}

void resetTerminals()
{
    terminals::StatusList = {};
    terminals::CurMachine = terminals::TMachineInfo{};
    terminals::CurClientNumber.clear();
    // Nulling the face server and peer registry drops any fake a test installed, so the next test
    // gets none unless it installs its own.
    terminals::SetProgramFaceServer(nullptr);
    terminals::SetProgramPeerRegistry(nullptr);
    // TrafficLog is reached through instance(), so its flags are switched off on that existing
    // object.
    terminals::TrafficLog::instance().setEnableLog(false);
    terminals::TrafficLog::instance().setRealTimeMode(false);
}

void resetPersonnel()
{
    personnel::BasePar = personnel::TBasePar{};
    personnel::StatRules = {};
    personnel::SetCardReaderFactory(nullptr);
    personnel::SetFingerScannerFactory(nullptr);
    personnel::SetEnrolTerminalAccess(personnel::EnrolTerminalAccess{});
    // The template table is cleared in place and the enrolment buffers are replaced by assigning
    // through the returned reference.
    personnel::SharedTemplateTable().clear();
    personnel::SharedEnrolmentBuffers() = terminals::EnrolmentBuffers{};
    personnel::setSchedulePreview(nullptr);
    personnel::CardButtons::setUsbDrives(nullptr);
}

} // namespace

void resetProgramState()
{
    resetPlatform();
    resetCore();
    resetTerminals();
    resetPersonnel();
}

void markStartedBefore(bool withDatabase)
{
    // Writing firstTime marks the program as having started before; markFirstStart deletes this
    // same key.
    core::openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("firstTime"), QStringLiteral("2026-01-01 00:00:00"));
    const std::optional<core::DbConnectionInfo> info = core::parseConnectionString(core::defaultConnectionString());
    // Returns early when no database is wanted, when the default connection string does not parse,
    // or when its SQLite file already exists, so an existing database is never rebuilt or
    // reprovisioned.
    if (!withDatabase || !info || QFileInfo::exists(info->sqliteFilePath()))
        return;
    // As the start made it: the administrator has the initial password.
    const QString made = QStringLiteral("started-before");
    // The database is opened under its own connection name with Create, so a missing file is made;
    // the connection is closed afterwards whether or not it opened.
    if (core::openDatabase(*info, made, core::MissingSqliteFile::Create).ok)
        core::ProvisionMissingPasswords(QSqlDatabase::database(made),
                                        core::InitialOperatorPassword(*core::openAttIni()));
    else
        qWarning("cannot make the database %s", qPrintable(info->sqliteFilePath()));
    core::closeDatabase(made);
}

void markFirstStart(const QString &language)
{
    auto ini = core::openAttIni();
    // Removing firstTime makes the next start a first start; one fixed id is written both to the
    // registry's Language value and as the language key under LanguageId.
    ini->deleteKey(QStringLiteral("System"), QStringLiteral("firstTime"));
    const QString lcid = QStringLiteral("9999");
    platform::Registry::writeLocalMachine(QLatin1String(core::SettingsKeys::DefaultRegPath), QStringLiteral("Language"),
                                          lcid);
    ini->writeString(QLatin1String(core::SettingsKeys::LanguageId), lcid, language);
}

} // namespace testsupport
