// The database and help commands through the main window offscreen: a backup from the data tab
// lands in BackUp/ and the navigation page says when; the database page, the help page and the
// about box open; and a program that started with a damaged database file reaches the database
// page although nobody is logged on, and leaves it with a working connection stored.

#include "core/database/DataModule.h"
#include "core/forms/DatabaseCommands.h"
#include "core/forms/DatabasePage.h"
#include "core/forms/ExternalUrl.h"
#include "core/forms/FileChooser.h"
#include "core/forms/FrmAbout.h"
#include "core/forms/FrmMain.h"
#include "core/forms/HelpCommands.h"
#include "core/forms/Ribbon.h"
#include "core/forms/RibbonRights.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/settings/ConnectionString.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "platform/Clock.h"
#include "support/ChildLookup.h"
#include "support/QtPrinters.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace core;

constexpr auto kGroupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                | QFileDevice::WriteOther | QFileDevice::ExeOther;

class DatabaseWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startupHooks() = StartupHooks{};
        LoginUser = TLoginUser{};
        MainState = TMainState{};
        BaseSet = TBaseSet{};
        Closing = false;
        setRightsCheck(nullptr);
        auto ini = openAttIni();
        ini->writeString(QStringLiteral("System"), QStringLiteral("firstTime"), QStringLiteral("2026-01-01 00:00:00"));
        ini->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("English"));
    }
    void TearDown() override
    {
        startupHooks() = StartupHooks{};
        setRightsCheck(nullptr);
        setOpLogTarget({});
        setFileChooser(nullptr);
        setUrlOpener(nullptr);
        Closing = false;
    }

    // Runs `act` on the modal dialog of type Box once its event loop runs; a box still open after
    // five seconds is closed so that the test cannot hang on it.
    template <typename Box>
    void whenModal(std::function<void(Box *)> act)
    {
        auto *poll = new QTimer;
        poll->setInterval(10);
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        QObject::connect(poll, &QTimer::timeout, [poll, act, started] {
            auto *box = qobject_cast<Box *>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                poll->stop();
                poll->deleteLater();
                act(box);
            } else if (started->elapsed() > 5000) {
                poll->stop();
                poll->deleteLater();
                ADD_FAILURE() << "the modal box never appeared";
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
            }
        });
        poll->start();
    }
    QString storedConnection() const
    {
        return connectionStringFromStored(openAttIni()->readString(QStringLiteral("System"), QStringLiteral("DBConnection")));
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedOperatorUi ui;
    platform::ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
};

TEST_F(DatabaseWindowTest, BackupFromTheDataTabThenTheDatabasePageTheHelpAndTheAboutBox)
{
    folder.writeFile(QStringLiteral("UpdateClient.ini"), "[CurrentVer]\r\nVersion=2.1.0.7\r\n");
    TDM dm;
    TFrmMain window;
    InstallDatabaseCommands(window);
    InstallHelpCommands(window);
    ASSERT_EQ(window.FormCreate(), std::nullopt);
    ASSERT_TRUE(MainState.DBConnected);
    window.show();
    EXPECT_EQ(window.statusPanelText(1), QStringLiteral("Version [2.1.0.7]"));
    {
        QSqlQuery q(DM->ADOConnection1());
        ASSERT_TRUE(q.exec(QStringLiteral("insert into Userinfo(Userid, Name) values('7', 'Seven')")));
    }

    window.ribbon().setCurrentTab(window.ribbon().tabIndex(QStringLiteral("dxRibbon1Tab7")));
    window.command(QStringLiteral("S_BackupToDB"))->trigger();
    const QString backup = folder.file(QStringLiteral("BackUp/20260304.db"));
    ASSERT_TRUE(QFileInfo(backup).isFile());
    // The backup holds the whole database: owner-only, like the database itself.
    EXPECT_EQ(QFileInfo(backup).permissions() & kGroupOrOthers, QFileDevice::Permissions{});
    EXPECT_EQ(testsupport::child<QLabel>(window, "lbl5")->text(), QStringLiteral("Last backup: 2026-03-04 05:06:07"));
    EXPECT_EQ(openAttIni()->readString(QStringLiteral("System"), QStringLiteral("DataBackDate")), QStringLiteral("2026-03-04 05:06:07"));
    EXPECT_EQ(ui.progressCaptionText, QStringLiteral("Back up database"));
    EXPECT_EQ(ui.progressStepText, QStringLiteral("Operation completed"));
    EXPECT_TRUE(window.ribbon().isEnabled());

    window.ribbon().setCurrentTab(window.ribbon().tabIndex(QStringLiteral("dxRibbon1Tab2")));
    window.command(QStringLiteral("S_DB"))->trigger();
    auto *pages = testsupport::child<QTabWidget>(window, "PageControl2");
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabSheet16"));
    EXPECT_TRUE(window.command(QStringLiteral("S_DB"))->isChecked());
    EXPECT_EQ(testsupport::child<QLineEdit>(window, "DB_1")->text(), folder.file(QStringLiteral("DB/Palvenora.db")));
    EXPECT_EQ(testsupport::child<QLineEdit>(window, "DB_4")->echoMode(), QLineEdit::Password);

    window.ribbon().setCurrentTab(window.ribbon().tabIndex(QStringLiteral("dxRibbon1Tab8")));
    window.command(QStringLiteral("S_Help"))->trigger();
    auto *browser = testsupport::child<QTextBrowser>(window, "WebBrowser1");
    EXPECT_EQ(testsupport::child<QStackedWidget>(window, "Panel16")->currentWidget(), browser);
    EXPECT_EQ(browser->source().toLocalFile(), folder.file(QStringLiteral("Help/English/index.html")));
    EXPECT_TRUE(window.command(QStringLiteral("S_Help"))->isChecked());

    QList<QUrl> opened;
    setUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    window.command(QStringLiteral("S_AskQuestion"))->trigger();
    window.command(QStringLiteral("S_Question"))->trigger();
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://support.palvenora.example/ask")),
                                   QUrl(QStringLiteral("https://support.palvenora.example/faq"))}));
    EXPECT_TRUE(window.command(QStringLiteral("S_Question"))->isChecked());
    EXPECT_FALSE(window.command(QStringLiteral("S_Help"))->isChecked());

    QString aboutVersion;
    whenModal<TFrmAbout>([&](TFrmAbout *about) {
        aboutVersion = about->Label2->text();
        about->accept();
    });
    window.command(QStringLiteral("S_About"))->trigger();
    EXPECT_TRUE(aboutVersion.endsWith(QStringLiteral("\n\n2.1.0.7")));

    // With a database, the page needs the operator's right like any other command.
    setRightsCheck([](const QString &name) { return name != QLatin1String("S_DB"); });
    window.ribbon().setCurrentTab(window.ribbon().tabIndex(QStringLiteral("dxRibbon1Tab2")));
    const size_t before = ui.infos().size();
    window.command(QStringLiteral("S_DB"))->trigger();
    ASSERT_EQ(ui.infos().size(), before + 1);
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("You have no right to do this!"));
    EXPECT_NE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet16"));

    // Leaving backs up silently when automatic backup is on.
    setRightsCheck(nullptr);
    BaseSet.AutoBackupDB = true;
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(18, 0, 0)));
    testsupport::child<QAction>(window, "Exit1")->trigger();
    EXPECT_TRUE(Closing);
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("BackUp/20260305.db"))).isFile());
    EXPECT_EQ(openAttIni()->readString(QStringLiteral("System"), QStringLiteral("DataBackDate")), QStringLiteral("2026-03-05 18:00:00"));
}

