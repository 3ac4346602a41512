// A folder writable by its group passes only where that group is the owner's alone: Debian's
// private groups (umask 002) make such folders. The group and passwd databases come from a fake
// here, so that each kind of group is tried without adding one to the machine.

#include "core/database/FolderRule.h"
#include "tests/core/database/RuleFolders.h"

#include <gtest/gtest.h>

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

} // namespace
