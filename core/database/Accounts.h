#pragma once

#include "core/database/FolderRule.h"

#include <QByteArray>
#include <optional>
#include <sys/types.h>

namespace core {

// The account look-ups in place: a test's (AccountsForTests), else the system's.
AccountLookup accountsInUse();

// The look-ups of one check of the rule. The passwd database is walked at most once, however many
// group-writable folders or group entries the check meets: a walk reads every user the system
// knows, which on a directory service may be many.
class AccountsOfOneCheck {
public:
    AccountsOfOneCheck();
    std::optional<QByteArray> userName(uid_t uid) const;
    std::optional<GroupEntry> group(gid_t gid) const;

    // Whether the group `gid` has the user `owner` as its one member: no other user has it as
    // primary group, and its supplementary members name no one else. The owner must be a member
    // (primary or listed): a group without members (the group of setgid programs) does not pass.
    bool groupOfOwnerAlone(gid_t gid, uid_t owner);

private:
    const std::optional<QList<PasswdEntry>> &everyUser();

    AccountLookup m_lookup;
    bool m_walked = false;
    std::optional<QList<PasswdEntry>> m_users;
};

} // namespace core