TEST_F(DatabaseWindowTest, ADamagedDatabaseIsReplacedFromTheDatabasePageWithoutAnOperator)
{
    folder.writeFile(QStringLiteral("DB/Palvenora.db"), QByteArray(4096, 'x')); // not a database
    TDM dm;
    TFrmMain window;
    InstallDatabaseCommands(window);
    InstallRightsCheck(window); // nobody is logged on: every governed command is refused
    ASSERT_EQ(window.FormCreate(), std::nullopt);
    ASSERT_FALSE(MainState.DBConnected);
    window.show();
    ASSERT_EQ(ui.infos().size(), 1u); // the start-up's LinkDBError

    window.command(QStringLiteral("S_BackupToDB"))->trigger();
    ASSERT_EQ(ui.infos().size(), 2u);
    EXPECT_EQ(ui.infos()[1].message, QStringLiteral("You have no right to do this!"));

    window.command(QStringLiteral("S_DB"))->trigger();
    EXPECT_EQ(ui.infos().size(), 2u) << "the database page needs no operator";
    EXPECT_EQ(testsupport::child<QTabWidget>(window, "PageControl2")->currentWidget()->objectName(), QStringLiteral("TabSheet16"));
    EXPECT_EQ(testsupport::child<QLineEdit>(window, "DB_1")->text(), folder.file(QStringLiteral("DB/Palvenora.db")))
        << "the connection that failed is shown to be corrected";

    const QString fresh = folder.file(QStringLiteral("DB/Fresh.db"));
    QString offered;
    setFileChooser([&](const FileChoice &choice) {
        offered = choice.filter;
        EXPECT_TRUE(choice.mayBeNew);
        return fresh;
    });
    testsupport::child<QToolButton>(window, "SpeedButton4")->click();
    EXPECT_EQ(offered, QStringLiteral("SQLite database (*.db)|*.db"));
    EXPECT_EQ(testsupport::child<QLineEdit>(window, "DB_1")->text(), fresh);

    testsupport::child<QPushButton>(window, "Button5")->click();
    ASSERT_EQ(ui.infos().size(), 3u);
    EXPECT_EQ(ui.infos()[2].message, QStringLiteral("The database is set. Please start the program again!"));
    EXPECT_TRUE(QFileInfo(fresh).isFile());
    EXPECT_EQ(storedConnection(), QStringLiteral("Driver=QSQLITE;Database=") + fresh);
    EXPECT_TRUE(Closing) << "the program ends; the next start uses the new database";
}

} // namespace
