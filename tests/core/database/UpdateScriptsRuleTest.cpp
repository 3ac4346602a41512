// Scripts dropped into the program folder run against the operator's database at the next start:
// whoever may change a script, or the folder it lies in, chooses what runs (the operators'
// passwords included). They run only from folders that pass the folder rule and only when each is a
// regular file with one name, this user's or root's, that no one else may write. Else none runs,
// none is moved, and the refusal names what failed. sql/, which new databases are made from, is held
// to the same rule.

#include "core/database/ConnectFailure.h"
#include "core/database/DbConnection.h"
#include "core/database/FolderRule.h"
#include "core/database/RestoreCopy.h"
#include "core/database/UpdateScripts.h"
#include "core/language/ShellLine.h"
#include "support/AccessListEdit.h"
#include "support/AnotherUser.h"
#include "support/HeldOpen.h"
#include "support/PrintedLine.h"
#include "support/SchemaDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::Backend;

QByteArray nameOf(const QString &path)
{
    return QFile::encodeName(path);
}

bool hasTable(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = :t"));
    q.bindValue(QStringLiteral(":t"), table);
    return q.exec() && q.next() && q.value(0).toInt() == 1;
}

// The user's primary group when no one else belongs to it (no other user has it as primary group
// and it lists no other member), read from group and passwd here, not through the rule.
std::optional<gid_t> privateGroupOfUser()
{
    const uid_t me = ::geteuid();
    const gid_t gid = ::getegid();
    const struct passwd *self = ::getpwuid(me);
    const struct group *group = ::getgrgid(gid);
    if (!self || !group)
        return std::nullopt;
    const QByteArray myName = self->pw_name;
    for (char **member = group->gr_mem; member && *member; ++member)
        if (myName != *member)
            return std::nullopt;
    ::setpwent();
    bool alone = true;
    while (const struct passwd *entry = ::getpwent())
        alone = alone && (entry->pw_gid != gid || entry->pw_uid == me);
    ::endpwent();
    return alone ? std::optional<gid_t>(gid) : std::nullopt;
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(nameOf(path).constData(), mode) == 0;
}

// A program folder with its database and two update scripts: one for both databases, one for SQLite.
class Scene {
public:
    void prepare()
    {
        ASSERT_TRUE(s.ok()) << s.error().toStdString();
        // Only this test's scripts: the shipped ones are not its concern.
        for (const QString &dir :
             {QStringLiteral("UpSql"), QStringLiteral("UpSql/sqlite"), QStringLiteral("UpSql/postgresql")})
            for (const QString &name : QDir(path(dir)).entryList({QStringLiteral("*.sql")}, QDir::Files))
                ASSERT_TRUE(QFile::remove(path(dir + QLatin1Char('/') + name)));
        s.folder().writeFile(QStringLiteral("UpSql/01_common.sql"), "create table CommonMark (a int);");
        s.folder().writeFile(QStringLiteral("UpSql/sqlite/02_dialect.sql"), "create table DialectMark (a int);");
        for (const QString &script : scripts())
            ASSERT_TRUE(setMode(script, 0644));
    }

    QString path(const QString &relative) { return QDir::cleanPath(s.folder().file(relative)); }
    QStringList scripts() { return {path("UpSql/01_common.sql"), path("UpSql/sqlite/02_dialect.sql")}; }

    std::vector<ScriptOutcome> run(TrustFaults *refused)
    {
        QSqlDatabase db = s.db();
        return RunUpdateScripts(db, {}, {}, refused);
    }

    bool ran(const char *table) { return hasTable(s.db(), QString::fromLatin1(table)); }

    void expectNothingRunNorMoved()
    {
        EXPECT_FALSE(ran("CommonMark"));
        EXPECT_FALSE(ran("DialectMark"));
        for (const QString &script : scripts()) {
            EXPECT_TRUE(QFileInfo(script).isFile() || QFileInfo(script).isSymLink()) << script.toStdString();
            EXPECT_FALSE(QFileInfo::exists(script + QStringLiteral(".failed"))) << script.toStdString();
        }
    }

    testsupport::SchemaDatabase s{Backend::Sqlite};
};

// The rule's look-ups with another user in this user's primary group.
AccountLookup accountsWithAnotherMember()
{
    const uid_t me = ::geteuid();
    const gid_t group = ::getegid();
    const QByteArray myName = ::getpwuid(me) ? QByteArray(::getpwuid(me)->pw_name) : QByteArray::number(me);
    AccountLookup accounts;
    accounts.userName = [=](uid_t uid) -> std::optional<QByteArray> {
        if (uid == me)
            return myName;
        if (uid == 4711)
            return QByteArray("palvenora-other");
        return std::nullopt;
    };
    accounts.group = [=](gid_t gid) -> std::optional<GroupEntry> {
        if (gid != group)
            return std::nullopt;
        return GroupEntry{"shared", {myName, "palvenora-other"}};
    };
    accounts.everyUser = [=]() -> std::optional<QList<PasswdEntry>> {
        return QList<PasswdEntry>{{myName, me, group}, {"palvenora-other", 4711, group}};
    };
    return accounts;
}

