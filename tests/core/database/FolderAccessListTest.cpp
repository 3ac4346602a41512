// An access list may let another user write where the mode bits look private. A named user's entry
// that grants write, as far as the mask lets it, refuses the folder it stands on, wherever the rule
// looks (the database's folder, a folder above it, a link's folder, the backup folder), and names
// that user; entries that let no other user write pass.

#include "core/database/FolderRule.h"
#include "support/AnotherUser.h"
#include "tests/core/database/RuleFolders.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::kNobody;

// Groups the machine does not have: 4242 is the owner's own, 4243 has another member.
constexpr gid_t kOwnersGroup = 4242;
constexpr gid_t kSharedGroup = 4243;

class FolderAccessList : public testsupport::RuleFolders {
protected:
    void SetUp() override
    {
        RuleFolders::SetUp();
        if (!HasFatalFailure() && !accessListsKept)
            GTEST_SKIP() << "the file system of " << top.path().toStdString() << " keeps no access lists";
    }

    AccountLookup twoGroups() const
    {
        AccountLookup accounts;
        const QByteArray owner = nameOf(fileAccessUser());
        accounts.group = [owner](gid_t gid) -> std::optional<GroupEntry> {
            if (gid == kOwnersGroup)
                return GroupEntry{"owners", {owner}};
            if (gid == kSharedGroup)
                return GroupEntry{"shared", {owner, "someone-else"}};
            return systemAccounts().group(gid);
        };
        return accounts;
    }

    const QByteArray nobodyWrites = "u::rwx,g::r-x,o::r-x,u:65534:rwx";
};

TEST_F(FolderAccessList, AnotherUsersWriteEntryRefusesTheFolderAndNamesThatUser)
{
    const QString shared = top.filePath(QStringLiteral("shared"));
    const QString backups = top.filePath(QStringLiteral("BackUp"));
    ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(backups));
    ASSERT_TRUE(QFile::link(db, shared + QStringLiteral("/DB")));
    struct Case {
        const char *what;
        QString listed; // the folder given the entry
        std::function<FolderRuleResult()> check;
    };
    const Case cases[] = {
        {"the database's folder", db, [&] { return checkFileFolders(file); }},
        {"a folder above it", parent, [&] { return checkFileFolders(file); }},
        {"the folder of a link on the way", shared,
         [&] { return checkFileFolders(shared + QStringLiteral("/DB/Palvenora.db")); }},
        {"the backup folder", backups, [&] { return checkWriteFolder(backups); }},
    };
    const QString writer = QStringLiteral("u:") + QString::fromLocal8Bit(nameOf(kNobody));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(setList(c.listed, nobodyWrites));
        const FolderRuleResult refused = c.check();
        EXPECT_EQ(refused.fault, FolderRuleResult::Fault::OthersMayWrite);
        EXPECT_EQ(refused.folder, c.listed);
        ASSERT_EQ(refused.faults.size(), 1);
        EXPECT_EQ(refused.faults[0].path, c.listed);
        EXPECT_EQ(refused.faults[0].writer, writer) << "the entry, not the group bits the mask shows";
        EXPECT_EQ(refused.faults[0].mode, QStringLiteral("0775"));

        ASSERT_EQ(testsupport::removeAccessListEntry(c.listed, ACL_USER, kNobody), testsupport::AclWrite::Done);
        const FolderRuleResult mended = c.check();
        EXPECT_TRUE(mended.passes()) << mended.technical().toStdString();
    }
}

