// The database and help commands through the main window offscreen: a backup from the data tab
// lands in BackUp/ and the navigation page says when; the database page, the help page and the
// about box open; and a program that started with a damaged database file reaches the database
// page although nobody is logged on, and leaves it with a working connection stored.

#include "core/database/DataModule.h"
#include "core/database/DbConnection.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/DatabaseCommands.h"
#include "core/forms/DatabasePage.h"
#include "core/forms/ExternalUrl.h"
#include "core/forms/FileChooser.h"
#include "core/forms/FrmAbout.h"
#include "core/forms/FrmMain.h"
#include "core/forms/HelpCommands.h"
#include "core/forms/Ribbon.h"
#include "core/forms/RibbonRights.h"
#include "core/language/LanguageTexts.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/settings/ConnectionString.h"
#include "core/startup/AppState.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "support/ChildLookup.h"
#include "support/EndBound.h"
#include "support/PgTestDatabase.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/forms/MainWindowTest.h"
#include "support/forms/ProgramState.h"
#include "support/forms/WhenShown.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace core;
using testsupport::Backend;

constexpr auto kGroupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Drops a server database this test had made (none for an empty name), with its connections.
struct DroppedAfterwards {
    QString name;
    ~DroppedAfterwards()
    {
        if (name.isEmpty())
            return;
        const QString connection = QStringLiteral("drop-made-database");
        {
            QSqlDatabase db = testsupport::addPgConnection(connection, testsupport::PgTestDatabase::serverInfo());
            if (db.open())
                QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
};

class DatabaseWindowTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        clock.emplace(
            QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))); // after the reset, which puts the system clock back
        openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("English"));
    }
    QString storedConnection() const
    {
        return connectionStringFromStored(
            openAttIni()->readString(QStringLiteral("System"), QStringLiteral("DBConnection")));
    }
    // The file SQLite has open on the data module's connection, as SQLite names it.
    static QString openedSqliteFile()
    {
        QSqlQuery q(DM->ADOConnection1());
        return q.exec(QStringLiteral("PRAGMA database_list")) && q.next() ? q.value(2).toString() : QString();
    }

    std::optional<platform::ManualClock> clock;
};

TEST_F(DatabaseWindowTest, BackupFromTheDataTabThenTheDatabasePageTheHelpAndTheAboutBox)
{
    folder.writeFile(QStringLiteral("UpdateClient.ini"), "[CurrentVer]\r\nVersion=2.1.0.7\r\n");
    InstallDatabaseCommands(*window);
    InstallHelpCommands(*window);
    ASSERT_NO_FATAL_FAILURE(startUp());
    ASSERT_TRUE(MainState.DBConnected);
    window->show();
    EXPECT_EQ(window->statusPanelText(1), QStringLiteral("Version [2.1.0.7]"));
    {
        QSqlQuery q(DM->ADOConnection1());
        ASSERT_TRUE(q.exec(QStringLiteral("insert into Userinfo(Userid, Name) values('7', 'Seven')")));
    }

    window->ribbon().setCurrentTab(window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab7")));
    window->command(QStringLiteral("S_BackupToDB"))->trigger();
    // The copy is written off the window's thread; the ribbon rests until it has ended.
    EXPECT_FALSE(window->ribbon().isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->ribbon().isEnabled(); }, testsupport::kHungAfterMs))
        << "the backup did not end";
    const QString backup = folder.file(QStringLiteral("BackUp/20260304.db"));
    ASSERT_TRUE(QFileInfo(backup).isFile());
    // The backup holds the whole database: owner-only, like the database itself.
    EXPECT_EQ(QFileInfo(backup).permissions() & kGroupOrOthers, QFileDevice::Permissions{});
    EXPECT_EQ(testsupport::child<QLabel>(*window, "lbl5")->text(), QStringLiteral("Last backup: 2026-03-04 05:06:07"));
    EXPECT_EQ(openAttIni()->readString(QStringLiteral("System"), QStringLiteral("DataBackDate")),
              QStringLiteral("2026-03-04 05:06:07"));
    EXPECT_EQ(ui.progressCaptionText, QStringLiteral("Back up database"));
    EXPECT_EQ(ui.progressStepText, QStringLiteral("Operation completed"));
    EXPECT_TRUE(window->ribbon().isEnabled());

    window->ribbon().setCurrentTab(window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab2")));
    window->command(QStringLiteral("S_DB"))->trigger();
    auto *pages = testsupport::child<QTabWidget>(*window, "PageControl2");
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabSheet16"));
    EXPECT_TRUE(window->command(QStringLiteral("S_DB"))->isChecked());
    EXPECT_EQ(testsupport::child<QLineEdit>(*window, "DB_1")->text(), folder.file(QStringLiteral("DB/Palvenora.db")));
    EXPECT_EQ(testsupport::child<QLineEdit>(*window, "DB_4")->echoMode(), QLineEdit::Password);

    window->ribbon().setCurrentTab(window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab8")));
    window->command(QStringLiteral("S_Help"))->trigger();
    auto *browser = testsupport::child<QTextBrowser>(*window, "WebBrowser1");
    EXPECT_EQ(testsupport::child<QStackedWidget>(*window, "Panel16")->currentWidget(), browser);
    EXPECT_EQ(browser->source().toLocalFile(), folder.file(QStringLiteral("Help/English/index.html")));
    EXPECT_TRUE(window->command(QStringLiteral("S_Help"))->isChecked());

    QString aboutVersion;
    testsupport::whenShown<TFrmAbout>([&](TFrmAbout *about) {
        aboutVersion = about->Label2->text();
        about->accept();
    });
    window->command(QStringLiteral("S_About"))->trigger();
    EXPECT_TRUE(aboutVersion.endsWith(QStringLiteral("\n\n2.1.0.7")));

    // With a database, the page needs the operator's right like any other command.
    setRightsCheck([](const QString &name) { return name != QLatin1String("S_DB"); });
    window->ribbon().setCurrentTab(window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab2")));
    const size_t before = ui.infos().size();
    window->command(QStringLiteral("S_DB"))->trigger();
    ASSERT_EQ(ui.infos().size(), before + 1);
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("You have no right to do this!"));
    EXPECT_NE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet16"));

    // Leaving backs up silently when automatic backup is on.
    setRightsCheck(nullptr);
    BaseSet.AutoBackupDB = true;
    clock->set(QDateTime(QDate(2026, 3, 5), QTime(18, 0, 0)));
    testsupport::child<QAction>(*window, "Exit1")->trigger();
    EXPECT_TRUE(Closing);
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("BackUp/20260305.db"))).isFile());
    EXPECT_EQ(openAttIni()->readString(QStringLiteral("System"), QStringLiteral("DataBackDate")),
              QStringLiteral("2026-03-05 18:00:00"));
}