struct Refused {
    const char *what;
    const char *named; // the folder or file the refusal names, below the program folder
    // Makes the fault; what failed on the way, or empty.
    std::function<std::string(Scene &)> make;
};

// Each case's fault, made in a scene of its own: no script runs or moves, and the refusal names it.
void expectEachRefused(const std::vector<Refused> &cases, std::optional<AccountsForTests> *accounts = nullptr)
{
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        ASSERT_NO_FATAL_FAILURE(scene.prepare());
        ASSERT_EQ(c.make(scene), "");

        TrustFaults refused;
        EXPECT_TRUE(scene.run(&refused).empty());
        scene.expectNothingRunNorMoved();
        const QString said = updateScriptsRefusedText(refused);
        EXPECT_TRUE(said.contains(scene.path(c.named))) << said.toStdString();
        if (accounts)
            accounts->reset();
    }
}

std::function<std::string(Scene &)> accessList(const char *relative, const QByteArray &list)
{
    return [relative, list](Scene &scene) -> std::string {
        return testsupport::setAccessList(scene.path(relative), list) == testsupport::AclWrite::Done ? ""
                                                                                                     : "setAccessList";
    };
}

TEST(UpdateScriptsRuleTest, NoScriptRunsOrMovesWhereAFolderOrAScriptIsOpenToOthers)
{
    std::optional<AccountsForTests> accounts;
    const std::vector<Refused> cases{
        {"the dialect folder open to everybody", "UpSql/sqlite",
         [](Scene &scene) -> std::string { return setMode(scene.path("UpSql/sqlite"), 0777) ? "" : "chmod"; }},
        {"the dialect folder writable by a group with another member", "UpSql/sqlite",
         [&accounts](Scene &scene) -> std::string {
             accounts.emplace(accountsWithAnotherMember());
             return setMode(scene.path("UpSql/sqlite"), 0775) ? "" : "chmod";
         }},
        {"UpSql open to everybody", "UpSql",
         [](Scene &scene) -> std::string { return setMode(scene.path("UpSql"), 0777) ? "" : "chmod"; }},
        {"a script open to everybody", "UpSql/sqlite/02_dialect.sql",
         [](Scene &scene) -> std::string {
             return setMode(scene.path("UpSql/sqlite/02_dialect.sql"), 0666) ? "" : "chmod";
         }},
        {"a script that is a symbolic link", "UpSql/01_common.sql",
         [](Scene &scene) -> std::string {
             const QString elsewhere = scene.path("elsewhere.sql");
             if (!QFile::rename(scene.path("UpSql/01_common.sql"), elsewhere))
                 return "rename";
             return QFile::link(elsewhere, scene.path("UpSql/01_common.sql")) ? "" : "symlink";
         }},
        {"a script with a second name", "UpSql/01_common.sql",
         [](Scene &scene) -> std::string {
             return ::link(nameOf(scene.path("UpSql/01_common.sql")).constData(),
                           nameOf(scene.path("second.sql")).constData())
                     == 0
                 ? ""
                 : "link";
         }},
    };
    expectEachRefused(cases, &accounts);
}

// Where the mode bits look private, an entry for another user that grants write refuses as well.
TEST(UpdateScriptsRuleTest, NoScriptRunsWhereAnAccessListEntryLetsAnotherUserWrite)
{
    {
        Scene probe;
        ASSERT_NO_FATAL_FAILURE(probe.prepare());
        const testsupport::AclWrite written =
            testsupport::setAccessList(probe.path("UpSql"), "u::rwx,g::r-x,o::r-x,u:65534:r-x");
        if (written == testsupport::AclWrite::NotSupported)
            GTEST_SKIP() << "the file system keeps no access lists";
        ASSERT_EQ(written, testsupport::AclWrite::Done);
    }
    const std::vector<Refused> cases{
        {"the dialect folder with an entry for another user", "UpSql/sqlite",
         accessList("UpSql/sqlite", "u::rwx,g::r-x,o::r-x,u:65534:rwx")},
        {"a script with an entry for another user", "UpSql/sqlite/02_dialect.sql",
         accessList("UpSql/sqlite/02_dialect.sql", "u::rw-,g::r--,o::r--,u:65534:rw-")},
    };
    expectEachRefused(cases);
}

