// The database page's apply rule: a new connection is stored (scrambled) only after the new
// database has opened; a string that does not open leaves the stored one in place, so the next
// start still finds its database; an unchanged string with a working connection does nothing.

#include "core/database/DatabaseSettings.h"
#include "core/database/DbConnection.h"
#include "core/database/FolderRule.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/OpLog.h"
#include "core/settings/AttIni.h"
#include "core/settings/SettingsNotSaved.h"
#include "core/startup/AppState.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::Backend;

// The fixture starts every test from a working SQLite database whose connection string is both in
// MainState and stored in the settings file, so each case can compare both against that starting
// string afterwards.
class DatabaseSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is reset before each test because the language test below switches it; the
        // first tests expect their message texts in Chinese.
        setCurrentLanguage(QString());
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        ini = openAttIni();
        // MainState is global, so it is reset here and again in TearDown; otherwise one test's
        // connection string or DBConnected flag would carry into the next.
        MainState = TMainState{};
        MainState.DBConnStr = database.connectionString();
        MainState.DBConnected = true;
        // The starting string is written in its stored, scrambled form, so stored() reads it back
        // unchanged and the "leaves the settings" checks have a known value to compare with.
        ini->writeString(QStringLiteral("System"), QStringLiteral("DBConnection"), storedFromConnectionString(MainState.DBConnStr));
        // The operation log is pointed at the test database so that opLog() can read back what
        // ApplyDatabaseSettings logged there.
        setOpLogTarget({[this] { return database.db(); }, [] { return 1; }});
    }
    void TearDown() override
    {
        // The log target is cleared before the fixture's database is destroyed, so no later write
        // goes through a lambda holding this fixture.
        setOpLogTarget({});
        MainState = TMainState{};
    }

    QString stored() const
    {
        return connectionStringFromStored(ini->readString(QStringLiteral("System"), QStringLiteral("DBConnection")));
    }
    // The texts come ordered by Logid, so the oldest entry comes first.
    QStringList opLog()
    {
        QStringList texts;
        QSqlQuery q(database.db());
        q.exec(QStringLiteral("select OPlog from OPLog order by Logid"));
        while (q.next())
            texts << q.value(0).toString();
        return texts;
    }
    // Only the file is set, as an absolute path inside the test's folder; every other page field
    // keeps its default.
    DbPageFields sqliteFile(const QString &relative)
    {
        DbPageFields f;
        f.file = database.folder().file(relative);
        return f;
    }

    testsupport::SchemaDatabase database{Backend::Sqlite};
    testsupport::ScriptedOperatorUi ui;
    std::unique_ptr<platform::IniFile> ini;
    int serverAsked = 0;
};

TEST_F(DatabaseSettingsTest, ANewDatabaseIsStoredOnlyOnceItOpens)
{
    const QString before = MainState.DBConnStr;
    const DbPageFields fresh = sqliteFile(QStringLiteral("DB/Second.db"));

    // An empty DbApplyEnvironment is enough here because a SQLite file never asks for a server.
    EXPECT_EQ(ApplyDatabaseSettings(*ini, fresh, {}), DbApplyOutcome::Changed);
    const QString wanted = ConnectionStringOfPage(fresh);
    EXPECT_EQ(stored(), wanted);
    EXPECT_NE(ini->readString(QStringLiteral("System"), QStringLiteral("DBConnection")), wanted) << "stored scrambled";
    EXPECT_EQ(MainState.DBConnStr, wanted);
    EXPECT_TRUE(QFileInfo(fresh.file).isFile()) << "a missing SQLite file is made from the creation script";
    // The entry is expected in the test database, the one still open when the change was made, not
    // in the new file.
    EXPECT_EQ(opLog(), QStringList{QStringLiteral("改变数据库连接")}) << "logged in the database the change was made from";
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("数据库设置成功，需要重新登录软件！"));
    EXPECT_EQ(ui.infos()[0].icon, 1);
    // This guards the test itself: had the page matched the starting string, Changed would not
    // prove that anything was stored.
    EXPECT_NE(before, wanted);
}

