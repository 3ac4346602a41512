// SQLite reads every file beside a database as part of it (its journal, -wal and -shm). The program
// opens a database only where no other user can put a file there: the folder that holds it and
// every folder above it belong to the user or to root and no one else may write them; a folder
// above the database's own may be sticky instead (/tmp). Refused, nothing is opened or made, and the
// operator is told the first folder that fails, its mode and owner, and the mend.

#include "core/database/FolderRule.h"
#include "core/database/ConnectFailure.h"
#include "core/database/DbConnection.h"
#include "core/language/LanguageTexts.h"
#include "support/AnotherUser.h"
#include "support/OwnGroup.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::kNobody;

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

DbOpenResult openAt(const QString &path, MissingSqliteFile missing = MissingSqliteFile::Create)
{
    DbConnectionInfo info;
    info.database = path;
    DbOpenResult r = openDatabase(info, QStringLiteral("folder-rule"), missing);
    closeDatabase(QStringLiteral("folder-rule"));
    return r;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// top/<parent>/DB/Palvenora.db, the folders made with the modes a case gives.
class FolderRule : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCurrentLanguage(QStringLiteral("English"));
        ASSERT_TRUE(top.isValid());
        ASSERT_TRUE(QDir().mkpath(db));
    }
    void TearDown() override { setCurrentLanguage(m_language); }
    void setMode(const QString &path, mode_t mode) { ASSERT_EQ(::chmod(local(path).constData(), mode), 0); }

    // The operator's refusal: the folder, its mode and owner, and the mend, in the chosen language.
    void expectRefusedAt(const DbOpenResult &r, const QString &folder, const QString &mode) const
    {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, ConnectFailure::FolderOpenToOthers) << r.error.toStdString();
        const QList<FolderFault> faults = decodeFolderFaults(r.files);
        EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [&](const FolderFault &f) {
            return f.path == folder && f.mode == mode && f.owner == userLabel(::geteuid());
        })) << r.files.join(QLatin1Char('|')).toStdString();
        const QString cause = connectFailureText(r.failure, r.files);
        EXPECT_TRUE(cause.contains(folder) && cause.contains(mode)
                    && cause.contains(QStringLiteral("chmod go-w -- ") + folder))
            << cause.toStdString();
    }

    const QString m_language = currentLanguage();
    const testsupport::TempProgramFolder program; // the language files
    QTemporaryDir top;
    const QString parent = top.filePath(QStringLiteral("parent"));
    const QString db = parent + QStringLiteral("/DB");
    const QString file = db + QStringLiteral("/Palvenora.db");
};

TEST_F(FolderRule, OthersWhoMayWriteAFolderOnTheWayKeepTheDatabaseClosed)
{
    ASSERT_TRUE(openAt(file).ok); // made while the folders are private
    struct Case {
        const char *what;
        mode_t parentMode;
        mode_t dbMode;
        const char *failing; // "DB", "parent" or none
    };
    const Case cases[] = {
        {"private folders", 0755, 0755, nullptr},
        {"the database's folder writable by all", 0755, 0777, "DB"},
        {"the database's folder writable by all, sticky", 0755, 01777, "DB"},
        {"the database's folder writable by others only", 0755, 0757, "DB"},
        {"a parent writable by all", 0777, 0755, "parent"},
        {"a parent writable by all, sticky as /tmp", 01777, 0755, nullptr},
        {"both: the database's own is named first", 0777, 0777, "DB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setMode(parent, c.parentMode);
        setMode(db, c.dbMode);
        const FolderRuleResult rule = checkFileFolders(file);
        EXPECT_EQ(rule.resolved, QFileInfo(file).canonicalFilePath());
        if (!c.failing) {
            EXPECT_TRUE(rule.passes()) << rule.folder.toStdString();
            const DbOpenResult r = openAt(file);
            EXPECT_TRUE(r.ok) << r.error.toStdString();
            continue;
        }
        const QString folder = QString::fromLatin1(c.failing) == QLatin1String("DB") ? db : parent;
        const mode_t mode = folder == db ? c.dbMode : c.parentMode;
        const QString modeText = QStringLiteral("%1").arg(mode, 4, 8, QLatin1Char('0'));
        EXPECT_EQ(rule.fault, FolderRuleResult::Fault::OthersMayWrite);
        EXPECT_EQ(rule.folder, folder);
        EXPECT_EQ(rule.mode, modeText);
        const QByteArray before = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        expectRefusedAt(openAt(file), folder, modeText);
        EXPECT_EQ(entries(db), QStringList{QStringLiteral("Palvenora.db")}) << "no -wal, -shm or journal made";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == before) << "the database kept its bytes";
        // The mend the operator is told, for each folder that fails.
        setMode(parent, c.parentMode & ~mode_t(S_IWGRP | S_IWOTH));
        setMode(db, c.dbMode & ~mode_t(S_IWGRP | S_IWOTH));
        const DbOpenResult mended = openAt(file);
        EXPECT_TRUE(mended.ok) << mended.error.toStdString();
    }
}