TEST(UpdateScriptsRuleTest, NoScriptRunsWhereAScriptIsAnotherUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const std::vector<Refused> cases{
        {"another user's script", "UpSql/sqlite/02_dialect.sql",
         [](Scene &scene) -> std::string {
             return ::chown(nameOf(scene.path("UpSql/sqlite/02_dialect.sql")).constData(), testsupport::kNobody,
                            testsupport::kNobody)
                     == 0
                 ? ""
                 : "chown";
         }},
    };
    expectEachRefused(cases);
}

TEST(UpdateScriptsRuleTest, ScriptsRunOnceNoOneElseMayWriteThem)
{
    Scene scene;
    ASSERT_NO_FATAL_FAILURE(scene.prepare());
    ASSERT_TRUE(setMode(scene.path("UpSql/sqlite"), 0777));
    ASSERT_TRUE(setMode(scene.path("UpSql/01_common.sql"), 0666));
    TrustFaults refused;
    EXPECT_TRUE(scene.run(&refused).empty());
    EXPECT_FALSE(refused.empty());
    scene.expectNothingRunNorMoved();

    // The mends the refusal gives.
    ASSERT_TRUE(setMode(scene.path("UpSql/sqlite"), 0755));
    ASSERT_TRUE(setMode(scene.path("UpSql/01_common.sql"), 0644));
    refused = {};
    const std::vector<ScriptOutcome> outcomes = scene.run(&refused);
    EXPECT_TRUE(refused.empty()) << refused.technical().toStdString();
    ASSERT_EQ(outcomes.size(), 2u);
    for (const ScriptOutcome &outcome : outcomes)
        EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_TRUE(scene.ran("CommonMark"));
    EXPECT_TRUE(scene.ran("DialectMark"));
    for (const QString &script : scene.scripts())
        EXPECT_FALSE(QFileInfo::exists(script)) << script.toStdString();
}

// A script others could write, held open for writing by a second process: a chmod would leave that
// process writing what the next start runs, so the refusal's line removes the script.
TEST(UpdateScriptsRuleTest, AScriptOthersCouldWriteIsRemovedByThePrintedLine)
{
    Scene scene;
    ASSERT_NO_FATAL_FAILURE(scene.prepare());
    const QString script = scene.path("UpSql/sqlite/02_dialect.sql");
    ASSERT_TRUE(setMode(script, 0666));
    testsupport::HeldOpen writer(script);
    ASSERT_TRUE(writer.held());
    TrustFaults refused;
    EXPECT_TRUE(scene.run(&refused).empty());
    const QString said = updateScriptsRefusedText(refused);
    EXPECT_FALSE(said.contains(QLatin1String("chmod go-w"))) << "no chmod alone: " << said.toStdString();
    const std::optional<QString> line = testsupport::printedLine(said, QStringLiteral("rm -- "));
    ASSERT_TRUE(line) << said.toStdString();
    const QTemporaryDir home;
    EXPECT_EQ(testsupport::runPrinted(*line, home.path()), 0) << line->toStdString();
    EXPECT_FALSE(QFileInfo::exists(script));
    ASSERT_TRUE(writer.write("create table EvilMark (a int); -- through the old descriptor\n"));

    refused = {};
    EXPECT_EQ(scene.run(&refused).size(), 1u);
    EXPECT_TRUE(refused.empty()) << refused.technical().toStdString();
    EXPECT_TRUE(scene.ran("CommonMark"));
    EXPECT_FALSE(scene.ran("EvilMark"));
}

TEST(UpdateScriptsRuleTest, GroupWriteOfTheOwnersPrivateGroupPasses)
{
    const std::optional<gid_t> group = privateGroupOfUser();
    if (!group)
        GTEST_SKIP() << "this user's primary group has other members";
    Scene scene;
    ASSERT_NO_FATAL_FAILURE(scene.prepare());
    for (const char *folder : {"UpSql", "UpSql/sqlite"})
        ASSERT_EQ(::chown(nameOf(scene.path(folder)).constData(), ::geteuid(), *group), 0);
    for (const QString &script : scene.scripts())
        ASSERT_EQ(::chown(nameOf(script).constData(), ::geteuid(), *group), 0);
    // What umask 002 makes.
    ASSERT_TRUE(setMode(scene.path("UpSql"), 0775));
    ASSERT_TRUE(setMode(scene.path("UpSql/sqlite"), 0775));
    for (const QString &script : scene.scripts())
        ASSERT_TRUE(setMode(script, 0664));
    TrustFaults refused;
    EXPECT_EQ(scene.run(&refused).size(), 2u);
    EXPECT_TRUE(refused.empty()) << refused.technical().toStdString();
    EXPECT_TRUE(scene.ran("CommonMark"));
    EXPECT_TRUE(scene.ran("DialectMark"));
}