// The help tab: the question and FAQ pages are shipped and shown in the help viewer in the
// window's language; a web address comes only from the settings, and one that cannot be opened is
// said. The pressed item is the page shown: never the about box, never two at once.
TEST_F(DatabaseWindowTest, TheHelpTabShowsItsOwnPagesAndSaysWhatItCannotOpen)
{
    openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("Chinese"));
    InstallHelpCommands(*window);
    ASSERT_NO_FATAL_FAILURE(startUp());
    window->show();
    QList<QUrl> opened;
    setUrlOpener([&](const QUrl &url) {
        opened << url;
        return url.host() != QLatin1String("unreachable.example");
    });
    window->ribbon().setCurrentTab(window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab8")));
    auto *browser = testsupport::child<QTextBrowser>(*window, "WebBrowser1");
    const QStringList items = {QStringLiteral("S_AskQuestion"), QStringLiteral("S_Question"), QStringLiteral("S_Help"),
                               QStringLiteral("S_About")};
    const auto pressed = [&] {
        QStringList names;
        for (const QString &name : items)
            if (window->command(name)->isChecked())
                names << name;
        return names;
    };
    const struct {
        const char *command, *page;
    } pages[] = {{"S_AskQuestion", "Help/Chinese/question.html"},
                 {"S_Question", "Help/Chinese/faq.html"},
                 {"S_Help", "Help/Chinese/index.html"}};
    for (const auto &page : pages) {
        window->command(QLatin1String(page.command))->trigger();
        EXPECT_EQ(browser->source().toLocalFile(), folder.file(QLatin1String(page.page)));
        EXPECT_EQ(pressed(), QStringList{QLatin1String(page.command)});
    }
    window->command(QStringLiteral("S_Question"))->trigger();
    EXPECT_TRUE(browser->toPlainText().startsWith(QStringLiteral("常见问题"))) << browser->toPlainText().toStdString();

    QString closeCaption;
    testsupport::whenShown<TFrmAbout>([&closeCaption](TFrmAbout *about) {
        auto *close = testsupport::child<QPushButton>(*about, "S_Close");
        closeCaption = close->isVisible() ? close->text() : QString();
        close->click();
    });
    window->command(QStringLiteral("S_About"))->trigger();
    EXPECT_EQ(closeCaption, QStringLiteral("关闭"));
    EXPECT_EQ(pressed(), QStringList{QStringLiteral("S_Question")}) << "the about box is no page";
    EXPECT_TRUE(opened.isEmpty()) << "no address of its own";
    EXPECT_TRUE(ui.infos().empty());

    // An address set by the administrator opens outside; one that cannot be opened is said, and
    // the window keeps showing its page.
    openAttIni()->writeString(QStringLiteral("Help"), QStringLiteral("FaqUrl"),
                              QStringLiteral("https://faq.example/list"));
    openAttIni()->writeString(QStringLiteral("Help"), QStringLiteral("AskQuestionUrl"),
                              QStringLiteral("https://unreachable.example/ask"));
    window->command(QStringLiteral("S_Help"))->trigger();
    window->command(QStringLiteral("S_Question"))->trigger();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://faq.example/list"))});
    EXPECT_TRUE(ui.infos().empty());
    window->command(QStringLiteral("S_AskQuestion"))->trigger();
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(
        ui.infos()[0].message,
        QStringLiteral(
            "无法打开网址 https://unreachable.example/ask。请确认已安装网页浏览器，并检查 Att.ini 中 [Help] 段的网址是否正确。"));
    EXPECT_EQ(browser->source().toLocalFile(), folder.file(QStringLiteral("Help/Chinese/index.html")));
    EXPECT_EQ(pressed(), QStringList{QStringLiteral("S_Help")});
    // Only web addresses are opened.
    openAttIni()->writeString(QStringLiteral("Help"), QStringLiteral("FaqUrl"), QStringLiteral("file:///etc/passwd"));
    const auto tried = opened.size();
    window->command(QStringLiteral("S_Question"))->trigger();
    EXPECT_EQ(opened.size(), tried);
    ASSERT_EQ(ui.infos().size(), 2u);
    EXPECT_TRUE(ui.infos()[1].message.contains(QStringLiteral("file:///etc/passwd")));

    // Update: this build has no updater, and the message says what to do instead.
    window->command(QStringLiteral("S_UpdateProg"))->trigger();
    ASSERT_EQ(ui.infos().size(), 3u);
    EXPECT_TRUE(ui.infos()[2].message.startsWith(QStringLiteral("本安装没有升级程序")))
        << ui.infos()[2].message.toStdString();
}

