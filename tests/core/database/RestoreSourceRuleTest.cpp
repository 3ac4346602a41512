// Whoever could put or change the backup a restore is given chooses what the database becomes: a
// restore takes only a file that no other user could have put or changed, in folders that pass the
// folder rule. Anything else is refused before the database is let go, the box naming every fault
// of the file and its folders and one mend, a line that copies the backup into a folder of the
// user's own (a chmod would leave in place what another user put there or still holds open), in
// the operator's language.

#include "core/database/BackupDatabase.h"
#include "core/database/DbConnection.h"
#include "core/database/FolderRule.h"
#include "core/database/RestoreDatabase.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/AccessListEdit.h"
#include "support/AnotherUser.h"
#include "support/BackupRestoreRuns.h"
#include "support/HeldOpen.h"
#include "support/PgArchiveCraft.h"
#include "support/PgTestDatabase.h"
#include "support/PrintedLine.h"
#include "support/QtPrinters.h"
#include "support/QueryRows.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::Backend;
using testsupport::kNobody;

const QDateTime kMorning(QDate(2026, 12, 16), QTime(8, 15, 0));

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(local(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// The copy line of a refusal's box, as an operator would take it from there.
QString copyLine(const QString &box)
{
    static const QRegularExpression line(QStringLiteral("cp .*~/"));
    return line.match(box).captured(0);
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The process's umask 022 while it lives: a copy made by the printed line is then the user's alone,
// whatever umask the test was started with.
class UmaskFor022 {
public:
    UmaskFor022() : m_was(::umask(022)) {}
    ~UmaskFor022() { ::umask(m_was); }
    UmaskFor022(const UmaskFor022 &) = delete;
    UmaskFor022 &operator=(const UmaskFor022 &) = delete;

private:
    mode_t m_was;
};

// A planted backup: the file the restore is given, and the file or folder the box must name.
struct Planted {
    QString chosen;
    QString named;
};

// A refused row: how the backup is planted.
struct Refused {
    const char *what;
    std::function<Planted()> plant;
};

class RestoreSourceRuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCurrentLanguage(QString());
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        ini = openAttIni();
        ASSERT_NO_FATAL_FAILURE(setName(QStringLiteral("Person 1"), true));
    }
    void TearDown() override
    {
        closeDatabase(kLogWriter);
        setCurrentLanguage(QString());
    }

    QString programFolder() { return QFileInfo(database.folder().path()).canonicalFilePath(); }
    QString live() const { return database.info().sqliteFilePath(); }
    QString backUp()
    {
        const BackupReport report =
            testsupport::backUpWaiting(*ini, {database.info(), [] { return false; }, QStringLiteral("Back up")});
        EXPECT_EQ(report.outcome, BackupOutcome::Done) << report.error.toStdString();
        return report.file;
    }
    // The person's name in the live database, through a connection of the test's own (the
    // program's is closed by a restore); `add`: the person is added first.
    void setName(const QString &name, bool add = false)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kCheck);
            db.setDatabaseName(live());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(add ? QStringLiteral("insert into Userinfo(Userid, Name) values('1', '%1')").arg(name)
                                   : QStringLiteral("update Userinfo set Name = '%1'").arg(name)))
                << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(kCheck);
    }
    QStringList names()
    {
        QStringList found;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kCheck);
            db.setDatabaseName(live());
            EXPECT_TRUE(db.open());
            found = testsupport::queryRows(db, QStringLiteral("select Name from Userinfo order by Userid"));
        }
        QSqlDatabase::removeDatabase(kCheck);
        return found;
    }
    // A folder below the program folder, of this user, with `mode`.
    QString folder(const QString &name, mode_t mode)
    {
        QString path = programFolder() + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chmod(local(path).constData(), mode), 0);
        return path;
    }
    // A copy of `backup` in `into`, of this user, with `mode`.
    static QString copyOf(const QString &backup, const QString &into, const QString &name, mode_t mode = 0600)
    {
        QString file = into + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::copy(backup, file));
        EXPECT_EQ(::chmod(local(file).constData(), mode), 0);
        return file;
    }
    // The backup's bytes with the person renamed "Mallory".
    QByteArray mallorys(const QString &backup)
    {
        const QString file = copyOf(backup, folder(QStringLiteral("Mallory"), 0700), QStringLiteral("m.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kCheck);
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("update Userinfo set Name = 'Mallory'")));
        }
        QSqlDatabase::removeDatabase(kCheck);
        QByteArray bytes = contents(file);
        EXPECT_TRUE(QDir(QFileInfo(file).path()).removeRecursively());
        return bytes;
    }
    // Writes into `backup` through a connection that keeps its writes in the "-wal" beside it.
    void writeIntoItsLog(const QString &backup)
    {
        testsupport::writeIntoItsLog(backup, kLogWriter, QStringLiteral("update Userinfo set Name = 'Logged'"));
    }
    RestoreOutcome restore(const QString &chosen)
    {
        RestoreEnvironment env;
        env.serverIsLocal = [] { return true; };
        env.chooseFile = [chosen](const QString &) { return chosen; };
        env.releaseDatabase = [this] {
            ++released;
            closeDatabase(database.connectionName());
        };
        env.reopenDatabase = [] {};
        return testsupport::restoreWaiting(database.info(), env);
    }
    QString box() const { return ui.infos().empty() ? QString() : ui.infos().back().message; }
    QString errLogged()
    {
        const platform::IniFile errLog(database.folder().file(QStringLiteral("err.log")));
        return errLog.readString(QStringLiteral("RestoreDataBase"), QStringLiteral("err"));
    }

    // Each row is refused before the database is let go, naming what is at fault, with the live
    // database byte for byte and the chosen file and its folder as they were.
    void expectRefused(const std::vector<Refused> &rows)
    {
        for (const Refused &row : rows) {
            SCOPED_TRACE(row.what);
            const Planted planted = row.plant();
            ASSERT_FALSE(planted.chosen.isEmpty());
            const QString where = QFileInfo(planted.chosen).path();
            const QByteArray liveBefore = contents(live());
            const QByteArray chosenBefore = contents(planted.chosen);
            const mode_t chosenMode = modeOf(planted.chosen);
            const mode_t whereMode = modeOf(where);
            const QStringList namesBefore = QDir(where).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
            released = 0;

            EXPECT_EQ(restore(planted.chosen), RestoreOutcome::NotABackup) << box().toStdString();
            EXPECT_EQ(released, 0) << "the database is never let go";
            EXPECT_TRUE(contents(live()) == liveBefore) << "the database keeps its bytes";
            EXPECT_EQ(names(), QStringList{QStringLiteral("Person 1")});
            EXPECT_TRUE(box().contains(planted.named)) << box().toStdString();
            EXPECT_TRUE(copyLine(box()).startsWith(QStringLiteral("cp -- ") + planted.chosen)) << box().toStdString();
            // A chmod or setfacl would leave in place what another user put there, or holds open.
            EXPECT_FALSE(box().contains(QStringLiteral("chmod"))) << box().toStdString();
            EXPECT_FALSE(box().contains(QStringLiteral("setfacl"))) << box().toStdString();
            EXPECT_TRUE(contents(planted.chosen) == chosenBefore) << "the chosen file is as it was";
            EXPECT_EQ(modeOf(planted.chosen), chosenMode);
            EXPECT_EQ(modeOf(where), whereMode);
            EXPECT_EQ(QDir(where).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), namesBefore);
        }
    }

    const QString kCheck = QStringLiteral("source-rule-check");
    const QString kLogWriter = QStringLiteral("source-rule-log-writer");
    testsupport::SchemaDatabase database{Backend::Sqlite};
    testsupport::ScriptedOperatorUi ui;
    platform::ManualClock clock{kMorning};
    std::unique_ptr<platform::IniFile> ini;
    int released = 0;
};

