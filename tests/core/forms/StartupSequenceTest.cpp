// The start-up and exit of the program, driven through the main window offscreen: a fresh
// program folder, the database made and upgraded, the window shown in a language, the session's
// settings saved at exit; the paths without a database, without a login and without a finished
// setup wizard; and the frame's own behaviour (skins, clock, page switching, closing, rights).

#include "core/database/DataModule.h"
#include "core/database/DbConnection.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/CaptionDialog.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/forms/StretchedImage.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/settings/ConnectionString.h"
#include "core/settings/OversizedSettings.h"
#include "core/settings/SettingsNotSaved.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/ChildLookup.h"
#include "support/OrdinaryUserAccess.h"
#include "support/PgPasswordRole.h"
#include "support/PgTestDatabase.h"
#include "support/QtPrinters.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TakenRights.h"
#include "support/TempProgramFolder.h"
#include "support/forms/MainWindowTest.h"
#include "support/forms/ProgramState.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

using namespace core;

// Not the shared window fixture: each test readies the folder before its window is made, as a start finds it.
class StartupSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startupHooks() = StartupHooks{};
        LoginUser = TLoginUser{};
        MainState = TMainState{};
        Closing = false;
        BaseSet = TBaseSet{};
        setRightsCheck(nullptr);
        StartupHooks &h = startupHooks();
        const auto record = [this](const char *name) { return [this, name] { calls.push_back(name); }; };
        h.initCodeTables = record("initCodeTables");
        h.createServerState = record("createServerState");
        h.loadStatusTable = record("loadStatusTable");
        h.loadBasePara = record("loadBasePara");
        h.startFaceControl = [this](int port) { calls.push_back("startFaceControl " + std::to_string(port)); };
        h.fillMachineList = record("fillMachineList");
        h.startUpdateCheck = record("startUpdateCheck");
        h.stopUdpListener = record("stopUdpListener");
        h.stopServer = record("stopServer");
        h.backupDatabase = record("backupDatabase");
    }
    void TearDown() override
    {
        startupHooks() = StartupHooks{};
        setRightsCheck(nullptr);
        setOpLogTarget({});
        Closing = false;
        // The exit sequence asks the application to quit while no loop runs, which makes every later
        // event loop (QSignalSpy::wait of other tests) return at once; running the loop once clears it.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    // Settings of a program that has run before, in a language, and the database it made.
    void writeSettings(const QString &language)
    {
        testsupport::markStartedBefore();
        auto ini = openAttIni();
        ini->writeString(QStringLiteral("System"), QStringLiteral("LastRunTime"),
                         QStringLiteral("2026-03-01 17:00:00"));
        ini->writeString(QStringLiteral("System"), QStringLiteral("Language"), language);
    }
    QString setting(const char *section, const char *key)
    {
        return openAttIni()->readString(QLatin1String(section), QLatin1String(key), QStringLiteral("<none>"));
    }
    bool called(const std::string &name) const { return std::find(calls.begin(), calls.end(), name) != calls.end(); }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedOperatorUi ui;
    platform::ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
    std::vector<std::string> calls;
};

struct LanguageCase {
    const char *language;
    const char *systemTab;
    const char *exitCaption;
    const char *operatorPanel;
    const char *exitQuestion;
    const char *clockAtShow; // 2026-03-04 05:06:07, a Wednesday: the day named in the language
    const char *clock;       // a second later
};

class StartupInLanguageTest : public StartupSequenceTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(StartupInLanguageTest, AFreshFolderGetsItsFoldersAndDatabaseAndExitSavesTheSession)
{
    const LanguageCase &c = GetParam();
    for (const char *name : {"Log", "DB", "Text"})
        QDir(folder.file(QLatin1String(name))).removeRecursively();
    testsupport::markFirstStart(QLatin1String(c.language));