// Update in a build without an updater: the box is a notice (caption and icon of information) of
// how to update instead, and the help page pressed before is released: Update was the last command.
TEST_F(DatabaseWindowTest, UpdateWithoutAnUpdaterIsANoticeAndReleasesTheHelpPage)
{
    InstallHelpCommands(*window);
    ASSERT_NO_FATAL_FAILURE(startUp());
    window->show();
    window->ribbon().setCurrentTab(window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab8")));
    window->command(QStringLiteral("S_Question"))->trigger();
    ASSERT_TRUE(window->command(QStringLiteral("S_Question"))->isChecked());

    window->command(QStringLiteral("S_UpdateProg"))->trigger();
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].caption, QStringLiteral("Information"));
    EXPECT_EQ(ui.infos()[0].icon, 1) << "a notice, not an error";
    EXPECT_TRUE(ui.infos()[0].message.contains(QStringLiteral("Update.exe"))) << ui.infos()[0].message.toStdString();
    for (const char *page : {"S_AskQuestion", "S_Question", "S_Help"})
        EXPECT_FALSE(window->command(QLatin1String(page))->isChecked()) << page;
}

// Both help pages say that backup and restore are on the data tab, by the ribbon's own captions,
// and that the database page only chooses the database.
TEST_F(DatabaseWindowTest, TheHelpSendsBackupsToTheDataTab)
{
    for (const char *language : {"English", "Chinese"}) {
        setCurrentLanguage(QLatin1String(language));
        const auto caption = [](const char *key) {
            return QStringLiteral("<b>%1</b>")
                .arg(GetLangText(QStringLiteral("FrmMain"), QLatin1String(key), QString()));
        };
        QFile file(folder.file(QStringLiteral("Help/%1/index.html").arg(QLatin1String(language))));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList paragraphs = QString::fromUtf8(file.readAll()).split(QStringLiteral("<p>"));
        for (const char *command : {"S_BackupToDB.Caption", "S_RestoreFromDB.Caption", "S_DB.Caption"}) {
            bool named = false;
            for (const QString &paragraph : paragraphs)
                if (paragraph.contains(caption(command))) {
                    named = true;
                    EXPECT_TRUE(paragraph.contains(caption("dxRibbon1Tab7.Caption")))
                        << language << ": " << paragraph.toStdString();
                }
            EXPECT_TRUE(named) << language << " names no " << command;
        }
    }
    setCurrentLanguage(QString());
}

TEST_F(DatabaseWindowTest, ADamagedDatabaseIsReplacedFromTheDatabasePageWithoutAnOperator)
{
    folder.writeFile(QStringLiteral("DB/Palvenora.db"), QByteArray(4096, 'x')); // not a database
    InstallDatabaseCommands(*window);
    InstallRightsCheck(*window); // nobody is logged on: every governed command is refused
    ASSERT_NO_FATAL_FAILURE(startUp());
    ASSERT_FALSE(MainState.DBConnected);
    window->show();
    ASSERT_EQ(ui.infos().size(), 1u); // the start-up's LinkDBError

    window->command(QStringLiteral("S_BackupToDB"))->trigger();
    ASSERT_EQ(ui.infos().size(), 2u);
    EXPECT_EQ(ui.infos()[1].message, QStringLiteral("You have no right to do this!"));

    window->command(QStringLiteral("S_DB"))->trigger();
    EXPECT_EQ(ui.infos().size(), 2u) << "the database page needs no operator";
    EXPECT_EQ(testsupport::child<QTabWidget>(*window, "PageControl2")->currentWidget()->objectName(),
              QStringLiteral("TabSheet16"));
    EXPECT_EQ(testsupport::child<QLineEdit>(*window, "DB_1")->text(), folder.file(QStringLiteral("DB/Palvenora.db")))
        << "the connection that failed is shown to be corrected";

    const QString fresh = folder.file(QStringLiteral("DB/Fresh.db"));
    QString offered;
    setFileChooser([&](const FileChoice &choice) {
        offered = choice.filter;
        EXPECT_TRUE(choice.mayBeNew);
        return fresh; // NOLINT(performance-no-automatic-move): a lambda's capture, which is never moved from
    });
    testsupport::child<QToolButton>(*window, "SpeedButton4")->click();
    EXPECT_EQ(offered, QStringLiteral("SQLite database (*.db)|*.db"));
    EXPECT_EQ(testsupport::child<QLineEdit>(*window, "DB_1")->text(), fresh);

    testsupport::child<QPushButton>(*window, "Button5")->click();
    ASSERT_EQ(ui.infos().size(), 3u);
    EXPECT_EQ(ui.infos()[2].message, QStringLiteral("The database is set. Please start the program again!"));
    EXPECT_TRUE(QFileInfo(fresh).isFile());
    EXPECT_EQ(storedConnection(), QStringLiteral("Driver=QSQLITE;Database=DB/Fresh.db"))
        << "in the program folder: relative";
    EXPECT_TRUE(Closing) << "the program ends; the next start uses the new database";
}