// Which entries let another user write, on the database's folder.
TEST_F(FolderAccessList, EntriesAreJudgedWithTheMask)
{
    const AccountsForTests accounts(twoGroups());
    const QByteArray owner = QByteArray::number(fileAccessUser());
    struct Case {
        const char *what;
        QByteArray list;
        bool passes;
        const char *writer; // the refusal's entry
    };
    const Case cases[] = {
        {"another user may read", "u::rwx,g::r-x,o::r-x,u:65534:r-x", true, ""},
        {"the owner's own entry", "u::rwx,g::r-x,o::r-x,u:" + owner + ":rwx", true, ""},
        {"root's entry", "u::rwx,g::r-x,o::r-x,u:0:rwx", true, ""},
        {"a mask without write", "u::rwx,g::r-x,o::r-x,u:65534:rwx,m::r-x", true, ""},
        {"the owner's private group", "u::rwx,g::r-x,o::r-x,g:4242:rwx", true, ""},
        {"a group with another member", "u::rwx,g::r-x,o::r-x,g:4243:rwx", false, "g:shared"},
        {"everybody, beside a named entry", "u::rwx,g::r-x,o::rwx,u:65534:r-x", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(setList(db, c.list));
        const FolderRuleResult rule = checkFileFolders(file);
        EXPECT_EQ(rule.passes(), c.passes) << rule.technical().toStdString();
        if (!c.passes) {
            ASSERT_EQ(rule.faults.size(), 1);
            EXPECT_EQ(rule.faults[0].writer, QString::fromLatin1(c.writer));
        }
        // The clean-up asks with the folder it holds open: the list is read from that, not a path.
        const int fd = ::open(local(db).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat info {};
        ASSERT_EQ(::fstat(fd, &info), 0);
        EXPECT_EQ(onlyItsOwnerMayWrite(QString(), fd, info), c.passes);
        ::close(fd);
    }
}

// The owning group's entry is of the group class too: with write, as far as the mask lets it, it
// refuses the folder where that group has a member besides the owner.
TEST_F(FolderAccessList, TheOwningGroupsEntryIsJudgedByItsMembersAndTheMask)
{
    const gid_t gid = statOf(db).st_gid;
    const uid_t owner = fileAccessUser();
    const QByteArray ownerName = nameOf(owner);
    struct Case {
        const char *what;
        QByteArray list;
        bool anotherMember; // the owning group has a member besides the owner
        bool passes;
    };
    const Case cases[] = {
        {"write for a group with another member", "u::rwx,g::rwx,o::r-x,u:65534:r-x", true, false},
        {"the mask lowered", "u::rwx,g::rwx,o::r-x,u:65534:r-x,m::r-x", true, true},
        {"write for the owner's private group", "u::rwx,g::rwx,o::r-x,u:65534:r-x", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AccountLookup lookup;
        lookup.group = [&](gid_t asked) -> std::optional<GroupEntry> {
            if (asked != gid)
                return systemAccounts().group(asked);
            return c.anotherMember ? GroupEntry{"staff", {ownerName, "someone-else"}} : GroupEntry{"staff", {}};
        };
        lookup.everyUser = [&] {
            return std::optional<QList<PasswdEntry>>(QList<PasswdEntry>{{ownerName, owner, gid}});
        };
        const AccountsForTests accounts(lookup);
        ASSERT_NO_FATAL_FAILURE(setList(db, c.list));
        const FolderRuleResult rule = checkFileFolders(file);
        EXPECT_EQ(rule.passes(), c.passes) << rule.technical().toStdString();
        if (!c.passes) {
            EXPECT_EQ(rule.folder, db);
            EXPECT_EQ(rule.mode, QStringLiteral("0775"));
            ASSERT_EQ(rule.faults.size(), 1);
            EXPECT_EQ(rule.faults[0].writer, QString()) << "the group bits show it";
        }
    }
}

// err.log's line names the entry that lets another user write, as the box does: by the mode alone,
// a folder refused for an entry reads as a private group's folder, which passes.
TEST_F(FolderAccessList, ErrLogNamesTheEntryThatRefusesTheFolder)
{
    const AccountsForTests accounts(twoGroups());
    const QString backups = top.filePath(QStringLiteral("BackUp"));
    ASSERT_TRUE(QDir().mkpath(backups));
    const QString me = userLabel(fileAccessUser());
    const QString nobody = QString::fromLocal8Bit(nameOf(kNobody));
    const auto line = [&](const QString &folder, const char *mode, const QString &rest) {
        return QStringLiteral("other users may write in the folder %1 (mode %2, owner %3%4")
            .arg(folder, QLatin1String(mode), me, rest);
    };
    struct Case {
        const char *what;
        std::function<void()> make;
        std::function<FolderRuleResult()> check;
        QString said;
    };
    const Case cases[] = {
        {"another user's entry on the database's folder", [&] { setList(db, nobodyWrites); },
         [&] { return checkFileFolders(file); }, line(db, "0775", QStringLiteral(", entry u:") + nobody + u')')},
        {"a shared group's entry on the backup folder", [&] { setList(backups, "u::rwx,g::r-x,o::r-x,g:4243:rwx"); },
         [&] { return checkWriteFolder(backups); }, line(backups, "0775", QStringLiteral(", entry g:shared)"))},
        {"the named folder's entry, not one above it",
         [&] {
             setList(parent, "u::rwx,g::r-x,o::r-x,g:4243:rwx");
             setList(db, nobodyWrites);
         },
         [&] { return checkFileFolders(file); },
         line(db, "0775", QStringLiteral(", entry u:") + nobody + QStringLiteral("); 1 more failing"))},
        {"everybody's write, no entry", [&] { setMode(db, 0777); }, [&] { return checkFileFolders(file); },
         line(db, "0777", QStringLiteral(")"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &folder : {top.path(), parent, db, backups}) {
            ASSERT_EQ(testsupport::setAccessList(folder, "u::rwx,g::r-x,o::r-x"), testsupport::AclWrite::Done);
            setMode(folder, 0755);
        }
        ASSERT_NO_FATAL_FAILURE(c.make());
        EXPECT_EQ(c.check().technical(), c.said);
    }
}

// The entries of the owner and of root give no one else anything, as another owner sees them.
TEST_F(FolderAccessList, OwnersAndRootsEntriesPassForAFolderOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to give the folders to another user";
    ASSERT_EQ(::chown(local(parent).constData(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(local(db).constData(), kNobody, kNobody), 0);
    for (const QByteArray &list :
         {QByteArray("u::rwx,g::r-x,o::r-x,u:65534:rwx"), QByteArray("u::rwx,g::r-x,o::r-x,u:0:rwx")}) {
        SCOPED_TRACE(list.constData());
        ASSERT_NO_FATAL_FAILURE(setList(db, list));
        FolderRuleResult asOwner;
        testsupport::asAnotherUser([&] { asOwner = checkFileFolders(file); }).join();
        EXPECT_TRUE(asOwner.passes()) << asOwner.technical().toStdString();
    }
    // An entry for the user who runs the program, on a folder the other user owns, is no owner's.
    ASSERT_EQ(::chown(local(db).constData(), 0, 0), 0);
    ASSERT_NO_FATAL_FAILURE(setList(db, "u::rwx,g::r-x,o::r-x,u:65534:rwx"));
    FolderRuleResult asAnother;
    testsupport::asAnotherUser([&] { asAnother = checkFileFolders(file); }).join();
    EXPECT_EQ(asAnother.fault, FolderRuleResult::Fault::OthersMayWrite);
    EXPECT_EQ(asAnother.folder, db);
}

// A default list is what new names get, not who may write the folder: the mode judges it.
TEST_F(FolderAccessList, AFolderWithOnlyADefaultListIsJudgedByItsMode)
{
    setMode(db, 0775);
    ASSERT_NO_FATAL_FAILURE(setList(db, nobodyWrites, ACL_TYPE_DEFAULT));
    const gid_t gid = statOf(db).st_gid;
    const uid_t owner = fileAccessUser();
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "the group has a second user" : "the group is the owner's");
        AccountLookup lookup;
        lookup.group = [](gid_t) { return std::optional<GroupEntry>(GroupEntry{"group", {}}); };
        lookup.everyUser = [=] {
            QList<PasswdEntry> users{{nameOf(owner), owner, gid}};
            if (shared)
                users << PasswdEntry{"someone-else", owner + 1, gid};
            return std::optional<QList<PasswdEntry>>(users);
        };
        const AccountsForTests accounts(lookup);
        const FolderRuleResult rule = checkFileFolders(file);
        EXPECT_EQ(rule.passes(), !shared) << rule.technical().toStdString();
        if (shared) {
            EXPECT_EQ(rule.folder, db);
            ASSERT_EQ(rule.faults.size(), 1);
            EXPECT_EQ(rule.faults[0].writer, QString()) << "the group's bits, not an entry";
        }
    }
}

} // namespace