    TDM dm;
    TFrmMain window;
    ASSERT_EQ(window.FormCreate(), std::nullopt);
    for (const char *name : {"Log", "DB", "Text"})
        EXPECT_TRUE(QFileInfo(folder.file(QLatin1String(name))).isDir()) << name;
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("DB/Palvenora.db"))).isFile());
    EXPECT_EQ(setting("System", "firstTime"), QStringLiteral("2026-03-04 05:06:07")) << "the first start is over";
    EXPECT_TRUE(MainState.DBConnected);
    EXPECT_TRUE(MainState.LoggedOn);
    EXPECT_TRUE(MainState.ProvisionalLogin); // no login dialog wired: the administrator
    EXPECT_EQ(LoginUser.OPName, QStringLiteral("ADMIN"));
    EXPECT_GT(LoginUser.OPid, 0);
    EXPECT_TRUE(ui.infos().empty());

    window.show();
    const std::vector<std::string> expected = {"initCodeTables", "createServerState", "loadStatusTable", "loadBasePara",
                                               "startFaceControl 33302", "fillMachineList", "startUpdateCheck"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(window.ribbon().tabCaption(0), QString::fromUtf8(c.systemTab));
    EXPECT_EQ(window.command(QStringLiteral("S_Exit"))->text(), QString::fromUtf8(c.exitCaption));
    EXPECT_EQ(window.statusPanelText(0), QString::fromUtf8(c.operatorPanel));
    EXPECT_EQ(window.statusPanelText(3), QString::fromUtf8(c.clockAtShow)) << "before the clock's first tick";

    clock.set(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 8)));
    window.Timer1Timer();
    EXPECT_EQ(window.statusPanelText(3), QString::fromUtf8(c.clock));

    calls.clear();
    ui.setNextAnswer(true);
    window.command(QStringLiteral("S_Exit"))->trigger();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].message, QString::fromUtf8(c.exitQuestion));
    EXPECT_TRUE(Closing);
    EXPECT_EQ(calls, (std::vector<std::string>{"stopUdpListener", "stopServer", "backupDatabase"}));
    EXPECT_EQ(setting("System", "LastRunTime"), QStringLiteral("2026-03-04 05:06:08"));
    EXPECT_EQ(setting("System", "Language"), QLatin1String(c.language));
    EXPECT_EQ(setting("System", "Style"), QStringLiteral("Blue"));
    EXPECT_EQ(setting("FormSetting", "LogonUser"), QStringLiteral("ADMIN"));

    // After Closing the clock stops for good.
    const QString last = window.statusPanelText(3);
    clock.advanceSeconds(5);
    window.Timer1Timer();
    EXPECT_FALSE(testsupport::child<QTimer>(window, "Timer1")->isActive());
    EXPECT_EQ(window.statusPanelText(3), last);
}

INSTANTIATE_TEST_SUITE_P(Languages, StartupInLanguageTest,
                         ::testing::Values(LanguageCase{"English", "System", "Exit", "Operator [ADMIN]",
                                                        "Exit the attendance management system?",
                                                        "2026-03-04 Wednesday 05:06:07", "2026-03-04 Wednesday 05:06:08"},
                                           LanguageCase{"Chinese", "系统管理", "退出系统", "登录用户[ADMIN]",
                                                        "确定要退出考勤管理系统吗？", "2026-03-04 星期三 05:06:07",
                                                        "2026-03-04 星期三 05:06:08"}),
                         [](const auto &info) { return std::string(info.param.language); });

// The language box names each language in the language shown, and keeps the file it stands for.
TEST_F(StartupSequenceTest, TheLanguageBoxNamesTheLanguagesInTheCurrentLanguage)
{
    writeSettings(QStringLiteral("Chinese"));
    TDM dm;
    TFrmMain window;
    ASSERT_EQ(window.FormCreate(), std::nullopt);
    window.show();
    auto *box = testsupport::child<QComboBox>(window, "C_Language");
    const auto names = [box] {
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        return shown;
    };
    EXPECT_EQ(names(), QStringList({QStringLiteral("中文"), QStringLiteral("英文")}));
    EXPECT_EQ(box->currentText(), QStringLiteral("中文"));

    const int english = box->findData(QStringLiteral("English"));
    ASSERT_GE(english, 0);
    box->setCurrentIndex(english);
    emit box->activated(english);
    EXPECT_EQ(names(), QStringList({QStringLiteral("Chinese"), QStringLiteral("English")}));
    EXPECT_EQ(box->currentText(), QStringLiteral("English"));
    EXPECT_EQ(window.ribbon().tabCaption(0), QStringLiteral("System"));
    EXPECT_EQ(setting("System", "Language"), QStringLiteral("English"));
}

TEST_F(StartupSequenceTest, WithoutADatabaseTheWindowOpensEmptyAndStillExitsCleanly)
{
    writeSettings(QStringLiteral("English"));
    folder.writeFile(QStringLiteral("DB/Palvenora.db"), QByteArray(4096, 'x')); // not a database
    bool loginAsked = false;
    startupHooks().login = [&] { return loginAsked = true; };

    TDM dm;
    TFrmMain window;
    ASSERT_EQ(window.FormCreate(), std::nullopt);
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].icon, 2); // what it says: UnopenedDatabaseTest
    EXPECT_FALSE(MainState.DBConnected);
    EXPECT_FALSE(loginAsked);
    EXPECT_FALSE(window.trayIcon()->isVisible());

    window.show();
    EXPECT_EQ(calls, (std::vector<std::string>{"initCodeTables", "createServerState", "startFaceControl 33302"}));
    QWidget *front = testsupport::child<QStackedWidget>(window, "workArea")->currentWidget();
    window.ribbon().setCurrentTab(1); // changing tabs changes nothing but the ribbon
    EXPECT_EQ(testsupport::child<QStackedWidget>(window, "workArea")->currentWidget(), front);

    calls.clear();
    testsupport::child<QAction>(window, "Exit1")->trigger(); // the tray menu's Exit does not ask
    EXPECT_TRUE(ui.questions().empty());
    EXPECT_EQ(calls, (std::vector<std::string>{"stopUdpListener", "stopServer"})); // no backup without data
    EXPECT_EQ(setting("System", "Language"), QStringLiteral("English"));
    EXPECT_EQ(setting("FormSetting", "LogonUser"), QStringLiteral("<none>")); // nobody logged on
}