// Each case is applied to the same fixture in turn; after every case, both the stored string and
// MainState must still equal the starting one.
TEST_F(DatabaseSettingsTest, WhatCannotOpenOrIsUnchangedLeavesTheSettings)
{
    // 4096 bytes of 'x' make a file that exists but is not a database, so opening it fails instead
    // of creating a new one.
    database.folder().writeFile(QStringLiteral("DB/Broken.db"), QByteArray(4096, 'x'));
    const QString before = MainState.DBConnStr;
    // Three server pages: the first two each lack one required field, and only serverMissing is
    // complete enough to reach the server check (serverChecks 1 in the table).
    DbPageFields postgresWithoutUser;
    postgresWithoutUser.sqlite = false;
    postgresWithoutUser.database = QStringLiteral("att");
    DbPageFields postgresWithoutName;
    postgresWithoutName.sqlite = false;
    postgresWithoutName.user = QStringLiteral("att");
    DbPageFields serverMissing;
    serverMissing.sqlite = false;
    serverMissing.user = QStringLiteral("att");
    serverMissing.database = QStringLiteral("att");

    const struct {
        const char *name;
        DbPageFields fields;
        DbApplyOutcome outcome;
        QStringList messages;
        int serverChecks;
    } cases[] = {
        {"the connection in use", DbPageFieldsFrom(before), DbApplyOutcome::Nothing, {}, 0},
        {"no file chosen", DbPageFields{}, DbApplyOutcome::Nothing, {}, 0},
        {"a file that is not a database",
         sqliteFile(QStringLiteral("DB/Broken.db")),
         DbApplyOutcome::NotOpened,
         {QStringLiteral("无法打开数据库，数据库保持原样：请排除下列原因，不要另行配置数据库。\n数据库：%1\n"
                         "原因：数据库文件已损坏，或不是数据库文件。")
              .arg(database.folder().file(QStringLiteral("DB/Broken.db")))},
         0},
        {"a server database without user", postgresWithoutUser, DbApplyOutcome::Nothing, {}, 0},
        {"a server database without name", postgresWithoutName, DbApplyOutcome::Nothing, {}, 0},
        {"a server database that is not there", serverMissing, DbApplyOutcome::Nothing, {}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int checks = 0;
        DbApplyEnvironment env;
        // The server open is replaced by a counter that returns a default ServerDbResult; with it,
        // the complete server page gives Nothing and no message. The host check shows that an
        // empty host is sent as localhost.
        env.openServerDatabase = [&](const DbConnectionInfo &info) {
            ++checks;
            EXPECT_EQ(info.host, QStringLiteral("localhost")) << "no server given means this computer";
            return ServerDbResult{};
        };
        // The scripted UI keeps every message from every case, so only the messages added after
        // this index belong to the current case.
        const size_t infosBefore = ui.infos().size();
        EXPECT_EQ(ApplyDatabaseSettings(*ini, c.fields, env), c.outcome);
        EXPECT_EQ(checks, c.serverChecks);
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(MainState.DBConnStr, before);
        QStringList messages;
        for (size_t i = infosBefore; i < ui.infos().size(); ++i)
            messages << ui.infos()[i].message;
        EXPECT_EQ(messages, c.messages);
    }
    // None of the refused or unchanged cases may log a change.
    EXPECT_TRUE(opLog().isEmpty());
}

// A file in a folder others may write is refused before anything is made there; the box says
// which folder, its mode and owner, and the mend, in the chosen language, as the start-up does.
TEST_F(DatabaseSettingsTest, AFolderOthersMayWriteIsSaidWithItsModeOwnerAndMend)
{
    const QString open = database.folder().file(QStringLiteral("Open"));
    ASSERT_TRUE(QDir().mkpath(open));
    // Mode 0777 lets other users write into the folder, which is the condition the apply step must
    // refuse before it creates New.db there.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString before = stored();
    const struct {
        const char *language;
        QString heading; // no file yet: nothing was kept, and choosing again would not help
        QString cause;
    } cases[] = {
        {"English", QStringLiteral("The database cannot be made here: mend the cause below.\n"),
         QStringLiteral("Other users may write in the folder %1 (mode 0777, owner %2)")},
        {"Chinese", QStringLiteral("无法在此处建立数据库：请排除下列原因。\n"),
         QStringLiteral("其他用户可以写入文件夹 %1（权限 0777，所有者 %2）")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        setCurrentLanguage(QLatin1String(c.language));
        const size_t infosBefore = ui.infos().size();
        EXPECT_EQ(ApplyDatabaseSettings(*ini, sqliteFile(QStringLiteral("Open/New.db")), {}),
                  DbApplyOutcome::NotOpened);
        ASSERT_EQ(ui.infos().size(), infosBefore + 1);
        const QString box = ui.infos().back().message;
        EXPECT_TRUE(box.startsWith(c.heading)) << box.toStdString();
        EXPECT_TRUE(box.contains(open + QStringLiteral("/New.db"))) << "which database: " << box.toStdString();
        // The owner is the effective user, because this test created the folder; %1 is the folder
        // and %2 is userLabel of that uid.
        EXPECT_TRUE(box.contains(c.cause.arg(open, userLabel(::geteuid())))) << box.toStdString();
        // The box must carry the exact mend, chmod go-w on the folder, with "--" so that a path
        // starting with a dash is not read as an option.
        EXPECT_TRUE(box.contains(QStringLiteral("chmod go-w -- ") + open)) << box.toStdString();
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(MainState.DBConnStr, before);
        // The folder must still be empty, including hidden entries, so no database or journal file
        // was made there before the refusal.
        EXPECT_EQ(QDir(open).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{});
    }
    // This sets back the language the fixture uses, since the loop leaves Chinese set.
    setCurrentLanguage(QString());
    EXPECT_TRUE(opLog().isEmpty());
}

TEST_F(DatabaseSettingsTest, ASettingsFileThatCannotBeWrittenIsSaidAndNothingChanges)
{
    const QString before = MainState.DBConnStr;
    // A directory in the file's place: no writer can replace it, whoever runs the test.
    ASSERT_TRUE(QFile::remove(attIniPath()));
    ASSERT_TRUE(QDir().mkdir(attIniPath()));
    // A directory at the settings path cannot be replaced by a file, so the store step fails after
    // the new database has opened. NotSaved must leave MainState on the old string.
    EXPECT_EQ(ApplyDatabaseSettings(*ini, sqliteFile(QStringLiteral("DB/Second.db")), {}), DbApplyOutcome::NotSaved);
    EXPECT_EQ(MainState.DBConnStr, before);
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, SettingsNotSavedText(attIniPath()));
    EXPECT_TRUE(ui.infos()[0].message.contains(attIniPath()));
    // This icon differs from the 1 used for the success box in the first test.
    EXPECT_EQ(ui.infos()[0].icon, 2);
    EXPECT_TRUE(opLog().isEmpty());
}

TEST_F(DatabaseSettingsTest, WithoutAWorkingDatabaseEvenTheSameStringIsTriedAgain)
{
    // The start-up could not open the stored database; it has been repaired since.
    MainState.DBConnected = false;
    // With DBConnected false, even the unchanged string is applied again and reported as Changed,
    // unlike the first case of the table, which gives Nothing while connected.
    EXPECT_EQ(ApplyDatabaseSettings(*ini, DbPageFieldsFrom(MainState.DBConnStr), {}), DbApplyOutcome::Changed);
    EXPECT_EQ(ui.infos().size(), 1u);
}

TEST(DatabasePageFields, AConnectionStringAndThePageAgree)
{
    DbConnectionInfo server;
    server.kind = DbConnectionInfo::Kind::Postgres;
    server.host = QStringLiteral("db.local");
    server.port = 5433;
    server.user = QStringLiteral("att");
    // The password holds a semicolon and a double quote, characters that could split or quote a
    // connection string, so the round trip checks that they survive.
    server.password = QStringLiteral("p;w\"d");
    server.database = QStringLiteral("Attendance");
    const DbPageFields fields = DbPageFieldsFrom(toConnectionString(server));
    EXPECT_FALSE(fields.sqlite);
    EXPECT_EQ(fields.host, server.host);
    EXPECT_EQ(fields.port, 5433);
    EXPECT_EQ(fields.password, server.password);
    // Going page to string back to page gives the same string that toConnectionString made, so the
    // page can hold a server connection without losing any of it.
    EXPECT_EQ(ConnectionStringOfPage(fields), toConnectionString(server));

    // A relative SQLite path is kept exactly as written, not resolved against any folder.
    const DbPageFields file = DbPageFieldsFrom(QStringLiteral("Driver=QSQLITE;Database=DB/Palvenora.db"));
    EXPECT_TRUE(file.sqlite);
    EXPECT_EQ(file.file, QStringLiteral("DB/Palvenora.db"));
    // A string with no Database part gives a page with no file, which the table above treats as
    // "no file chosen" and leaves alone.
    EXPECT_TRUE(DbPageFieldsFrom(QStringLiteral("garbage")).file.isEmpty());
}

} // namespace