// The database page stores a file inside the program folder relative to it, as the setup wizard
// does: the folder moved elsewhere opens its own database. A file elsewhere is stored as it is and
// opened there after the move.
TEST_F(DatabaseWindowTest, TheDatabasePageStoresAFileInTheProgramFolderRelativeToIt)
{
    QTemporaryDir elsewhere;
    const QString home = QDir::cleanPath(folder.path());
    const QString movedTo = home + QStringLiteral("-moved");
    const struct {
        const char *name;
        QString chosen;      // what the file chooser gives
        QString stored;      // the file of the stored connection
        QString openedMoved; // the file opened once the program folder has moved
    } cases[] = {
        {"in the program folder", folder.file(QStringLiteral("DB/Fresh.db")), QStringLiteral("DB/Fresh.db"),
         movedTo + QStringLiteral("/DB/Fresh.db")},
        {"elsewhere", elsewhere.filePath(QStringLiteral("Other.db")), elsewhere.filePath(QStringLiteral("Other.db")),
         elsewhere.filePath(QStringLiteral("Other.db"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reopen();
        openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("DBConnection"), QString());
        InstallDatabaseCommands(*window);
        ASSERT_NO_FATAL_FAILURE(startUp());
        ASSERT_TRUE(MainState.DBConnected);
        window->command(QStringLiteral("S_DB"))->trigger();
        setFileChooser([&c](const FileChoice &) { return c.chosen; });
        testsupport::child<QToolButton>(*window, "SpeedButton4")->click();
        testsupport::child<QPushButton>(*window, "Button5")->click();
        ASSERT_FALSE(ui.infos().empty());
        ASSERT_EQ(ui.infos().back().message, QStringLiteral("The database is set. Please start the program again!"));
        EXPECT_EQ(storedConnection(), QStringLiteral("Driver=QSQLITE;Database=") + c.stored);

        // The program folder moves; the next start there opens the stored database.
        ASSERT_TRUE(QDir().rename(home, movedTo));
        platform::setAppPath(movedTo);
        reopen();
        const bool started = window->FormCreate() == std::nullopt && MainState.DBConnected;
        const QString opened = started ? openedSqliteFile() : QString();
        EXPECT_FALSE(QFileInfo::exists(home)) << "nothing made where the folder was";
        ASSERT_TRUE(QDir().rename(movedTo, home));
        platform::setAppPath(home);
        reopen();
        ASSERT_TRUE(started) << ui.infoMessages().join('\n').toStdString();
        EXPECT_EQ(opened, c.openedMoved);
    }
}

// A restore that failed after letting the database go connects the program to it again; a SQLite
// file that has gone meanwhile is then a failed connection, and no empty database is made in its
// place (SQLite only: a server database is never created by connecting).
// While a download, the real-time monitor or scheduled work writes (each holds OpRunning for its
// whole run), the restore is refused before a file is asked for and the database stays open and
// as it was; once that work has ended the restore asks for its file again.
TEST_F(DatabaseWindowTest, ARestoreWhileOtherWorkRunsIsRefusedBeforeAnythingIsAsked)
{
    InstallDatabaseCommands(*window);
    ASSERT_NO_FATAL_FAILURE(startUp());
    ASSERT_TRUE(MainState.DBConnected);
    {
        QSqlQuery q(DM->ADOConnection1());
        ASSERT_TRUE(q.exec(QStringLiteral("insert into Userinfo(Userid, Name) values('7', 'Seven')")));
    }
    int asked = 0;
    setFileChooser([&](const FileChoice &) {
        ++asked;
        return QString(); // Cancel
    });
    window->ribbon().setCurrentTab(window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab7")));

    OpRunning = true;
    const size_t before = ui.infos().size();
    window->command(QStringLiteral("S_RestoreFromDB"))->trigger();
    ASSERT_EQ(ui.infos().size(), before + 1);
    EXPECT_EQ(
        ui.infos().back().message,
        QStringLiteral("A download, the real-time monitor or scheduled work is running: restore the database once it "
                       "has ended."));
    EXPECT_EQ(asked, 0) << "no file is asked for";
    EXPECT_TRUE(MainState.DBConnected) << "the database is not let go";
    EXPECT_TRUE(OpRunning) << "the running work keeps its flag";
    EXPECT_TRUE(window->ribbon().isEnabled());
    {
        QSqlQuery q(DM->ADOConnection1());
        ASSERT_TRUE(q.exec(QStringLiteral("select Name from Userinfo where Userid = '7'")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("Seven"));
    }

    OpRunning = false;
    window->command(QStringLiteral("S_RestoreFromDB"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->ribbon().isEnabled() && !OpRunning; }, testsupport::kHungAfterMs));
    EXPECT_EQ(asked, 1) << "with the work ended the restore asks for its file";
    EXPECT_TRUE(MainState.DBConnected) << "nothing chosen, nothing let go";
    setFileChooser(nullptr);
}

TEST_F(DatabaseWindowTest, AfterAFailedRestoreADatabaseFileThatHasGoneIsNotMadeAgain)
{
    InstallDatabaseCommands(*window);
    ASSERT_NO_FATAL_FAILURE(startUp());
    ASSERT_TRUE(MainState.DBConnected);
    const QString file = DM->connectionInfo().sqliteFilePath();
    ASSERT_TRUE(QFileInfo(file).isFile());
    const auto letGo = [] {
        MainState.DBConnected = false;
        DM->Disconnect();
    };

    letGo();
    ReopenDatabaseAfterRestore();
    EXPECT_TRUE(MainState.DBConnected) << "the file is there";

    letGo();
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
    ReopenDatabaseAfterRestore();
    EXPECT_FALSE(MainState.DBConnected);
    EXPECT_FALSE(QFileInfo::exists(file)) << "no empty database in its place";
}

// A new database of ours at `file` whose person 1 is called `name`.
void makeDatabaseWithPersonOne(const QString &file, const QString &name)
{
    DbConnectionInfo info;
    info.database = file;
    const QString connection = QStringLiteral("made-for-the-test");
    const DbOpenResult made = openDatabase(info, connection);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    {
        QSqlQuery q(QSqlDatabase::database(connection, false));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into Userinfo(Userid, Name) values('1', '%1')").arg(name)))
            << q.lastError().text().toStdString();
    }
    closeDatabase(connection);
}

QString personOneOfTheProgram()
{
    QSqlQuery q(DM->ADOConnection1());
    return q.exec(QStringLiteral("select Name from Userinfo where Userid = '1'")) && q.next() ? q.value(0).toString()
                                                                                              : QString();
}

QString canonical(const QString &file)
{
    return QFileInfo(file).canonicalFilePath();
}

// priv/up -> real/DB: to the kernel priv/up/../DB/Palvenora.db is real/DB/Palvenora.db, to a
// reading of the text priv/DB/Palvenora.db. The page stores the path as typed, relative to the
// program folder, and the next start opens the kernel's file.
TEST_F(DatabaseWindowTest, ThePageStoresUpAfterALinkAsTypedAndTheKernelsFileIsOpened)
{
    const QString home = folder.path();
    ASSERT_NO_FATAL_FAILURE(
        makeDatabaseWithPersonOne(home + QStringLiteral("real/DB/Palvenora.db"), QStringLiteral("Kernel")));
    ASSERT_NO_FATAL_FAILURE(
        makeDatabaseWithPersonOne(home + QStringLiteral("priv/DB/Palvenora.db"), QStringLiteral("Text")));
    ASSERT_TRUE(QFile::link(home + QStringLiteral("real/DB"), home + QStringLiteral("priv/up")));
    InstallDatabaseCommands(*window);
    ASSERT_NO_FATAL_FAILURE(startUp());
    window->command(QStringLiteral("S_DB"))->trigger();
    testsupport::child<QLineEdit>(*window, "DB_1")->setText(home + QStringLiteral("priv/up/../DB/Palvenora.db"));
    testsupport::child<QPushButton>(*window, "Button5")->click();
    ASSERT_FALSE(ui.infos().empty());
    ASSERT_EQ(ui.infos().back().message, QStringLiteral("The database is set. Please start the program again!"));
    EXPECT_EQ(storedConnection(), QStringLiteral("Driver=QSQLITE;Database=priv/up/../DB/Palvenora.db"));

    reopen();
    ASSERT_NO_FATAL_FAILURE(startUp());
    ASSERT_TRUE(MainState.DBConnected) << ui.infoMessages().join('\n').toStdString();
    EXPECT_EQ(canonical(openedSqliteFile()), canonical(home + QStringLiteral("real/DB/Palvenora.db")));
    EXPECT_EQ(personOneOfTheProgram(), QStringLiteral("Kernel"));
}

// data -> first: the program opened first/Palvenora.db. While a restore has let the database go the
// link is repointed to second/ and the restore is stopped: the program opens the database it had
// open, as the workers would, not what the settings' path leads to now.
TEST_F(DatabaseWindowTest, AfterAStoppedRestoreTheProgramOpensTheDatabaseItHadOpen)
{
    const QString home = folder.path();
    ASSERT_NO_FATAL_FAILURE(
        makeDatabaseWithPersonOne(home + QStringLiteral("first/Palvenora.db"), QStringLiteral("First")));
    ASSERT_NO_FATAL_FAILURE(
        makeDatabaseWithPersonOne(home + QStringLiteral("second/Palvenora.db"), QStringLiteral("Second")));
    ASSERT_TRUE(QFile::link(home + QStringLiteral("first"), home + QStringLiteral("data")));
    openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("DBConnection"),
                              storedFromConnectionString(QStringLiteral("Driver=QSQLITE;Database=data/Palvenora.db")));
    InstallDatabaseCommands(*window);
    ASSERT_NO_FATAL_FAILURE(startUp());
    ASSERT_TRUE(MainState.DBConnected) << ui.infoMessages().join('\n').toStdString();
    ASSERT_EQ(personOneOfTheProgram(), QStringLiteral("First"));

    window->ribbon().setCurrentTab(window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab7")));
    window->command(QStringLiteral("S_BackupToDB"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->ribbon().isEnabled(); }, testsupport::kHungAfterMs))
        << "the backup did not end";
    const QString backup = folder.file(QStringLiteral("BackUp/20260304.db"));
    ASSERT_TRUE(QFileInfo(backup).isFile());

    bool repointed = false;
    QObject letGo;
    QObject::connect(DM, &TDM::connectionChanged, &letGo, [&](bool connected) {
        if (connected || repointed)
            return;
        repointed = QFile::remove(home + QStringLiteral("data"))
            && QFile::link(home + QStringLiteral("second"), home + QStringLiteral("data"));
        ui.pressStop();
    });
    setFileChooser([&backup](const FileChoice &) {
        return backup; // NOLINT(performance-no-automatic-move): a lambda's capture, which is never moved from
    });
    window->command(QStringLiteral("S_RestoreFromDB"))->trigger();
    const bool ended =
        QTest::qWaitFor([&] { return repointed && window->ribbon().isEnabled(); }, testsupport::kHungAfterMs);
    setFileChooser(nullptr);
    ASSERT_TRUE(ended) << "the restore did not end, or the database was not let go";
    EXPECT_EQ(ui.progressStepText, QStringLiteral("Operation stopped"));
    ASSERT_TRUE(MainState.DBConnected) << ui.infoMessages().join('\n').toStdString();
    EXPECT_EQ(canonical(openedSqliteFile()), canonical(home + QStringLiteral("first/Palvenora.db")));
    EXPECT_EQ(personOneOfTheProgram(), QStringLiteral("First"));
}

// A database the program makes names its root department in the language shown, as department 1;
// a database that exists keeps the name it has. The root names of both languages:
struct RootName {
    const char *language;
    const char *name;
};
constexpr RootName kRootNames[] = {{"English", "Head office"}, {"Chinese", "总公司"}};

QStringList departments(QSqlDatabase db)
{
    QStringList rows;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("select Deptid, DeptName, SupDeptid from Dept order by Deptid")))
        while (q.next())
            rows << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    return rows;
}

