// Whose files the open takes, as an ordinary user ("nobody", its thread's file access checked as
// that user) in a program folder of its own: root's database file others may write is opened and
// said, but not as made owner-only, since only root may change its mode; another user's database
// file, readable or not, and another user's -shm beside root's own database are refused before
// anything opens them, each named with its owner, and one the user may not read with whom to ask
// for a copy.

#include "core/database/ConnectFailure.h"
#include "core/database/DatabaseFileMend.h"
#include "core/database/DbConnection.h"
#include "core/database/FolderRule.h"
#include "core/language/LanguageTexts.h"
#include "support/AnotherUser.h"
#include "support/FileBytes.h"
#include "support/PrintedLine.h"
#include "support/TempProgramFolder.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::fileBytes;
using testsupport::kNobody;

constexpr uid_t kDaemon = 1; // a third user, neither root nor the one who opens

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

struct Owned {
    uid_t owner;
    mode_t mode;
};

struct Case {
    const char *name;
    bool asNobody; // opened by nobody, in nobody's folder; else by root, in root's
    Owned database;
    std::optional<Owned> shm; // a -shm beside it
    QString theirs;           // the suffix of the file refused: "" the database, "-shm"
    bool refused;             // else opened, and said
    bool readable;            // the refused file may be read by the one who opens
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class DatabaseFileOwnersTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, to hand files to other users";
        setCurrentLanguage(QStringLiteral("English"));
        DbConnectionInfo info;
        info.database = database;
        ASSERT_TRUE(openDatabase(info, QStringLiteral("made")).ok);
        closeDatabase(QStringLiteral("made"));
    }
    void TearDown() override { setCurrentLanguage(language); }

    const QString language = currentLanguage();
    testsupport::TempProgramFolder folder;
    const QString database = folder.file(QStringLiteral("DB/Palvenora.db"));
};

void handOver(const QString &folder, uid_t owner)
{
    ::lchown(local(folder).constData(), owner, owner);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ::lchown(local(it.next()).constData(), owner, owner);
}