// A new database is not made in a folder that fails either, nor are its folders.
TEST_F(FolderRule, ANewDatabaseIsNotMadeWhereOthersMayWrite)
{
    setMode(parent, 0777);
    const QString fresh = parent + QStringLiteral("/New/Palvenora.db");
    const DbOpenResult r = openAt(fresh);
    expectRefusedAt(r, parent, QStringLiteral("0777"));
    EXPECT_EQ(entries(parent), QStringList{QStringLiteral("DB")});
    setMode(parent, 0755);
    EXPECT_TRUE(openAt(fresh).ok);
}

// A link on the way is followed once: its folder is looked at like the database's, and every open is
// given the path it leads to, so that changing it later changes nothing.
TEST_F(FolderRule, ALinkOnTheWayCountsWithItsFolder)
{
    ASSERT_TRUE(openAt(file).ok);
    const QString shared = top.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const QString link = shared + QStringLiteral("/DB");
    ASSERT_TRUE(QFile::link(db, link));
    const QString throughLink = link + QStringLiteral("/Palvenora.db");

    setMode(shared, 0755);
    const FolderRuleResult rule = checkFileFolders(throughLink);
    EXPECT_TRUE(rule.passes()) << rule.folder.toStdString();
    EXPECT_EQ(rule.resolved, file);
    const DbOpenResult opened = openAt(throughLink);
    EXPECT_TRUE(opened.ok) << opened.error.toStdString();
    EXPECT_EQ(opened.sqliteFile, file);

    setMode(shared, 0777);
    expectRefusedAt(openAt(throughLink), shared, QStringLiteral("0777"));
    EXPECT_TRUE(openAt(file).ok) << "the database's own way is not the link's";
}

// Another user's folders, and a group with other members, as only root can set them up.
TEST_F(FolderRule, FoldersOfAnotherUserOrOfAGroupWithOthersAreRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to give a folder to another user or group";
    ASSERT_TRUE(openAt(file).ok);
    // nogroup: the primary group of "nobody", so a group with a member besides root.
    ASSERT_EQ(::chown(local(db).constData(), 0, kNobody), 0);
    setMode(db, 0775);
    expectRefusedAt(openAt(file), db, QStringLiteral("0775"));
    ASSERT_EQ(::chown(local(db).constData(), 0, 0), 0);
    EXPECT_TRUE(openAt(file).ok) << "root's group has no member but root";

    setMode(db, 0755);
    ASSERT_EQ(::chown(local(parent).constData(), kNobody, kNobody), 0);
    DbOpenResult r = openAt(file);
    EXPECT_EQ(r.failure, ConnectFailure::FolderOfAnotherUser) << r.error.toStdString();
    const FolderFault parentFault{
        FolderFault::Kind::AnotherOwner, parent, false, QStringLiteral("0755"), userLabel(kNobody), false, {}, {}};
    EXPECT_EQ(decodeFolderFaults(r.files), QList<FolderFault>{parentFault});
    EXPECT_TRUE(connectFailureText(r.failure, r.files).contains(parent));
    ASSERT_EQ(::chown(local(parent).constData(), 0, 0), 0);

    // Another user's link in a sticky folder: it may point it anywhere.
    setMode(top.path(), 0755); // the way is open to the other user
    const QString sticky = top.filePath(QStringLiteral("sticky"));
    ASSERT_TRUE(QDir().mkpath(sticky));
    setMode(sticky, 01777);
    const QString link = sticky + QStringLiteral("/DB");
    testsupport::asAnotherUser([&] { ::symlink(local(db).constData(), local(link).constData()); }).join();
    ASSERT_TRUE(QFileInfo(link).isSymLink());
    r = openAt(link + QStringLiteral("/Palvenora.db"));
    EXPECT_EQ(r.failure, ConnectFailure::FolderOfAnotherUser) << r.error.toStdString();
    const QList<FolderFault> faults = decodeFolderFaults(r.files);
    ASSERT_FALSE(faults.isEmpty());
    EXPECT_EQ(faults.last().path, link);
    EXPECT_TRUE(faults.last().isLink);
}

// Debian's private groups give umask 002: the folders one makes are 775 and must keep working.
TEST_F(FolderRule, AFolderWritableByTheOwnersOwnGroupPasses)
{
    setMode(db, 0775);
    struct stat info {};
    ASSERT_EQ(::stat(local(db).constData(), &info), 0);
    std::string why;
    if (!testsupport::groupIsTheUsersAlone(info.st_gid, ::geteuid(), &why))
        GTEST_SKIP() << why;
    EXPECT_TRUE(checkFileFolders(file).passes());
    EXPECT_TRUE(openAt(file).ok);
}

} // namespace