// The box about a database that cannot be opened names that database in the language shown (the
// SQLite file, or the server, port and database, never the user or the password) and why it cannot
// be opened. A database that is there, or on a server that does not answer, and may hold data is
// not met with "configure the database again", which leads to an empty one made over it. After the
// box the window opens with nobody logged on; the failed start leaves the database's folder as it
// was (a read-only file keeps its mode, a missing folder or file is not made, no -wal or -shm is
// left), also for the default database of a program that has run before. A chosen database whose
// file is gone may have been moved: the box says to put it back, and that Apply makes an empty one;
// where none was ever chosen (the first run's wizard was left early), it says that Apply makes one.
// A read-only cause, mended as the box says, leaves a database the next start opens and saves to.
struct UnopenedDatabaseCase {
    const char *name;
    const char *language;
    enum {
        DamagedFile,
        GoneFile,
        MissingFolder,
        ReadOnly,
        NoServer,
        WrongPassword,
        ReadOnlyFile,
        UnwritableWal,
        UnwritableShm,
        UnwritableWalAndShm,
        DefaultGoneFile,
        DefaultMissingFolder,
    } fault;
    const char *firstLine;
    const char *where;
    const char *cause; // "%s": the missing folder, or the files that cannot be written in turn
    const char *advice = ""; // a last line, after the cause
};

constexpr QFileDevice::Permissions kReadOnlyMode =
    QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions kWritableMode = kReadOnlyMode | QFileDevice::WriteOwner;

// What a folder holds: each name with its mode and size; nothing when the folder is not there.
QStringList listing(const QString &folder)
{
    QStringList entries;
    for (const QString &name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        struct stat info {};
        if (::lstat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &info) == 0)
            entries << QStringLiteral("%1 %2 %3")
                           .arg(name)
                           .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'))
                           .arg(info.st_size);
    }
    return entries;
}

class UnopenedDatabaseTest : public StartupSequenceTest, public ::testing::WithParamInterface<UnopenedDatabaseCase> {
protected:
    void storeConnection(const DbConnectionInfo &info)
    {
        openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("DBConnection"),
                                  storedFromConnectionString(toConnectionString(info)));
    }
    static DbConnectionInfo sqliteFile(const QString &path)
    {
        DbConnectionInfo info;
        info.database = path;
        return info;
    }
};