TEST_F(DatabaseWindowTest, TheFirstStartsDatabaseNamesItsRootDepartmentInTheLanguageShown)
{
    for (const RootName &c : kRootNames) {
        SCOPED_TRACE(c.language);
        reopen();
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(folder.file(QStringLiteral("DB/Palvenora.db") + suffix));
        testsupport::markFirstStart(QLatin1String(c.language)); // only the first start makes it
        ASSERT_NO_FATAL_FAILURE(startUp());
        ASSERT_TRUE(DM->databaseCreated());
        EXPECT_EQ(departments(DM->ADOConnection1()),
                  QStringList{QStringLiteral("1|%1|0").arg(QString::fromUtf8(c.name))});

        // The next start in the other language opens the same database: its name stays.
        reopen();
        openAttIni()->writeString(
            QStringLiteral("System"), QStringLiteral("Language"),
            QLatin1String(c.language == kRootNames[0].language ? kRootNames[1].language : kRootNames[0].language));
        ASSERT_NO_FATAL_FAILURE(startUp());
        ASSERT_FALSE(DM->databaseCreated());
        EXPECT_EQ(departments(DM->ADOConnection1()),
                  QStringList{QStringLiteral("1|%1|0").arg(QString::fromUtf8(c.name))});
    }
}

// The database page makes a new SQLite file or a new server database; either names its root
// department in the language shown.
class NewDatabaseFromThePageTest : public DatabaseWindowTest,
                                   public ::testing::WithParamInterface<testsupport::Backend> {};

