#include "core/startup/Startup.h"

#include "core/database/CannotConnectText.h"
#include "core/database/DataModule.h"
#include "core/database/DatabaseFileMend.h"
#include "core/database/LeftoverFiles.h"
#include "core/database/SchemaUpgrade.h"
#include "core/database/UpdateScripts.h"
#include "core/dialogs/OperatorUi.h"
#include "core/language/FontSet.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/ErrLog.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/settings/ConnectionString.h"
#include "core/settings/CoreSettings.h"
#include "core/settings/OpenSettingsFile.h"
#include "core/settings/OversizedSettings.h"
#include "core/settings/SettingsNotSaved.h"
#include "core/startup/AppState.h"
#include "core/startup/ProgramFiles.h"
#include "core/startup/StartupHooks.h"
#include "core/startup/WorkFolders.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/IniWriteLimit.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <utility>

namespace core {

namespace {

// What the operator is told of a settings file set aside: why, and where it is kept (or that it
// could not be renamed, and the program cannot start).
QString setAsideText(const SetAsideSettings &aside)
{
    const bool kept = !aside.keptAs.isEmpty();
    switch (aside.reason) {
    case SetAsideReason::Unreadable:
        return kept ? FormatLangText(GetLangText("Resource", "SettingsUnreadable",
                                                 "无法读取设置文件 %s，已改名为 %s 保存；程序按首次运行启动"),
                                     {aside.file, aside.keptAs})
                    : FormatLangText(GetLangText("Resource", "SettingsUnreadableKept",
                                                 "无法读取设置文件 %s，且无法改名，程序无法启动"),
                                     {aside.file});
    case SetAsideReason::NotSettings:
        return kept
            ? FormatLangText(GetLangText("Resource", "SettingsNotOurs",
                                         "设置文件 %s 中没有本程序的设置，已改名为 %s 保存；程序按首次运行启动"),
                             {aside.file, aside.keptAs})
            : FormatLangText(GetLangText("Resource", "SettingsNotOursKept",
                                         "设置文件 %s 中没有本程序的设置，且无法改名，程序无法启动"),
                             {aside.file});
    case SetAsideReason::TooLarge: break;
    }
    return kept ? FormatLangText(GetLangText("Resource", "SettingsTooLarge",
                                             "设置文件 %s 过大（%s 字节），已改名为 %s 保存；程序以默认设置启动"),
                                 {aside.file, QString::number(aside.size), aside.keptAs})
                : FormatLangText(GetLangText("Resource", "SettingsTooLargeKept",
                                             "设置文件 %s 过大（%s 字节），且无法改名，程序无法启动"),
                                 {aside.file, QString::number(aside.size)});
}

// The folder of a SQLite database when it is missing now (before the working folders are made).
QString missingSqliteFolder(const QString &dbConnStr)
{
    const std::optional<DbConnectionInfo> info = parseConnectionString(dbConnStr);
    if (!info || !info->isSqlite())
        return {};
    const QString folder = QFileInfo(info->sqliteFilePath()).absolutePath();
    return QFileInfo(folder).isDir() ? QString() : folder;
}

} // namespace

TStartup::TStartup(platform::IniFile &attIni, StartupFrame &frame) : m_ini(attIni), m_frame(frame)
{
}

std::optional<int> TStartup::FormCreate()
{
    StartupHooks &hooks = startupHooks();

    SetProgramFormats();
    MainState = TMainState{};

    m_languages = ListLanguageFiles();
    m_frame.setLanguageList(m_languages);

    // A settings file far too large to be one, or one the program cannot use, is set aside before
    // anything reads it (the program's start did it already; here it is a no-op then).
    SetAsideBadSettings(m_ini.path());
    // Before the first write makes it owner-only (the program's start judged it already: kept then).
    JudgeSettingsFile(m_ini.path());
    m_settingsFileFault = TakeSettingsFileFinding();
    std::optional<SetAsideSettings> setAside = TakeSetAsideSettingsNotice();
    if (setAside && setAside->keptAs.isEmpty()) {
        ShowInfoBox(MsgCaption1, setAsideText(*setAside), 3);
        return 2;
    }
    // Said once, in the language shown: before the setup wizard when a first run follows (the
    // wizard may end the program), else once the language is applied.
    const auto saySetAside = [&setAside] {
        if (setAside)
            ShowInfoBox(MsgCaption1, setAsideText(*std::exchange(setAside, std::nullopt)), 2);
    };

    SettingsHooks settingsHooks;
    settingsHooks.languages = m_languages;
    settingsHooks.registryLanguageId = InstallerLanguageId;
    settingsHooks.selectLanguage = [this](const QString &language) { m_frame.selectLanguage(language); };
    bool wizardLeft = false;
    if (hooks.runSetupWizard)
        settingsHooks.runSetupWizard = [&](const QString &language) {
            if (setAside) {
                m_frame.selectLanguage(language);
                saySetAside();
            }
            wizardLeft = !hooks.runSetupWizard(language);
        };
    settingsHooks.closeDatabase = [] {
        if (DM)
            DM->Disconnect();
    };
    m_settings = LoadSettings(m_ini, BaseSet, settingsHooks);
    if (wizardLeft)
        return 0; // the wizard was closed before its end: the program ends as the operator chose
    // What the start-up chose and could not store is said once, in the language shown.
    bool stored = m_settings.firstRunStored;
    if (m_settings.firstRun && !hooks.runSetupWizard)
        stored =
            CoreSettings::FirstTime.write(m_ini, platform::Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            && stored;
    MainState.DBConnStr = m_settings.dbConnStr;
    m_frame.applySettings(m_settings);

    m_frame.splashShow();

    if (BaseSet.LanguageIndex < 0 || BaseSet.LanguageIndex >= m_languages.size()) {
        FontSet = TFontSet{};
        MsgCaption1 = QStringLiteral("系统提示");
        MsgCaption2 = QStringLiteral("请确认...");
        m_frame.useBuiltInLanguage();
    } else {
        stored = m_frame.selectLanguage(m_languages[BaseSet.LanguageIndex]) && stored;
    }
    if (!stored)
        SaySettingsNotSaved(m_ini.path());

    saySetAside();

    const QString flash = platform::appFile(QStringLiteral("Flash.jpg"));
    if (QFileInfo(flash).isFile())
        m_frame.splashPicture(flash);

    if (!SwapUpdater())
        WriteErrLog(QStringLiteral("Update"), QStringLiteral("cannot replace the updater"));

    m_frame.splashProgress(20);
    SureChecked = 2;
    m_frame.splashProgress(40);

    // Making the working folders hides that the database's folder was missing: noted first.
    const QString missingDbFolder = missingSqliteFolder(MainState.DBConnStr);
    // The database's folder waits until the database opened (the first database is made with its
    // folder): a start that fails leaves no empty folder the next start would find the file gone from.
    QStringList beforeDatabase = workFolderNames();
    beforeDatabase.removeAll(QLatin1String(DatabaseFolderName));
    const auto sayFolderNotMade = [this](const QString &folder) {
        m_frame.splashClose();
        ShowInfoBox(MsgCaption1,
                    FormatLangText(GetLangText("Resource", "CreateFolderError", "无法创建文件夹：%s"), {folder}), 2);
    };
    if (const WorkFoldersResult folders = CreateWorkFolders(beforeDatabase); !folders.ok) {
        // The program cannot keep its logs: it opens without data, as when the database cannot
        // be reached, after saying which folder failed.
        sayFolderNotMade(folders.failedFolder);
        return std::nullopt;
    }

    MainState.DeptTreesDirty = false;
    m_frame.splashProgress(60);

    ReadSysCodePage(m_ini);
    runHook(hooks.initCodeTables);
    runHook(hooks.createServerState);

    m_frame.layOut();
    m_frame.splashProgress(80);

    if (!connectDatabase()) {
        m_frame.splashClose();
        ConnectFailure failure = DM ? DM->lastFailure() : ConnectFailure::Other;
        if (failure == ConnectFailure::FileMissing && !missingDbFolder.isEmpty())
            failure = ConnectFailure::FolderMissing;
        const QString driverWords = DM ? DM->lastError() : QString();
        const QStringList causePaths = failure == ConnectFailure::FolderMissing
            ? QStringList{missingDbFolder}
            : (DM ? DM->lastFailureFiles() : QStringList());
        WriteErrLog(QStringLiteral("Database"), driverWords);
        // A first run left before its database was made (the wizard closed early) has no database to
        // keep: Apply makes one. A chosen database whose file went may have been moved.
        const bool fileGone = failure == ConnectFailure::FileMissing || failure == ConnectFailure::FolderMissing;
        const CannotConnectLead lead =
            fileGone && !m_settings.dbConnectionStored ? CannotConnectLead::NoDatabaseYet : CannotConnectLead::Start;
        QString message = cannotConnectText(MainState.DBConnStr, failure, causePaths, driverWords, lead);
        if (fileGone && m_settings.dbConnectionStored)
            message += QLatin1Char('\n')
                + withDatabasePageWay(GetLangText(
                    "Resource", "LinkDBFileGoneAdvice",
                    "如果数据库被移走了，请将其放回原处；在“%s”、“%s”中点击“%s”会建立一个新的空数据库。"));
        ShowInfoBox(MsgCaption1, message, 2);
        return std::nullopt;
    }
    // The database is open elsewhere: a database folder that cannot be made is said, and the
    // program goes on with its data.
    if (const WorkFoldersResult folders = CreateWorkFolders({QLatin1String(DatabaseFolderName)}); !folders.ok)
        sayFolderNotMade(folders.failedFolder);
    Closing = false;
    upgradeAndLoad();

    m_frame.splashProgress(100);
    m_frame.splashClose();

    if (!logIn())
        return 0; // nobody logged on: the program ends as the operator chose
    m_frame.addTrayIcon();
    return std::nullopt;
}

bool TStartup::connectDatabase()
{
    MainState.DBConnected = false;
    if (!DM)
        return false;
    DM->Disconnect();
    // Only the program's first database is made here, at the first start ([System] firstTime not
    // yet recorded when it began); a database in use before whose file has gone, the default one as
    // a chosen one, is a failed connection, never an empty database in its place.
    const MissingSqliteFile missing =
        m_settings.dbConnectionStored || !m_settings.firstRun ? MissingSqliteFile::Refuse : MissingSqliteFile::Create;
    if (!DM->Connect(MainState.DBConnStr, missing))
        return false;
    MainState.DBConnected = true;
    // What a restore or backup killed in an earlier run left behind.
    SweepLeftovers(LeftoverFolders(DM->connectionInfo()));
    setOpLogTarget({[] { return DM ? DM->ADOConnection1() : QSqlDatabase(); }, [] { return LoginUser.OPid; }});
    return true;
}

namespace {

// The program runs already: a program folder or a program file others may write is said, not
// refused. The updater is judged as the start's swap left it.
QString programFilesOpen()
{
    const TrustFaults faults = programFileFaults(platform::AppPath(), runningExecutable());
    const ShippedFaults shipped =
        shippedFileFaults(languageFilePath(currentLanguage()), platform::appFile(QLatin1String(UpdaterFileName)));
    if (faults.empty() && shipped.empty())
        return {};
    WriteErrLog(QStringLiteral("Program"), programFilesTechnical(platform::AppPath(), faults, shipped));
    return programFilesText(platform::AppPath(), faults, shipped);
}

QString databaseFilesOpen()
{
    return databaseFilesOpenNotice(DM->wasOpenToOthers());
}

} // namespace

void TStartup::upgradeAndLoad()
{
    StartupHooks &hooks = startupHooks();
    QSqlDatabase db = DM->ADOConnection1();
    UpgradeDatabase(db);
    // One box for all: scripts in an open program folder are refused for the same cause.
    QStringList said{programFilesOpen(),
                     m_settingsFileFault ? settingsFileText(*std::exchange(m_settingsFileFault, std::nullopt))
                                         : QString(),
                     databaseFilesOpen()};
    TrustFaults refused;
    RunUpdateScripts(
        db, {},
        [](const ScriptOutcome &outcome) {
            WriteErrLog(QStringLiteral("UpSql"),
                        QFileInfo(outcome.file).fileName() + QStringLiteral(": ") + outcome.error);
        },
        &refused);
    if (!refused.empty()) {
        WriteErrLog(QStringLiteral("UpSql"),
                    QStringLiteral("no script run: ") + technicalWithMends(refused, ScriptKind::Update));
        said << updateScriptsRefusedText(refused);
    }
    said.removeAll(QString());
    // The program runs on: a notice, not an error.
    if (!said.isEmpty())
        ShowInfoBox(MsgCaption1, said.join(QStringLiteral("\n\n")), 1);
    runHook(hooks.loadStatusTable);
    runHook(hooks.loadBasePara);
}

bool TStartup::logIn()
{
    StartupHooks &hooks = startupHooks();
    if (hooks.login) {
        MainState.LoggedOn = hooks.login();
        return MainState.LoggedOn;
    }
    // No login dialog yet: the session belongs to the shipped administrator.
    LoginUser = TLoginUser{};
    LoginUser.OPName = QStringLiteral("ADMIN");
    LoginUser.DeptList = QStringLiteral("0");
    QSqlQuery query(DM->ADOConnection1());
    query.prepare(QStringLiteral("select OPid from OPinfo where upper(OPName)=:name"));
    query.bindValue(QStringLiteral(":name"), LoginUser.OPName);
    if (query.exec() && query.next())
        LoginUser.OPid = query.value(0).toInt();
    MainState.LoggedOn = true;
    MainState.ProvisionalLogin = true;
    return true;
}

void TStartup::Exit(const ExitChoices &choices)
{
    StartupHooks &hooks = startupHooks();
    m_frame.removeTrayIcon();
    Closing = true;
    runHook(hooks.stopUdpListener);
    m_frame.switchRealTimeOff();
    SaveSettingsAndStopServer(m_ini, choices.language, choices.style, !choices.bySignal);
    if (choices.backupAllowed && BaseSet.AutoBackupDB && MainState.DBConnected)
        runHook(hooks.backupDatabase);
}

bool SaveSettingsAndStopServer(platform::IniFile &attIni, const QString &language, const QString &style, bool say)
{
    bool saved = true;
    bool tooLarge = false;
    const auto note = [&](bool written) {
        saved = saved && written;
        tooLarge = tooLarge
            || (!written && platform::lastIniWriteFailure(attIni.path()) == platform::IniWriteFailure::TooLarge);
    };
    note(CoreSettings::LastRunTime.write(attIni,
                                         platform::Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    note(CoreSettings::Language.write(attIni, language));
    note(CoreSettings::Style.write(attIni, style));
    if (!LoginUser.OPName.isEmpty())
        note(CoreSettings::LogonUser.write(attIni, LoginUser.OPName));
    if (!saved) {
        // The writer kept the file as it was rather than make one the next start would set aside.
        const QString text = tooLarge
            ? FormatLangText(GetLangText("Resource", "SettingsFileFull",
                                         "设置文件 %s 将超过 %s 字节，本次的设置未保存，文件保持原样"),
                             {attIni.path(), QString::number(kMaxSettingsFileBytes)})
            : SettingsNotSavedText(attIni.path());
        WriteErrLog(QStringLiteral("Settings"), text);
        if (say)
            ShowInfoBox(MsgCaption1, text, 2);
    }
    runHook(startupHooks().stopServer);
    return saved;
}

namespace {

// The weekday's name in the program's language, not the system's (Monday is 1, as QDate counts).
QString weekdayName(int dayOfWeek)
{
    switch (dayOfWeek) {
    case 1: return GetLangText("Resource", "Weekday1", "星期一");
    case 2: return GetLangText("Resource", "Weekday2", "星期二");
    case 3: return GetLangText("Resource", "Weekday3", "星期三");
    case 4: return GetLangText("Resource", "Weekday4", "星期四");
    case 5: return GetLangText("Resource", "Weekday5", "星期五");
    case 6: return GetLangText("Resource", "Weekday6", "星期六");
    default: return GetLangText("Resource", "Weekday7", "星期日");
    }
}

} // namespace

QString clockText(const QDateTime &now)
{
    return now.toString(QStringLiteral("yyyy-MM-dd ")) + weekdayName(now.date().dayOfWeek()) + now.toString(QStringLiteral(" HH:mm:ss"));
}

} // namespace core