TEST_P(UnopenedDatabaseTest, TheBoxNamesTheDatabaseAndTheCauseAndNobodyLogsOn)
{
    using U = UnopenedDatabaseCase;
    const UnopenedDatabaseCase &c = GetParam();
    writeSettings(QLatin1String(c.language));
    QTemporaryDir elsewhere;
    const QString programDb = folder.file(QStringLiteral("DB/Palvenora.db"));
    QString named = programDb;
    QStringList causePaths;
    std::unique_ptr<testsupport::PgPasswordRole> role;
    std::unique_ptr<testsupport::OrdinaryUserAccess> asUser;
    testsupport::TakenRights taken; // given back before the folder goes
    std::function<void()> mend;     // what the operator does about a read-only cause
    switch (c.fault) {
    case U::DamagedFile:
        folder.writeFile(QStringLiteral("DB/Palvenora.db"), QByteArray(4096, 'x')); // not a database
        break;
    case U::GoneFile:
        named = elsewhere.filePath(QStringLiteral("Gone.db"));
        storeConnection(sqliteFile(named));
        break;
    case U::MissingFolder:
        storeConnection(sqliteFile(programDb));
        ASSERT_TRUE(QDir(folder.file(QStringLiteral("DB"))).removeRecursively());
        causePaths = {folder.file(QStringLiteral("DB"))};
        break;
    case U::ReadOnly: {
        storeConnection(sqliteFile(programDb));
        asUser = std::make_unique<testsupport::OrdinaryUserAccess>(folder.path());
        ASSERT_TRUE(taken.take(programDb, QFileDevice::ReadOwner));
        ASSERT_TRUE(taken.take(folder.file(QStringLiteral("DB")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        mend = [&] {
            EXPECT_TRUE(
                QFile::setPermissions(folder.file(QStringLiteral("DB")), kWritableMode | QFileDevice::ExeOwner));
            EXPECT_TRUE(QFile::setPermissions(programDb, kWritableMode));
        };
        break;
    }
    case U::NoServer: {
        QTcpServer probe; // a port of this machine where nothing listens
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        const DbConnectionInfo info{DbConnectionInfo::Kind::Postgres, QStringLiteral("attendance"),
                                    QStringLiteral("127.0.0.1"),      probe.serverPort(),
                                    QStringLiteral("clerk"),          QStringLiteral("Secret-Pw-42")};
        probe.close();
        named = QStringLiteral("127.0.0.1:%1/attendance").arg(info.port);
        storeConnection(info);
        break;
    }
    case U::WrongPassword: {
        PALVENORA_REQUIRE_POSTGRES();
        role = std::make_unique<testsupport::PgPasswordRole>();
        ASSERT_TRUE(role->ok()) << role->error().toStdString();
        const DbConnectionInfo info = role->info(QStringLiteral("Secret-Pw-42"));
        named = databaseLocation(info);
        storeConnection(info);
        break;
    }
    case U::ReadOnlyFile: // in a folder the program may write
        storeConnection(sqliteFile(programDb));
        asUser = std::make_unique<testsupport::OrdinaryUserAccess>(folder.path());
        ASSERT_TRUE(QFile::setPermissions(programDb, kReadOnlyMode));
        mend = [&] { EXPECT_TRUE(QFile::setPermissions(programDb, kWritableMode)); }; // chmod 644
        break;
    case U::UnwritableWal:
    case U::UnwritableShm:
    case U::UnwritableWalAndShm: // beside a database that may be written, as a refused start used to leave them
        asUser = std::make_unique<testsupport::OrdinaryUserAccess>(folder.path());
        if (c.fault != U::UnwritableShm)
            causePaths << programDb + QStringLiteral("-wal");
        if (c.fault != U::UnwritableWal)
            causePaths << programDb + QStringLiteral("-shm");
        for (const QString &file : causePaths) {
            folder.writeFile(QDir(folder.path()).relativeFilePath(file),
                             file.endsWith(QStringLiteral("-wal")) ? QByteArray() : QByteArray(32768, '\0'));
            ASSERT_TRUE(QFile::setPermissions(file, kReadOnlyMode));
        }
        mend = [&] {
            for (const QString &file : causePaths)
                EXPECT_TRUE(QFile::setPermissions(file, kWritableMode));
        };
        break;
    case U::DefaultGoneFile: // no stored connection: the default database of a program that has run before
        ASSERT_TRUE(QFile::remove(programDb));
        break;
    case U::DefaultMissingFolder:
        ASSERT_TRUE(QDir(folder.file(QStringLiteral("DB"))).removeRecursively());
        causePaths = {folder.file(QStringLiteral("DB"))};
        break;
    }
    const bool onServer = c.fault == U::NoServer || c.fault == U::WrongPassword;
    const QString databaseFolder = QFileInfo(named).absolutePath();
    const QStringList before = onServer ? QStringList() : listing(databaseFolder);
    bool loginAsked = false;
    startupHooks().login = [&] { return loginAsked = true; };

    auto dm = std::make_unique<TDM>();
    auto window = std::make_unique<TFrmMain>();
    ASSERT_EQ(window->FormCreate(), std::nullopt);
    if (!onServer) {
        EXPECT_EQ(listing(databaseFolder), before) << "the database's folder is left as it was";
    }
    ASSERT_EQ(ui.infos().size(), 1u);
    const QString message = ui.infos()[0].message;
    QString cause = QString::fromUtf8(c.cause);
    for (const QString &path : causePaths)
        cause.replace(cause.indexOf(QStringLiteral("%s")), 2, path);
    EXPECT_EQ(message,
              QString::fromUtf8(c.firstLine) + QLatin1Char('\n') + QString::fromUtf8(c.where) + named
                  + QLatin1Char('\n') + cause
                  + (*c.advice ? QLatin1Char('\n') + QString::fromUtf8(c.advice) : QString()));
    EXPECT_FALSE(message.contains(QStringLiteral("Secret-Pw-42")));
    EXPECT_FALSE(message.contains(QStringLiteral("clerk")));
    if (role) {
        EXPECT_FALSE(message.contains(role->info({}).user));
    }
    EXPECT_EQ(ui.infos()[0].icon, 2);
    // The way to the database page is said with the captions the window shows.
    if (*c.advice || c.fault == U::DefaultGoneFile || c.fault == U::DefaultMissingFolder) {
        const TRibbon &ribbon = window->ribbon();
        EXPECT_TRUE(message.contains(ribbon.tabCaption(ribbon.tabIndex(QStringLiteral("dxRibbon1Tab2")))))
            << message.toStdString();
        EXPECT_TRUE(message.contains(window->command(QStringLiteral("S_DB"))->text())) << message.toStdString();
    }
    EXPECT_FALSE(MainState.DBConnected);
    EXPECT_FALSE(MainState.LoggedOn);
    EXPECT_FALSE(loginAsked);
    if (c.fault == U::ReadOnly) {
        EXPECT_GT(QFileInfo(programDb).size(), 0) << "the database is left as it was";
    }
    if (c.fault == U::ReadOnlyFile) {
        EXPECT_EQ(QFileInfo(programDb).permissions()
                      & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                  kReadOnlyMode)
            << "the operator's mode is kept";
    }
    if (c.fault == U::MissingFolder || c.fault == U::DefaultMissingFolder) {
        EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("DB"))))
            << "no empty folder in its place, which the next start would take for a missing file";
    }
    if (c.fault == U::DefaultGoneFile) {
        EXPECT_FALSE(QFileInfo::exists(programDb)) << "no empty database in its place";
    }
    if (mend) {
        window.reset();
        dm.reset();
        mend();
        dm = std::make_unique<TDM>();
        window = std::make_unique<TFrmMain>();
        ASSERT_EQ(window->FormCreate(), std::nullopt);
        EXPECT_EQ(ui.infos().size(), 1u) << "no box after the cause was mended";
        ASSERT_TRUE(MainState.DBConnected);
        QSqlQuery save(DM->ADOConnection1());
        EXPECT_TRUE(save.exec(QStringLiteral("insert into Userinfo (Userid, Name) values ('77', 'Mended')")))
            << save.lastError().text().toStdString();
    }
    asUser.reset();
    window->show();
}

