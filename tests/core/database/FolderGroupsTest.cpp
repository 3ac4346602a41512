// A folder writable by its group passes only where that group is the owner's alone: Debian's
// private groups (umask 002) make such folders. The group and passwd databases come from a fake
// here, so that each kind of group is tried without adding one to the machine.

#include "core/database/FolderRule.h"
#include "tests/core/database/RuleFolders.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

using namespace core;

class FolderGroups : public testsupport::RuleFolders {
protected:
    const uid_t owner = fileAccessUser();
    const QByteArray ownerName = nameOf(owner);
};

TEST_F(FolderGroups, AGroupWritableFolderPassesWhereTheGroupIsTheOwnersAlone)
{
    setMode(db, 0775);
    const gid_t gid = statOf(db).st_gid;
    const gid_t another = gid + 1;
    struct Case {
        const char *what;
        QList<QByteArray> listed;                // the group's supplementary members
        std::optional<QList<PasswdEntry>> users; // the passwd database, nullopt: the walk fails
        bool passes;
    };
    const PasswdEntry ownerInIt{ownerName, owner, gid};
    const PasswdEntry ownerElsewhere{ownerName, owner, another};
    const PasswdEntry secondUser{"someone-else", owner + 1, gid};
    const Case cases[] = {
        {"the owner's private group", {}, QList<PasswdEntry>{ownerInIt}, true},
        {"a second user's primary group too", {}, QList<PasswdEntry>{ownerInIt, secondUser}, false},
        {"another supplementary member", {"someone-else"}, QList<PasswdEntry>{ownerInIt}, false},
        {"no member at all", {}, QList<PasswdEntry>{ownerElsewhere}, false},
        {"the walk of the users fails part-way", {}, std::nullopt, false},
        {"the owner listed alone, its primary group another", {ownerName}, QList<PasswdEntry>{ownerElsewhere}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AccountLookup lookup;
        lookup.group = [&c](gid_t) { return std::optional<GroupEntry>(GroupEntry{"group", c.listed}); };
        lookup.everyUser = [&c] { return c.users; };
        const AccountsForTests accounts(lookup);
        const FolderRuleResult rule = checkFileFolders(file);
        EXPECT_EQ(rule.passes(), c.passes) << rule.technical().toStdString();
        if (!c.passes) {
            EXPECT_EQ(rule.fault, FolderRuleResult::Fault::OthersMayWrite);
            EXPECT_EQ(rule.folder, db);
        }
    }
}

// The passwd database may be a directory service with many users: one check reads it once.
TEST_F(FolderGroups, OneCheckWalksTheUsersOnce)
{
    for (const QString &folder : {top.path(), parent, db})
        setMode(folder, 0775);
    const gid_t gid = statOf(db).st_gid;
    int walks = 0;
    AccountLookup lookup;
    lookup.group = [](gid_t) { return std::optional<GroupEntry>(GroupEntry{"group", {}}); };
    lookup.everyUser = [&] {
        ++walks;
        return std::optional<QList<PasswdEntry>>(QList<PasswdEntry>{{ownerName, owner, gid}});
    };
    const AccountsForTests accounts(lookup);
    EXPECT_TRUE(checkFileFolders(file).passes());
    EXPECT_EQ(walks, 1);
    walks = 0;
    EXPECT_TRUE(checkWriteFolder(db).passes());
    EXPECT_EQ(walks, 1);
}

// The system's look-ups give what the machine's databases hold, the whole passwd database included.
TEST(SystemAccounts, GiveTheMachinesUsersAndGroups)
{
    const AccountLookup system = systemAccounts();
    QList<PasswdEntry> expected;
    ::setpwent();
    while (const struct passwd *entry = ::getpwent())
        expected << PasswdEntry{entry->pw_name, entry->pw_uid, entry->pw_gid};
    ::endpwent();
    ASSERT_FALSE(expected.isEmpty());
    const std::optional<QList<PasswdEntry>> users = system.everyUser();
    ASSERT_TRUE(users.has_value());
    ASSERT_EQ(users->size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*users)[i].name, expected[i].name);
        EXPECT_EQ((*users)[i].uid, expected[i].uid);
        EXPECT_EQ((*users)[i].gid, expected[i].gid);
    }
    EXPECT_EQ(system.userName(expected[0].uid), std::optional<QByteArray>(expected[0].name));

    const struct group *own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    QList<QByteArray> members;
    for (char **member = own->gr_mem; member && *member; ++member)
        members << QByteArray(*member);
    const std::optional<GroupEntry> group = system.group(::getegid());
    ASSERT_TRUE(group.has_value());
    EXPECT_EQ(group->name, QByteArray(own->gr_name));
    EXPECT_EQ(group->members, members);
}

} // namespace