TEST_P(NewDatabaseFromThePageTest, NamesItsRootDepartmentInTheLanguageShown)
{
    PALVENORA_REQUIRE_BACKEND(GetParam());
    QTemporaryDir elsewhere;
    int files = 0;
    for (const RootName &c : kRootNames) {
        SCOPED_TRACE(c.language);
        reopen();
        openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QLatin1String(c.language));
        InstallDatabaseCommands(*window);
        ASSERT_NO_FATAL_FAILURE(startUp());
        window->command(QStringLiteral("S_DB"))->trigger();
        DbConnectionInfo wanted;
        if (GetParam() == testsupport::Backend::Sqlite) {
            wanted.database = elsewhere.filePath(QStringLiteral("New%1.db").arg(++files));
            setFileChooser([&wanted](const FileChoice &) { return wanted.database; });
            testsupport::child<QToolButton>(*window, "SpeedButton4")->click();
        } else {
            wanted = testsupport::PgTestDatabase::serverInfo(
                QStringLiteral("palvenora_root_%1")
                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
            testsupport::child<QRadioButton>(*window, "RB_S")->click();
            testsupport::child<QLineEdit>(*window, "DB_2")->setText(wanted.host);
            testsupport::child<QSpinBox>(*window, "DB_7")->setValue(wanted.port);
            testsupport::child<QLineEdit>(*window, "DB_3")->setText(wanted.user);
            testsupport::child<QLineEdit>(*window, "DB_4")->setText(wanted.password);
            testsupport::child<QLineEdit>(*window, "DB_5")->setText(wanted.database);
            ui.setNextAnswer(true); // create the database that does not exist
        }
        const DroppedAfterwards drop{GetParam() == testsupport::Backend::Postgres ? wanted.database : QString()};
        testsupport::child<QPushButton>(*window, "Button5")->click();
        ASSERT_FALSE(ui.infos().empty());
        ASSERT_TRUE(Closing) << ui.infoMessages().join('\n').toStdString(); // stored and ending: it was made

        const DbOpenResult opened = openDatabase(wanted, QStringLiteral("made-by-the-page"), MissingSqliteFile::Refuse);
        ASSERT_TRUE(opened.ok) << opened.error.toStdString();
        EXPECT_EQ(departments(QSqlDatabase::database(QStringLiteral("made-by-the-page"), false)),
                  QStringList{QStringLiteral("1|%1|0").arg(QString::fromUtf8(c.name))});
        closeDatabase(QStringLiteral("made-by-the-page"));
        reopen(); // the window lets go of the server database before it is dropped
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, NewDatabaseFromThePageTest,
                         ::testing::Values(testsupport::Backend::Sqlite, testsupport::Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace

// The data tab's restore through the main window, on each database: the box's first line names
// what is at fault, what SQLite reports is said in the language shown with its own words after it,
// and the progress window ends on the outcome, in that language, its bar full only on success.
class RestoreWindowTest : public testsupport::MainWindowTest {
protected:
    explicit RestoreWindowTest(Backend backend) : MainWindowTest(backend) {}
    void SetUp() override
    {
        MainWindowTest::SetUp();
        clock.emplace(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        InstallDatabaseCommands(*window);
        ASSERT_NO_FATAL_FAILURE(startUp());
        ASSERT_TRUE(MainState.DBConnected);
        window->ribbon().setCurrentTab(window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab7")));
        exec(QStringLiteral("insert into Userinfo(Userid, Name) values('7', 'Seven')"));
    }
    void TearDown() override
    {
        setFileChooser(nullptr);
        MainWindowTest::TearDown();
    }
    bool sqlite() const { return !server; }

    // Today's backup, made with the data tab's command.
    QString backUp()
    {
        window->command(QStringLiteral("S_BackupToDB"))->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->ribbon().isEnabled(); }, testsupport::kHungAfterMs))
            << "the backup did not end";
        return folder.file(sqlite() ? QStringLiteral("BackUp/20260304.db") : QStringLiteral("BackUp/Sql_20260304.dat"));
    }
    // Restores `file` with the data tab's command; the box it ended with.
    QString restore(const QString &file)
    {
        setFileChooser([file](const FileChoice &) { return file; });
        const size_t before = ui.infos().size();
        window->command(QStringLiteral("S_RestoreFromDB"))->trigger();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return ui.infos().size() > before && window->ribbon().isEnabled() && !OpRunning; },
                            testsupport::kHungAfterMs))
            << "the restore did not end";
        return ui.infos().size() > before ? ui.infos().back().message : QString();
    }
    // The progress window ended on `headline`: its step line, its last log line, Close offered.
    void windowEndsOn(const QString &headline) const
    {
        EXPECT_TRUE(ui.progressEnded);
        EXPECT_EQ(ui.progressStepText, headline);
        ASSERT_FALSE(ui.progressLines.isEmpty());
        EXPECT_TRUE(ui.progressLines.last().endsWith(headline)) << ui.progressLines.last().toStdString();
    }

    std::optional<platform::ManualClock> clock;
};