constexpr const char *kEnglishCannotConnect = "Cannot connect to the database. Please configure the database again!";
constexpr const char *kChineseCannotConnect = "数据库连接失败，请重新配置数据库！";
constexpr const char *kEnglishKept =
    "Cannot open the database. It has been left as it is: mend the cause below rather than configure another database.";
constexpr const char *kChineseKept = "无法打开数据库，数据库保持原样：请排除下列原因，不要另行配置数据库。";
// A chosen database whose file went may have been moved.
constexpr const char *kEnglishGone = "If it was moved, put it back; System, Database, Apply makes a new, empty one.";
constexpr const char *kChineseGone =
    "如果数据库被移走了，请将其放回原处；在“系统管理”、“数据库设置”中点击“应用”会建立一个新的空数据库。";
// None was ever chosen (the first run's wizard was left before its database step).
constexpr const char *kEnglishNoneYet = "No database has been made yet: System, Database, Apply makes one.";
constexpr const char *kChineseNoneYet = "尚未建立数据库：请在“系统管理”、“数据库设置”中点击“应用”建立一个。";

using U = UnopenedDatabaseCase;
INSTANTIATE_TEST_SUITE_P(
    Databases, UnopenedDatabaseTest,
    ::testing::Values(
        U{"EnglishDamagedFile", "English", U::DamagedFile, kEnglishKept,
          "Database: ", "Cause: the database file is damaged, or it is not a database file."},
        U{"EnglishGoneFile", "English", U::GoneFile, kEnglishKept,
          "Database: ", "Cause: the database file does not exist.", kEnglishGone},
        U{"EnglishMissingFolder", "English", U::MissingFolder, kEnglishKept, "Database: ",
          "Cause: the folder %s does not exist, so the database file in it cannot be found.", kEnglishGone},
        U{"EnglishReadOnly", "English", U::ReadOnly, kEnglishKept,
          "Database: ", "Cause: the database file or its folder is read-only."},
        U{"EnglishNoServer", "English", U::NoServer, kEnglishKept,
          "Database: ", "Cause: no database server answers at that address and port."},
        U{"EnglishWrongPassword", "English", U::WrongPassword, kEnglishCannotConnect,
          "Database: ", "Cause: the server refused the password."},
        U{"ChineseDamagedFile", "Chinese", U::DamagedFile, kChineseKept, "数据库：",
          "原因：数据库文件已损坏，或不是数据库文件。"},
        U{"ChineseGoneFile", "Chinese", U::GoneFile, kChineseKept, "数据库：", "原因：数据库文件不存在。",
          kChineseGone},
        U{"ChineseMissingFolder", "Chinese", U::MissingFolder, kChineseKept, "数据库：",
          "原因：文件夹 %s 不存在，因此找不到其中的数据库文件。", kChineseGone},
        U{"ChineseReadOnly", "Chinese", U::ReadOnly, kChineseKept, "数据库：",
          "原因：数据库文件或其所在文件夹是只读的。"},
        U{"ChineseNoServer", "Chinese", U::NoServer, kChineseKept, "数据库：",
          "原因：在该地址和端口上没有数据库服务器应答。"},
        U{"ChineseWrongPassword", "Chinese", U::WrongPassword, kChineseCannotConnect, "数据库：",
          "原因：服务器拒绝了密码。"},
        U{"EnglishReadOnlyFile", "English", U::ReadOnlyFile, kEnglishKept,
          "Database: ", "Cause: the database file or its folder is read-only."},
        U{"ChineseReadOnlyFile", "Chinese", U::ReadOnlyFile, kChineseKept, "数据库：",
          "原因：数据库文件或其所在文件夹是只读的。"},
        U{"EnglishUnwritableWal", "English", U::UnwritableWal, kEnglishKept,
          "Database: ", "Cause: the file %s beside the database is read-only."},
        U{"ChineseUnwritableShm", "Chinese", U::UnwritableShm, kChineseKept, "数据库：",
          "原因：数据库文件旁的文件 %s 是只读的。"},
        U{"EnglishUnwritableWalAndShm", "English", U::UnwritableWalAndShm, kEnglishKept,
          "Database: ", "Cause: the files %s and %s beside the database are read-only."},
        U{"ChineseUnwritableWalAndShm", "Chinese", U::UnwritableWalAndShm, kChineseKept, "数据库：",
          "原因：数据库文件旁的文件 %s 和 %s 是只读的。"},
        U{"EnglishDefaultMissingFolder", "English", U::DefaultMissingFolder, kEnglishNoneYet,
          "Database: ", "Cause: the folder %s does not exist, so the database file in it cannot be found."},
        U{"ChineseDefaultGoneFile", "Chinese", U::DefaultGoneFile, kChineseNoneYet, "数据库：",
          "原因：数据库文件不存在。"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StartupSequenceTest, NobodyLoggingOnOrLeavingTheWizardEndsTheProgramWithAnExitCode)
{
    {
        writeSettings(QStringLiteral("English"));
        startupHooks().login = [] { return false; };
        TDM dm;
        TFrmMain window;
        EXPECT_EQ(window.FormCreate(), 0);
        EXPECT_FALSE(MainState.LoggedOn);
        EXPECT_FALSE(window.trayIcon()->isVisible());
    }
    {
        openAttIni()->deleteKey(QStringLiteral("System"), QStringLiteral("firstTime"));
        QString wizardLanguage;
        startupHooks().runSetupWizard = [&](const QString &language) {
            wizardLanguage = language;
            return false;
        };
        startupHooks().login = [] { return true; };
        TDM dm;
        TFrmMain window;
        EXPECT_EQ(window.FormCreate(), 0);
        EXPECT_FALSE(wizardLanguage.isEmpty());
        EXPECT_FALSE(MainState.DBConnected); // it ends before the database is opened
    }
}

TEST_F(StartupSequenceTest, ADamagedSettingsFileAndMissingPicturesFallBackToDefaults)
{
    folder.writeFile(QStringLiteral("Att.ini"), QByteArray("\xff\xfe\x00garbage[[[\n=\n[System\nStyle=\x01\x02", 30));
    QFile::remove(folder.file(QStringLiteral("Images/BackGround_Blue.png")));
    QFile::remove(folder.file(QStringLiteral("Images/Start.png")));

    TDM dm;
    TFrmMain window;
    EXPECT_EQ(window.FormCreate(), std::nullopt);
    EXPECT_EQ(window.skinName(), QStringLiteral("Blue"));
    EXPECT_TRUE(testsupport::child<TStretchedImage>(window, "Img_back")->picture().isNull());
    EXPECT_TRUE(MainState.DBConnected);
}

// A settings file far larger than any real one is not read (a 215 MB one took minutes and
// gigabytes): it is kept under a new name, err.log and a message say so, and the program starts
// with defaults.
TEST_F(StartupSequenceTest, ASettingsFileOverTheCapIsSetAsideAndTheProgramStartsWithDefaults)
{
    QByteArray huge = "[System]\r\nLanguage=English\r\nStyle=Black\r\nfirstTime=2026-01-01 00:00:00\r\n";
    while (huge.size() <= kMaxSettingsFileBytes)
        huge += "; padding padding padding padding padding padding padding padding padding\r\n";
    folder.writeFile(QStringLiteral("Att.ini"), huge);

    TDM dm;
    TFrmMain window;
    EXPECT_EQ(window.FormCreate(), std::nullopt);
    const QString keptAs = folder.file(QStringLiteral("Att.ini.too-large-20260304-050607"));
    QFile kept(keptAs);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "kept under a new name";
    EXPECT_EQ(kept.readAll(), huge) << "nothing lost";
    EXPECT_LT(QFileInfo(folder.file(QStringLiteral("Att.ini"))).size(), 4096) << "started with defaults";
    EXPECT_EQ(window.skinName(), QStringLiteral("Blue")) << "not the set-aside file's Black";
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_TRUE(ui.infos()[0].message.contains(keptAs)) << ui.infos()[0].message.toStdString();
    platform::IniFile errLog(folder.file(QStringLiteral("err.log")));
    EXPECT_TRUE(errLog.readString(QStringLiteral("Settings"), QStringLiteral("err")).contains(keptAs));

    // A file within the cap is read as it is.
    EXPECT_FALSE(SetAsideOversizedSettings(keptAs, kept.size()).has_value());
    EXPECT_TRUE(QFileInfo::exists(keptAs));
}

// A settings file with LF line ends just under the cap would pass it when exit rewrites it with
// CR LF: the writer keeps it as it was and the window says so, so that the next start reads it.
TEST_F(StartupSequenceTest, ExitNeverLeavesASettingsFileTheNextStartSetsAside)
{
    QByteArray nearly = "[System]\nLanguage=English\nStyle=Black\nfirstTime=2026-01-01 00:00:00\n";
    const QByteArray padding = "; padding padding padding padding padding padding padding padding padding\n";
    while (nearly.size() + padding.size() <= kMaxSettingsFileBytes)
        nearly += padding;
    folder.writeFile(QStringLiteral("Att.ini"), nearly);
    {
        TDM dm;
        TFrmMain window;
        ASSERT_EQ(window.FormCreate(), std::nullopt);
        EXPECT_EQ(window.skinName(), QStringLiteral("Black")) << "read, not set aside";
        testsupport::child<QAction>(window, "Exit1")->trigger();
    }
    const QString path = folder.file(QStringLiteral("Att.ini"));
    EXPECT_LE(QFileInfo(path).size(), kMaxSettingsFileBytes);
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), nearly);
    const QString said = QStringLiteral("The settings file %1 would grow beyond %2 bytes: the settings of this session "
                                        "were not saved and the file was kept as it was")
                             .arg(path)
                             .arg(kMaxSettingsFileBytes);
    EXPECT_TRUE(
        std::any_of(ui.infos().begin(), ui.infos().end(), [&](const auto &info) { return info.message == said; }));
    EXPECT_FALSE(SetAsideOversizedSettings(path).has_value()) << "the next start reads it";
}

