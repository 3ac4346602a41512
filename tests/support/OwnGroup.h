#pragma once

#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/types.h>

namespace testsupport {

// Whether the group `gid` has no member but the user `uid`, read straight from the group and passwd
// databases (not through the code under test): a test whose case needs a private group skips
// where the machine gives the user a shared one. `why` says what makes it shared.
inline bool groupIsTheUsersAlone(gid_t gid, uid_t uid, std::string *why)
{
    const struct passwd *user = ::getpwuid(uid);
    if (!user) {
        *why = "the user " + std::to_string(uid) + " has no passwd entry";
        return false;
    }
    const std::string name = user->pw_name;
    const struct group *group = ::getgrgid(gid);
    if (!group) {
        *why = "the group " + std::to_string(gid) + " has no entry";
        return false;
    }
    bool member = false;
    for (char **listed = group->gr_mem; listed && *listed; ++listed) {
        if (name != *listed) {
            *why = "the group " + std::to_string(gid) + " lists " + *listed;
            return false;
        }
        member = true;
    }
    bool alone = true;
    ::setpwent();
    while (const struct passwd *entry = ::getpwent()) {
        if (entry->pw_gid != gid)
            continue;
        if (entry->pw_uid != uid) {
            *why = "the group " + std::to_string(gid) + " is the primary group of " + entry->pw_name;
            alone = false;
            break;
        }
        member = true;
    }
    ::endpwent();
    if (alone && !member)
        *why = "the group " + std::to_string(gid) + " has no member";
    return alone && member;
}

} // namespace testsupport