TEST_P(DatabaseFileOwnersTest, AnotherUsersFileIsRefusedAndRootsIsNotSaidToBeNarrowed)
{
    const Case &c = GetParam();
    if (c.asNobody)
        handOver(folder.path(), kNobody);
    const auto give = [](const QString &path, const Owned &owned) {
        return ::chown(local(path).constData(), owned.owner, owned.owner) == 0
            && ::chmod(local(path).constData(), owned.mode) == 0;
    };
    ASSERT_TRUE(give(database, c.database));
    const QString shm = database + QStringLiteral("-shm");
    if (c.shm) {
        QFile made(shm);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.close();
        ASSERT_TRUE(give(shm, *c.shm));
    }
    const QByteArray before = fileBytes(database);

    DbOpenResult r;
    QString said;
    const auto open = [&] {
        DbConnectionInfo info;
        info.database = database;
        r = openDatabase(info, QStringLiteral("owners"), MissingSqliteFile::Refuse);
        closeDatabase(QStringLiteral("owners"));
        said = r.ok ? databaseFilesOpenNotice(r.wasOpenToOthers) : connectFailureText(r.failure, r.files);
    };
    if (c.asNobody)
        testsupport::asAnotherUser(open).join();
    else
        open();

    struct stat info {};
    ASSERT_EQ(::stat(local(database).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, c.database.owner);
    EXPECT_EQ(info.st_mode & 07777, c.database.mode) << "the mode as found: neither narrowed nor said to be";
    if (!c.refused) {
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(r.wasOpenToOthers.size(), 1);
        EXPECT_FALSE(r.wasOpenToOthers[0].narrowed);
        EXPECT_TRUE(said.contains(QStringLiteral("could not make it owner-only"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("has made it owner-only"))) << said.toStdString();
        EXPECT_TRUE(said.contains(*databaseReplaceLine(database))) << said.toStdString();
        return;
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, ConnectFailure::FileOfAnotherUser) << r.error.toStdString();
    EXPECT_EQ(fileBytes(database), before);
    for (const char *beside : {"-wal", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(database + QLatin1String(beside))) << beside;
    const QString theirs = database + c.theirs;
    const uid_t owner = c.theirs.isEmpty() ? c.database.owner : c.shm->owner;
    const QStringList lines = said.split(QLatin1Char('\n'));
    const QString named = theirs + QStringLiteral(" (owner ") + userLabel(owner) + QLatin1Char(')');
    EXPECT_EQ(lines.filter(named).size(), 1) << said.toStdString();
    EXPECT_EQ(said.contains(QStringLiteral("ask its owner or root for a copy")), !c.readable) << said.toStdString();
    EXPECT_TRUE(said.contains(*databaseReplaceLine(database))) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Owners, DatabaseFileOwnersTest,
    ::testing::Values(
        Case{"RootsOpenFileOpenedByNobody", true, {0, 0666}, std::nullopt, {}, false, true},
        Case{"AnotherUsersOpenFileOpenedByNobody", true, {kDaemon, 0666}, std::nullopt, {}, true, true},
        Case{"AnotherUsersPrivateFileOpenedByNobody", true, {kDaemon, 0600}, std::nullopt, {}, true, false},
        Case{"AnotherUsersShmBesideRootsOwn",
             false,
             {0, 0600},
             Owned{kNobody, 0644},
             QStringLiteral("-shm"),
             true,
             true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

// A new database is not made beside another user's -wal, which SQLite would read into it.
TEST(DatabaseFileOwnersNew, NoNewFileIsMadeBesideAnotherUsersWal)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to hand files to other users";
    testsupport::TempProgramFolder folder;
    const QString database = folder.file(QStringLiteral("DB/Palvenora.db"));
    const QString wal = database + QStringLiteral("-wal");
    ::mkdir(local(QFileInfo(database).path()).constData(), 0700);
    const QByteArray planted("a log of nobody's own");
    {
        QFile made(wal);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        ASSERT_EQ(made.write(planted), planted.size());
    }
    ASSERT_EQ(::chown(local(wal).constData(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(local(wal).constData(), 0644), 0);

    DbConnectionInfo info;
    info.database = database;
    const DbOpenResult r = openDatabase(info, QStringLiteral("fresh"), MissingSqliteFile::Create);
    closeDatabase(QStringLiteral("fresh"));

    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, ConnectFailure::FileOfAnotherUser) << r.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(database));
    EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-shm")));
    EXPECT_EQ(fileBytes(wal), planted);
    struct stat seen {};
    ASSERT_EQ(::stat(local(wal).constData(), &seen), 0);
    EXPECT_EQ(seen.st_uid, kNobody);
    EXPECT_EQ(seen.st_mode & 07777, 0644u);
    const QString language = currentLanguage();
    setCurrentLanguage(QStringLiteral("English"));
    const QString said = connectFailureText(r.failure, r.files);
    setCurrentLanguage(language);
    EXPECT_TRUE(said.contains(wal + QStringLiteral(" (owner ") + userLabel(kNobody) + QLatin1Char(')')))
        << said.toStdString();
    // With no database to copy, the printed line removes what lies beside it.
    const QString line = QStringLiteral("rm -f -- %1 %2").arg(wal, database + QStringLiteral("-shm"));
    ASSERT_TRUE(said.endsWith(line)) << said.toStdString();
    EXPECT_EQ(testsupport::runPrinted(line, folder.path()), 0);
    EXPECT_FALSE(QFileInfo::exists(wal));
    const DbOpenResult mended = openDatabase(info, QStringLiteral("fresh"), MissingSqliteFile::Create);
    closeDatabase(QStringLiteral("fresh"));
    EXPECT_TRUE(mended.ok) << mended.error.toStdString();
}