// A first start whose choices cannot be stored (the installer's language, that the first run is
// over) says so once, in the language the window shows; the window opens all the same.
TEST_F(StartupSequenceTest, AFirstStartThatCannotStoreItsChoicesSaysSoOnce)
{
    // A directory in the file's place: no writer can replace it, whoever runs the test.
    const QString file = folder.file(QStringLiteral("Att.ini"));
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkdir(file));
    TDM dm;
    TFrmMain window;
    ASSERT_EQ(window.FormCreate(), std::nullopt);
    EXPECT_TRUE(MainState.DBConnected);
    EXPECT_EQ(ui.infoMessages(), QStringList{SettingsNotSavedText(file)});
}

TEST_F(StartupSequenceTest, AFolderThatCannotBeMadeIsNamedAndTheWindowOpensWithoutData)
{
    writeSettings(QStringLiteral("English"));
    QDir(folder.file(QStringLiteral("Log"))).removeRecursively();
    folder.writeFile(QStringLiteral("Log"), "a file where the folder belongs");
    TDM dm;
    TFrmMain window;
    EXPECT_EQ(window.FormCreate(), std::nullopt);
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("Cannot create the folder ") + folder.file(QStringLiteral("Log")));
    EXPECT_FALSE(MainState.DBConnected);
}