using RestoreWindowOnDatabaseTest = testsupport::OnEachDatabase<RestoreWindowTest>;
INSTANTIATE_TEST_SUITE_P(Databases, RestoreWindowOnDatabaseTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

// In each language shown: which headline and which cause a refusal's box gives.
struct RefusalWords {
    const char *language;
    const char *fileAtFault;
    const char *notADatabase;  // SQLite: a text file
    const char *tableMissing;  // SQLite: a SQLite file of another program
    const char *notAnArchive;  // PostgreSQL: a text file
    const char *othersAtFault; // PostgreSQL: another workstation on the database
    const char *restored;
    const char *cannotRestore;     // a backup of ours cut to a third
    const char *cannotRestoreThen; // the window's headline for it, which goes on with the cause
    const char *cutSqlite;         // the start of its cause
    const char *cutPg;             // its cause
};
constexpr RefusalWords kRefusalWords[] = {
    {"English", "The chosen file is not a database backup of this program!",
     "The backup cannot be read: the file is not a database (SQLite: file is not a database). Nothing was restored.",
     "The backup lacks table checkinout of this program's database: nothing was restored.",
     "The chosen file is not a pg_dump archive in the custom format: nothing was restored.",
     "Other workstations are using the database: the backup was not restored!",
     "The database is restored. Please start the program again!",
     "This backup cannot be restored:", "This backup cannot be restored: ", "The backup cannot be read: ",
     "The backup ends before its table of contents does (the file is cut short): nothing was restored."},
    {"Chinese", "所选文件不是本软件的数据库备份！",
     "备份无法读取：文件不是数据库（SQLite：file is not a database），未恢复任何内容。",
     "备份缺少本软件数据库中的表 checkinout，未恢复任何内容。",
     "所选文件不是 pg_dump 自定义格式的备份，未恢复任何内容。", "其他工作站正在使用数据库，未恢复备份！",
     "恢复数据库完成，需要重新启动软件！", "此备份无法恢复：", "此备份无法恢复：", "备份无法读取：",
     "备份在其目录结束之前就已结束（文件被截断），未恢复任何内容。"},
};

TEST_P(RestoreWindowOnDatabaseTest, EveryRefusalNamesWhatIsAtFaultAndTheWindowEndsOnTheOutcome)
{
    const QString good = backUp();
    ASSERT_TRUE(QFileInfo(good).isFile());
    folder.writeFile(QStringLiteral("notes.bak"), "Backup of 4 March\nnothing else\n");
    QByteArray goodBytes;
    {
        QFile read(good);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        goodBytes = read.readAll();
    }
    folder.writeFile(QStringLiteral("cut.bak"), goodBytes.left(goodBytes.size() / 3));
    const QString cutShort = folder.file(QStringLiteral("cut.bak"));
    const QString other = folder.file(QStringLiteral("other.db"));
    {
        const QString connection = QStringLiteral("other-program");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(other);
            ASSERT_TRUE(db.open());
            ASSERT_TRUE(
                QSqlQuery(db).exec(QStringLiteral("create table Userinfo (Userid varchar(20), Name varchar(50))")));
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }

    for (const RefusalWords &words : kRefusalWords) {
        SCOPED_TRACE(words.language);
        setCurrentLanguage(QString::fromLatin1(words.language));
        const QString fileAtFault = QString::fromUtf8(words.fileAtFault);
        const QString notes = folder.file(QStringLiteral("notes.bak"));
        EXPECT_EQ(restore(notes),
                  fileAtFault + QLatin1Char('\n')
                      + QString::fromUtf8(sqlite() ? words.notADatabase : words.notAnArchive));
        windowEndsOn(fileAtFault);
        // A backup of ours cut short: it is one, and it cannot be restored.
        const QString cannotRestore = QString::fromUtf8(words.cannotRestore);
        const QString cut = restore(cutShort);
        EXPECT_TRUE(cut.startsWith(cannotRestore + QLatin1Char('\n')
                                   + QString::fromUtf8(sqlite() ? words.cutSqlite : words.cutPg)))
            << cut.toStdString();
        // The window's headline goes on with the cause, as the box's text does.
        windowEndsOn(QString::fromUtf8(words.cannotRestoreThen) + cut.section(QLatin1Char('\n'), 1, 1));
        EXPECT_LT(ui.progressPositionValue, 100) << "the bar is full only on success";
        if (sqlite()) {
            EXPECT_EQ(restore(other), fileAtFault + QLatin1Char('\n') + QString::fromUtf8(words.tableMissing));
            windowEndsOn(fileAtFault);
        } else {
            // Another workstation on the database: the backup is good, the others are at fault.
            const QString desk = QStringLiteral("desk-b");
            {
                QSqlDatabase db =
                    testsupport::openOtherWorkstation(desk, DM->connectionInfo(), QStringLiteral("desk-b"));
                ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
                const QString message = restore(good);
                const QString othersAtFault = QString::fromUtf8(words.othersAtFault);
                EXPECT_TRUE(message.startsWith(othersAtFault + QLatin1Char('\n'))) << message.toStdString();
                EXPECT_TRUE(message.contains(QStringLiteral("desk-b"))) << message.toStdString();
                windowEndsOn(othersAtFault);
                db.close();
            }
            QSqlDatabase::removeDatabase(desk);
        }
        EXPECT_TRUE(MainState.DBConnected);
    }

    // A restore ends the window on its success (the program then ends), not on its last table.
    exec(QStringLiteral("delete from Userinfo"));
    const QString restored = QString::fromUtf8(kRefusalWords[1].restored);
    EXPECT_EQ(restore(good), restored);
    windowEndsOn(restored);
    EXPECT_EQ(ui.progressPositionValue, 100);
}