// The day's backup in BackUp/, then an access-list entry lets another user write there, and that
// user renames a database of its own over the backup's name.
TEST_F(RestoreSourceRuleTest, ABackupReplacedThroughAnEntryForAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user takes root";
    const QString backup = backUp();
    const QByteArray mallory = mallorys(backup);
    const QString backUpFolder = QFileInfo(backup).path();
    const testsupport::AclWrite written = testsupport::setAccessList(backUpFolder, "u::rwx,g::---,o::---,u:65534:rwx");
    if (written == testsupport::AclWrite::NotSupported)
        GTEST_SKIP() << "the file system keeps no access lists";
    ASSERT_EQ(written, testsupport::AclWrite::Done);
    // The other user writes through the folder alone: the folders above are not theirs to search.
    const int dir = ::open(local(backUpFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    const auto putAsNobody = [dir](const QByteArray &name, const QByteArray &bytes) {
        bool done = false;
        testsupport::asAnotherUser([&] {
            const int fd = ::openat(dir, "planted", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            done = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
            done = ::close(fd) == 0 && done && ::renameat(dir, "planted", dir, name.constData()) == 0;
        }).join();
        return done;
    };
    const QString name = QFileInfo(backup).fileName();
    expectRefused({
        {"its database under the backup's name",
         [&] {
             EXPECT_TRUE(putAsNobody(local(name), mallory));
             return Planted{backup, backUpFolder};
         }},
        {"with a -wal of its own beside it",
         [&] {
             EXPECT_TRUE(putAsNobody(local(name + QStringLiteral("-wal")), QByteArray("not the backup's log")));
             return Planted{backup, backUpFolder};
         }},
    });
    ::close(dir);
    // The entry that lets the other user in is named.
    EXPECT_TRUE(box().contains(QStringLiteral("允许用户 ") + userLabel(kNobody).section(QLatin1Char(' '), 0, 0)))
        << box().toStdString();
}

TEST_F(RestoreSourceRuleTest, AnotherUsersBackupOrFolderIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to another user takes root";
    const QString backup = backUp();
    expectRefused({
        {"a backup of another user's in a folder of root's",
         [&] {
             const QString file =
                 copyOf(backup, folder(QStringLiteral("Shared"), 0755), QStringLiteral("its.db"), 0644);
             EXPECT_EQ(::chown(local(file).constData(), kNobody, kNobody), 0);
             return Planted{file, file};
         }},
        {"the user's backup in a sticky folder open to all that belongs to another user",
         [&] {
             const QString open = folder(QStringLiteral("Open"), 01777);
             EXPECT_EQ(::chown(local(open).constData(), kNobody, kNobody), 0);
             return Planted{copyOf(backup, open, QStringLiteral("mine.db")), open};
         }},
    });
    EXPECT_TRUE(box().contains(userLabel(kNobody))) << box().toStdString();
}

TEST_F(RestoreSourceRuleTest, ABackupOthersMayWriteOrReachIsRefused)
{
    const QString backup = backUp();
    const QString mine = folder(QStringLiteral("Mine"), 0700);
    expectRefused({
        {"a backup of mode 0666",
         [&] {
             const QString file = copyOf(backup, mine, QStringLiteral("open.db"), 0666);
             return Planted{file, file};
         }},
        {"a backup with a second name in a sticky folder, where anybody may add one",
         [&] {
             const QString sticky = folder(QStringLiteral("Sticky"), 01777);
             const QString file = copyOf(backup, sticky, QStringLiteral("twice.db"));
             EXPECT_EQ(::link(local(file).constData(), local(sticky + QStringLiteral("/again.db")).constData()), 0);
             return Planted{file, QStringLiteral("文件 %1 有两个名称").arg(file)};
         }},
        {"a good backup with a -wal of the user's own of mode 0666",
         [&] {
             const QString file = copyOf(backup, mine, QStringLiteral("logged.db"));
             writeIntoItsLog(file);
             const QString log = file + QStringLiteral("-wal");
             EXPECT_EQ(::chmod(local(log).constData(), 0666), 0);
             return Planted{file, log};
         }},
        {"a backup in a folder of the user's own open to all",
         [&] {
             const QString open = folder(QStringLiteral("Open"), 0777);
             return Planted{copyOf(backup, open, QStringLiteral("mine.db")), open};
         }},
    });
}

// An ordinary user may give another user write on a folder of its own by an access-list entry.
TEST_F(RestoreSourceRuleTest, AnEntryForAnotherUserOnTheUsersOwnFolderIsRefused)
{
    const QString backup = backUp();
    const QString mine = folder(QStringLiteral("Mine"), 0700);
    const QString file = copyOf(backup, mine, QStringLiteral("mine.db"));
    const testsupport::AclWrite written = testsupport::setAccessList(mine, "u::rwx,g::---,o::---,u:65534:rwx");
    if (written == testsupport::AclWrite::NotSupported)
        GTEST_SKIP() << "the file system keeps no access lists";
    ASSERT_EQ(written, testsupport::AclWrite::Done);
    expectRefused({{"the user's folder with u:65534:rwx", [&] { return Planted{file, mine}; }}});
}

// A sticky folder of the user's own (/tmp is root's) lets no one else replace or remove the user's
// file, and the program's own backup is taken as it was written. A second name in the user's
// private folders lets no one else write the file (a backup kept by a hard-link rotation, as
// `cp -al` or `rsync --link-dest` keep them): the backup and its -wal are taken.
TEST_F(RestoreSourceRuleTest, TheUsersOwnBackupsAreRestored)
{
    const QString backup = backUp();
    const auto secondName = [](const QString &file, const QString &other) {
        EXPECT_EQ(::link(local(file).constData(), local(other).constData()), 0);
        return file;
    };
    const QString rotated = copyOf(backup, folder(QStringLiteral("Rotated"), 0700), QStringLiteral("kept.db"));
    const QString logged = copyOf(backup, folder(QStringLiteral("Logged"), 0700), QStringLiteral("logged.db"));
    writeIntoItsLog(logged);
    const QString kept = folder(QStringLiteral("Kept"), 0700);
    const struct {
        const char *what;
        QString chosen;
        QString name;
    } rows[] = {
        {"the user's backup in a sticky folder of the user's own",
         copyOf(backup, folder(QStringLiteral("Sticky"), 01777), QStringLiteral("mine.db")),
         QStringLiteral("Person 1")},
        {"the program's own backup", backup, QStringLiteral("Person 1")},
        {"a backup with a second name in another private folder",
         secondName(rotated, kept + QStringLiteral("/kept.db")), QStringLiteral("Person 1")},
        {"a backup whose -wal has a second name in another private folder",
         secondName(logged + QStringLiteral("-wal"), kept + QStringLiteral("/logged.db-wal")).chopped(4),
         QStringLiteral("Logged")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(setName(QStringLiteral("Changed")));
        EXPECT_EQ(restore(row.chosen), RestoreOutcome::Restored) << box().toStdString();
        EXPECT_EQ(names(), QStringList{row.name});
    }
}

// The live database under another name (a hard link in the user's own folder) is the live database:
// it is not taken, as it is not by its own name.
TEST_F(RestoreSourceRuleTest, TheLiveDatabaseUnderAnotherNameIsNotTaken)
{
    const QString other = folder(QStringLiteral("Mine"), 0700) + QStringLiteral("/live.db");
    ASSERT_EQ(::link(local(live()).constData(), local(other).constData()), 0);
    const QByteArray before = contents(live());
    EXPECT_EQ(restore(other), RestoreOutcome::NotChosen) << box().toStdString();
    EXPECT_EQ(released, 0) << "the database is never let go";
    EXPECT_TRUE(contents(live()) == before) << "the database keeps its bytes";
    EXPECT_EQ(names(), QStringList{QStringLiteral("Person 1")});
}

// The box's one mend is a copy: a chmod of the backup would leave a writer that holds it open in
// place, free to write its own database through its descriptor once the restore passes the rule.
// The copy line, run as printed, takes what the file holds then, whatever is written after.
TEST_F(RestoreSourceRuleTest, TheMendIsACopyThatAWriterHoldingTheBackupCannotChange)
{
    const UmaskFor022 umask;
    const QString backup = backUp();
    const QByteArray mallory = mallorys(backup);
    const QString file = copyOf(backup, folder(QStringLiteral("Mine"), 0700), QStringLiteral("open.db"), 0666);
    const QString home = folder(QStringLiteral("Home"), 0700);
    testsupport::HeldOpen writer(file);
    ASSERT_TRUE(writer.held());

    EXPECT_EQ(restore(file), RestoreOutcome::NotABackup) << box().toStdString();
    EXPECT_FALSE(box().contains(QStringLiteral("chmod"))) << box().toStdString();
    // The file as the program saw it.
    const QFileInfo seen(file);
    EXPECT_TRUE(box().contains(QStringLiteral("%1 字节，最后修改于 %2")
                                   .arg(seen.size())
                                   .arg(seen.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))))
        << box().toStdString();
    EXPECT_EQ(testsupport::runPrinted(copyLine(box()), home, folder(QStringLiteral("Here"), 0700)), 0)
        << box().toStdString();
    ASSERT_TRUE(writer.write(mallory));
    ASSERT_TRUE(contents(file) == mallory) << "the writer wrote its own database through its descriptor";

    ASSERT_NO_FATAL_FAILURE(setName(QStringLiteral("Changed")));
    EXPECT_EQ(restore(home + QStringLiteral("/open.db")), RestoreOutcome::Restored) << box().toStdString();
    EXPECT_EQ(names(), QStringList{QStringLiteral("Person 1")});
}

// The copy line, run as printed by sh, copies the file whatever its name holds, and runs nothing else.
TEST_F(RestoreSourceRuleTest, TheCopyLineCopiesAnyNameAndRunsNothingElse)
{
    const QString backup = backUp();
    const QString mine = folder(QStringLiteral("Mine"), 0700);
    int n = 0;
    for (const char *name : {"Dec 16.db", "x$(touch PWNED).db", "x`touch PWNED`.db", "it's.db"}) {
        SCOPED_TRACE(name);
        const QString file = copyOf(backup, mine, QString::fromUtf8(name), 0666);
        const QStringList mineBefore = entriesOf(mine);
        const QString home = folder(QStringLiteral("Home%1").arg(++n), 0700);
        const QString here = folder(QStringLiteral("Here%1").arg(n), 0700);
        EXPECT_EQ(restore(file), RestoreOutcome::NotABackup);
        EXPECT_EQ(testsupport::runPrinted(copyLine(box()), home, here), 0) << box().toStdString();
        EXPECT_EQ(entriesOf(home), QStringList{QString::fromUtf8(name)});
        EXPECT_TRUE(contents(home + QLatin1Char('/') + QString::fromUtf8(name)) == contents(file));
        EXPECT_EQ(entriesOf(here), QStringList{}) << "nothing else ran";
        EXPECT_EQ(entriesOf(mine), mineBefore);
    }
}

// The -wal beside a refused backup: the backup owner's own is copied with it, others may write it
// or not (as the backup is); a link, or another user's, is left out of the line, and the box says so.
TEST_F(RestoreSourceRuleTest, TheCopyLineTakesTheBackupsOwnLogAndLeavesOutAnyOther)
{
    const UmaskFor022 umask;
    const QString backup = backUp();
    const QString mine = folder(QStringLiteral("Mine"), 0700);
    const QString logged = copyOf(backup, mine, QStringLiteral("logged.db"), 0666);
    writeIntoItsLog(logged);
    ASSERT_EQ(::chmod(local(logged + QStringLiteral("-wal")).constData(), 0666), 0);
    const QString elsewhere = mine + QStringLiteral("/elsewhere-wal");
    ASSERT_TRUE(QFile::copy(logged + QStringLiteral("-wal"), elsewhere));
    const auto besideALog = [&](const char *name, const std::function<void(const QString &log)> &put) {
        QString file = copyOf(backup, mine, QString::fromLatin1(name), 0666);
        put(file + QStringLiteral("-wal"));
        return file;
    };
    const bool root = ::geteuid() == 0;
    const struct {
        const char *what;
        QString chosen;
        QString logOwner; // empty: the -wal is copied with the backup
    } rows[] = {
        {"a 0666 -wal of the backup's owner", logged, {}},
        {"a link at the -wal's name",
         besideALog("linked.db", [&](const QString &log) { EXPECT_TRUE(QFile::link(elsewhere, log)); }),
         userLabel(::geteuid())},
        {"another user's -wal",
         root ? besideALog("foreign.db",
                           [&](const QString &log) {
                               EXPECT_TRUE(QFile::copy(elsewhere, log));
                               EXPECT_EQ(::chown(local(log).constData(), kNobody, kNobody), 0);
                           })
              : QString(),
         userLabel(kNobody)},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.chosen.isEmpty())
            continue; // giving a file to another user takes root
        const QString name = QFileInfo(row.chosen).fileName();
        const QString log = row.chosen + QStringLiteral("-wal");
        const QString home = folder(QStringLiteral("Home%1").arg(++n), 0700);
        EXPECT_EQ(restore(row.chosen), RestoreOutcome::NotABackup);
        const QString line = copyLine(box());
        EXPECT_EQ(testsupport::runPrinted(line, home, folder(QStringLiteral("Here%1").arg(n), 0700)), 0)
            << box().toStdString();
        const QString leftOut = QStringLiteral("备份旁的 -wal %1（所有者 %2）不是备份的").arg(log, row.logOwner);
        if (row.logOwner.isEmpty()) {
            EXPECT_EQ(line, QStringLiteral("cp -- %1 %2 ~/").arg(row.chosen, log));
            EXPECT_EQ(entriesOf(home), (QStringList{name, name + QStringLiteral("-wal")}));
            EXPECT_TRUE(contents(home + QLatin1Char('/') + name + QStringLiteral("-wal")) == contents(log));
            // What only the log held is restored from the copies.
            ASSERT_NO_FATAL_FAILURE(setName(QStringLiteral("Changed")));
            EXPECT_EQ(restore(home + QLatin1Char('/') + name), RestoreOutcome::Restored) << box().toStdString();
            EXPECT_EQ(names(), QStringList{QStringLiteral("Logged")});
        } else {
            EXPECT_EQ(line, QStringLiteral("cp -- %1 ~/").arg(row.chosen));
            EXPECT_TRUE(box().contains(leftOut)) << box().toStdString();
            EXPECT_EQ(entriesOf(home), QStringList{name});
        }
    }
}

// Item by item would take a round a fault: a backup open to all in a folder open to all (a stick
// mounted with umask=000) is refused in one box that names both.
TEST_F(RestoreSourceRuleTest, OneBoxNamesTheFolderAndTheFileOpenToAll)
{
    setCurrentLanguage(QStringLiteral("English"));
    const QString open = folder(QStringLiteral("Open"), 0777);
    const QString file = copyOf(backUp(), open, QStringLiteral("mine.db"), 0777);
    const QString me = userLabel(::geteuid());
    EXPECT_EQ(restore(file), RestoreOutcome::NotABackup);
    EXPECT_TRUE(box().contains(
        QStringLiteral("\nOther users may write in the folder %1 (mode 0777, owner %2).\n").arg(open, me)))
        << box().toStdString();
    EXPECT_TRUE(box().contains(
        QStringLiteral("\nThe file %1 (mode 0777, owner %2) may be written by other users.\n").arg(file, me)))
        << box().toStdString();
    EXPECT_TRUE(errLogged().contains(QStringLiteral("other users may write the file %1").arg(file)))
        << errLogged().toStdString();
}

// The box says the file and why, what the program saw of it, then the mend, in the chosen language;
// err.log keeps the technical words.
TEST_F(RestoreSourceRuleTest, TheBoxNamesTheFileAndTheMendInEachLanguage)
{
    const QString backup = backUp();
    const QString file = copyOf(backup, folder(QStringLiteral("Mine"), 0700), QStringLiteral("open.db"), 0666);
    const QString open = folder(QStringLiteral("Open"), 0777);
    const QString inOpen = copyOf(backup, open, QStringLiteral("mine.db"));
    const QString me = userLabel(::geteuid());
    const QFileInfo seen(file);
    const QString size = QString::number(seen.size());
    const QString changed = seen.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const struct {
        const char *language;
        QString fileBox;
        QString folderLead;
        QString folderLine;
        QString folderMend;
    } rows[] = {
        {"English",
         QStringLiteral("This backup cannot be restored:\nOther users could have put or changed this file, so nothing "
                        "was restored:\nThe file %1 (mode 0666, owner %2) may be written by other users.\nThe "
                        "program saw the chosen file at %3 bytes, last changed %4.\nCopy the backup into a folder of "
                        "your own and restore from the copy. The copy holds what the file held when it was copied: "
                        "copy it only if you know where it came from.\nInto your home folder: cp -- %1 ~/")
             .arg(file, me, size, changed),
         QStringLiteral("This backup cannot be restored:\nOther users could have put or changed this file, so nothing "
                        "was restored:\n"),
         QStringLiteral("Other users may write in the folder %1 (mode 0777, owner %2).\n").arg(open, me),
         QStringLiteral("\nInto your home folder: cp -- %1 ~/").arg(inOpen)},
        {"",
         QStringLiteral(
             "此备份无法恢复：\n其他用户可能放入或更改了此文件，未恢复任何内容：\n文件 %1（权限 0666，所有者 "
             "%2）可被其他用户写入。\n程序所见的所选文件为 %3 字节，最后修改于 %4。\n请将备份复制到您自己的"
             "文件夹中，再从副本恢复。副本保存的是复制时文件中的内容：只有在您知道它的来历时才复制。\n复制到"
             "您的主文件夹：cp -- %1 ~/")
             .arg(file, me, size, changed),
         QStringLiteral("此备份无法恢复：\n其他用户可能放入或更改了此文件，未恢复任何内容：\n"),
         QStringLiteral("其他用户可以写入文件夹 %1（权限 0777，所有者 %2）。\n").arg(open, me),
         QStringLiteral("\n复制到您的主文件夹：cp -- %1 ~/").arg(inOpen)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.language);
        setCurrentLanguage(QString::fromLatin1(row.language));
        EXPECT_EQ(restore(file), RestoreOutcome::NotABackup);
        EXPECT_EQ(box(), row.fileBox);
        EXPECT_TRUE(errLogged().contains(QStringLiteral("other users may write the file %1").arg(file)))
            << errLogged().toStdString();

        EXPECT_EQ(restore(inOpen), RestoreOutcome::NotABackup);
        EXPECT_TRUE(box().startsWith(row.folderLead + row.folderLine)) << box().toStdString();
        EXPECT_TRUE(box().endsWith(row.folderMend)) << box().toStdString();
        EXPECT_TRUE(errLogged().contains(QStringLiteral("other users may write in the folder %1").arg(open)))
            << errLogged().toStdString();
    }
}

// Our own creation scripts open to others refuse the restore: the headline says the scripts cannot
// be used, and blames no database.
TEST_F(RestoreSourceRuleTest, CreationScriptsOpenToOthersAreNotCalledADatabaseFailure)
{
    const QString backup = backUp();
    const QString sql = QDir::cleanPath(database.folder().file(QStringLiteral("sql")));
    ASSERT_EQ(::chmod(local(sql).constData(), 0777), 0);
    const struct {
        const char *language;
        const char *headline;
        const char *failure;
    } rows[] = {
        {"English", "The scripts the database is made from cannot be used. Nothing was restored:\n",
         "The database failed"},
        {"", "建立数据库所用的脚本无法使用，未恢复任何内容：\n", "数据库出错"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.language);
        setCurrentLanguage(QString::fromLatin1(row.language));
        released = 0;
        EXPECT_EQ(restore(backup), RestoreOutcome::NotABackup);
        EXPECT_EQ(released, 0);
        EXPECT_TRUE(box().startsWith(QString::fromUtf8(row.headline))) << box().toStdString();
        EXPECT_FALSE(box().contains(QString::fromUtf8(row.failure))) << box().toStdString();
        EXPECT_TRUE(box().contains(sql)) << box().toStdString();
    }
    ASSERT_EQ(::chmod(local(sql).constData(), 0755), 0);
}

// A PostgreSQL archive is held to the same rule, before the database is let go.
TEST(RestoreSourceRulePgTest, AnArchiveOthersMayWriteIsRefusedBeforeTheDatabaseIsLetGo)
{
    PALVENORA_REQUIRE_POSTGRES();
    setCurrentLanguage(QString());
    testsupport::ScriptedOperatorUi ui;
    testsupport::SchemaDatabase live(Backend::Postgres);
    ASSERT_TRUE(live.ok()) << live.error().toStdString();
    ASSERT_TRUE(QSqlQuery(live.db()).exec(QStringLiteral("insert into Userinfo(Userid, Name) values('1', 'Before')")));
    QByteArray archive;
    {
        testsupport::SchemaDatabase source(Backend::Postgres);
        ASSERT_TRUE(source.ok()) << source.error().toStdString();
        ASSERT_TRUE(
            QSqlQuery(source.db())
                .exec(QStringLiteral("insert into Userinfo(Userid, Name) values('1', 'Mallory'), ('2', 'Two')")));
        QString error;
        archive = testsupport::pipedPgDump(source.info(), {}, &error);
        ASSERT_FALSE(archive.isEmpty()) << error.toStdString();
    }
    live.folder().writeFile(QStringLiteral("Mine/archive.dat"), archive);
    QString file = QFileInfo(live.folder().file(QStringLiteral("Mine/archive.dat"))).canonicalFilePath();
    ASSERT_EQ(::chmod(local(QFileInfo(file).path()).constData(), 0700), 0);

    int released = 0;
    RestoreEnvironment env;
    env.serverIsLocal = [] { return true; };
    env.chooseFile = [&file](const QString &) { return file; };
    env.releaseDatabase = [&released] { ++released; };
    env.reopenDatabase = [] {};
    const auto box = [&ui] { return ui.infos().empty() ? QString() : ui.infos().back().message; };
    const auto ids = [&live] { return testsupport::queryRows(live.db(), QStringLiteral("select Name from Userinfo")); };

    ASSERT_EQ(::chmod(local(file).constData(), 0666), 0);
    EXPECT_EQ(testsupport::restoreWaiting(live.info(), env), RestoreOutcome::NotABackup) << box().toStdString();
    EXPECT_EQ(released, 0) << "the database is never let go";
    EXPECT_TRUE(box().contains(QStringLiteral("cp -- %1 ~/").arg(file))) << box().toStdString();
    EXPECT_FALSE(box().contains(QStringLiteral("-wal"))) << "an archive has no -wal: " << box().toStdString();
    EXPECT_EQ(ids(), QStringList{QStringLiteral("Before")});
    EXPECT_TRUE(contents(file) == archive);

    // Mended, it is restored.
    ASSERT_EQ(::chmod(local(file).constData(), 0600), 0);
    EXPECT_EQ(testsupport::restoreWaiting(live.info(), env), RestoreOutcome::Restored) << box().toStdString();
    EXPECT_EQ(released, 1);
}

} // namespace