TEST_F(StartupSequenceTest, ExitWithoutTheBackupRightNeverBacksUp)
{
    writeSettings(QStringLiteral("English"));
    TDM dm;
    TFrmMain window;
    ASSERT_EQ(window.FormCreate(), std::nullopt);
    setRightsCheck([](const QString &name) { return name != QLatin1String("S_BackupToDB"); });
    calls.clear();
    testsupport::child<QAction>(window, "Exit1")->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"stopUdpListener", "stopServer"}));
}

// The window's own commands, without a start-up.
using WindowCommandsTest = testsupport::MainWindowTest;

TEST_F(WindowCommandsTest, ASkinWithoutItsBackgroundKeepsThePreviousOne)
{
    window->ApplySkin(QStringLiteral("Black"));
    EXPECT_TRUE(testsupport::child<TStretchedImage>(*window, "Img_back")
                    ->fileName()
                    .endsWith(QStringLiteral("BackGround_Black.png")));
    EXPECT_TRUE(testsupport::child<QAction>(*window, "S_Black")->isChecked());
    EXPECT_EQ(dialogSkin(), DialogSkin::Black);

    QFile::remove(folder.file(QStringLiteral("Images/BackGround_Silver.png")));
    testsupport::child<QAction>(*window, "S_Silver")->trigger();
    EXPECT_EQ(window->skinName(), QStringLiteral("Silver"));
    EXPECT_TRUE(testsupport::child<QAction>(*window, "S_Silver")->isChecked());
    EXPECT_FALSE(testsupport::child<QAction>(*window, "S_Black")->isChecked());
    EXPECT_EQ(dialogSkin(), DialogSkin::Silver);
    EXPECT_TRUE(testsupport::child<TStretchedImage>(*window, "Img_back")
                    ->fileName()
                    .endsWith(QStringLiteral("BackGround_Black.png")));

    window->ApplySkin(QStringLiteral("Green")); // any other name is Blue
    EXPECT_EQ(window->skinName(), QStringLiteral("Blue"));
    EXPECT_TRUE(testsupport::child<QAction>(*window, "S_blue")->isChecked());
}