// A new database is made from sql/: from a folder or script others may change, none is made. The
// folder's line narrows it; the script's puts back the shipped file (NEW) by copy and rename.
TEST(UpdateScriptsRuleTest, NoDatabaseIsMadeFromCreationScriptsOpenToOthers)
{
    struct Case {
        const char *what;
        const char *opened; // made writable by everybody
        mode_t mode;
        const char *mend; // where the printed line begins
    };
    for (const Case &c :
         {Case{"sql/ open to everybody", "sql", 0777, "chmod go-w -- "},
          Case{"the creation script open to everybody", "sql/createdb_sqlite.sql", 0666, "cp -- NEW "}}) {
        SCOPED_TRACE(c.what);
        const testsupport::TempProgramFolder folder;
        const QString opened = QDir::cleanPath(folder.file(QString::fromLatin1(c.opened)));
        ASSERT_TRUE(setMode(opened, c.mode));
        DbConnectionInfo info;
        info.database = folder.file(QStringLiteral("DB/New.db"));
        const QString connection = QStringLiteral("rule-") + QUuid::createUuid().toString(QUuid::Id128);
        const DbOpenResult opening = openDatabase(info, connection, MissingSqliteFile::Create);
        EXPECT_FALSE(opening.ok);
        EXPECT_EQ(opening.failure, ConnectFailure::ScriptsOpenToOthers);
        EXPECT_FALSE(QFileInfo::exists(info.database));
        const QString said = connectFailureText(opening.failure, opening.files);
        EXPECT_TRUE(said.contains(opened)) << said.toStdString();
        if (opening.ok)
            closeDatabase(connection);

        // Mended as printed, it is made.
        std::optional<QString> line = testsupport::printedLine(said, QString::fromLatin1(c.mend));
        ASSERT_TRUE(line) << said.toStdString();
        line->replace(QStringLiteral("cp -- NEW "),
                      QStringLiteral("cp -- ")
                          + shellWord(QStringLiteral(PALVENORA_DIST_DIR "/sql/createdb_sqlite.sql"))
                          + QLatin1Char(' '));
        const QTemporaryDir home;
        EXPECT_EQ(testsupport::runPrinted(*line, home.path()), 0) << line->toStdString();
        const DbOpenResult again = openDatabase(info, connection, MissingSqliteFile::Create);
        EXPECT_TRUE(again.ok) << again.error.toStdString();
        EXPECT_TRUE(QFileInfo(info.database).isFile());
        closeDatabase(connection);
    }
}

// A backup that counts how often it is asked; it holds nothing.
class AskedBackup : public BackupRows {
public:
    int asked = 0;
    std::optional<std::vector<BackupTable>> tables(const QStringList &, RestoreRefusal *refusal) override
    {
        ++asked;
        *refusal = {QStringLiteral("empty"), QStringLiteral("empty")};
        return std::nullopt;
    }
    bool readRows(const BackupTable &, const QStringList &, const BackupRowSink &, RestoreRefusal *) override
    {
        ++asked;
        return false;
    }
    std::optional<std::map<QString, qint64>> counters(RestoreRefusal *) override
    {
        ++asked;
        return std::nullopt;
    }
};

// A restore rebuilds the live database from sql/: from a folder or script others may change, it
// touches nothing and says which.
TEST(UpdateScriptsRuleTest, ARestoreRefusesCreationScriptsOpenToOthers)
{
    struct Case {
        const char *what;
        const char *opened;
        mode_t mode;
    };
    for (const Case &c : {Case{"sql/ open to everybody", "sql", 0777},
                          Case{"the creation script open to everybody", "sql/createdb_sqlite.sql", 0666}}) {
        SCOPED_TRACE(c.what);
        testsupport::SchemaDatabase live(Backend::Sqlite);
        ASSERT_TRUE(live.ok()) << live.error().toStdString();
        const QString opened = QDir::cleanPath(live.folder().file(QString::fromLatin1(c.opened)));
        ASSERT_TRUE(setMode(opened, c.mode));

        AskedBackup backup;
        RestoreRefusal refusal;
        EXPECT_FALSE(CheckBackupRows(backup, true, &refusal));
        EXPECT_TRUE(refusal.shown.contains(opened)) << refusal.shown.toStdString();
        QSqlDatabase db = live.db();
        const RestoreCopyResult copied = CopyBackupIntoLive(db, backup, {});
        EXPECT_FALSE(copied.ok);
        EXPECT_TRUE(copied.refusal.shown.contains(opened)) << copied.refusal.shown.toStdString();
        EXPECT_EQ(backup.asked, 0);
        EXPECT_TRUE(hasTable(db, QStringLiteral("Userinfo"))); // the live schema stands

        // Mended, the backup is looked at.
        ASSERT_TRUE(setMode(opened, c.mode & ~mode_t(022)));
        EXPECT_FALSE(CheckBackupRows(backup, true, &refusal));
        EXPECT_EQ(backup.asked, 1);
    }
}

} // namespace