TEST_F(WindowCommandsTest, PageSwitchesPressOneButtonAndRunThePagesLoader)
{
    int loaded = 0;
    window->registerPage({PageSlot::Settings, 3, nullptr, [&] { ++loaded; }, {}});
    window->ShowSettingsPage(3);
    EXPECT_EQ(testsupport::child<QTabWidget>(*window, "PageControl2")->currentWidget()->objectName(),
              QStringLiteral("TabSheet9"));
    EXPECT_EQ(loaded, 1);
    for (int code = 0; code < settingsPageButtons().size(); ++code)
        EXPECT_EQ(window->command(settingsPageButtons()[code])->isChecked(), code == 3) << code;

    window->ShowSettingsPage(13); // out of range: every button released, the page stays
    for (const QString &name : settingsPageButtons())
        EXPECT_FALSE(window->command(name)->isChecked()) << name.toStdString();
    EXPECT_EQ(testsupport::child<QTabWidget>(*window, "PageControl2")->currentIndex(), 3);

    window->ShowDataPage(5);
    EXPECT_EQ(testsupport::child<QTabWidget>(*window, "PageControl3")->currentWidget()->objectName(),
              QStringLiteral("TabSheet25"));
    EXPECT_EQ(testsupport::child<QStackedWidget>(*window, "Panel16")->currentWidget(),
              testsupport::child<QTabWidget>(*window, "PageControl3"));
    EXPECT_TRUE(window->command(QStringLiteral("S_ManagerLog"))->isChecked());
}

TEST_F(WindowCommandsTest, TheTerminalCommandsKeepTheirOrder)
{
    QStringList names;
    for (QAction *item : window->ribbon().group(QStringLiteral("dxBarManager1Bar18"))->actions())
        names << item->objectName();
    EXPECT_EQ(names, (QStringList{"S_SyncTime", "S_Init", "S_Set", "S_SetRing", "S_ReadNewRec", "S_ReadRec", "S_DelRec",
                                  "S_Backup", "S_Restore", "E_From3", "E_To3", "E_Uid3", "S_ReadRecord"}));
    EXPECT_FALSE(window->command(QStringLiteral("S_Init"))->isVisible());
    EXPECT_FALSE(window->command(QStringLiteral("S_ReadNewRec"))->isEnabled()); // no handler yet
}

TEST_F(WindowCommandsTest, AGovernedCommandRefusesWithoutTheRight)
{
    int ran = 0;
    window->bindCommand(QStringLiteral("S_AddU"), [&] { ++ran; });
    EXPECT_TRUE(window->command(QStringLiteral("S_AddU"))->isEnabled());
    setRightsCheck([](const QString &name) { return name != QLatin1String("S_AddU"); });
    window->command(QStringLiteral("S_AddU"))->trigger();
    EXPECT_EQ(ran, 0);
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].icon, 1);
    setRightsCheck(nullptr);
    window->command(QStringLiteral("S_AddU"))->trigger();
    EXPECT_EQ(ran, 1);
}

TEST_F(WindowCommandsTest, ClosingTheWindowAsksToExitOrMinimisesWithMinClose)
{
    window->show();
    ui.setNextAnswer(false); // the operator stays
    EXPECT_FALSE(window->close());
    EXPECT_EQ(ui.questions().size(), 1u);
    EXPECT_FALSE(Closing);

    window->setMinClose(true);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(ui.questions().size(), 1u); // no question
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        EXPECT_TRUE(window->isMinimized()); // no tray to come back from: minimised, not hidden
    }
}

} // namespace
