/*
 * Provides the account lookups the folder checks use: a user's name by uid, a group's name and
 * listed members by gid, and every passwd entry. The system versions use the reentrant libc calls
 * with a buffer that grows on ERANGE. A test can replace any of the three lookups for the whole
 * process, and accountsInUse hands out the test's set if there is one, else the system's.
 * AccountsOfOneCheck takes its set when it is constructed. It walks the passwd database at most
 * once and combines all three lookups to decide whether a group belongs to a file's owner alone.
 */
#include "core/database/Accounts.h"

#include <QMutex>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <vector>

namespace core {

namespace {

// A buffer for the reentrant look-ups, grown while they answer ERANGE.
constexpr std::size_t kFirstBuffer = 16384;
// The buffer doubles from 2^14 bytes to this cap of 2^26, which takes twelve doublings. An ERANGE
// at the cap ends the lookup with nullopt.
constexpr std::size_t kLargestBuffer = std::size_t(1) << 26;

// getpwent's position is one for the whole process.
QMutex &passwdWalk()
{
    static QMutex mutex;
    return mutex;
}

// Guards testAccounts, which test setup, teardown and every accountsInUse call can reach from
// different threads.
QMutex &testAccountsGuard()
{
    static QMutex mutex;
    return mutex;
}

std::optional<AccountLookup> &testAccounts()
{
    static std::optional<AccountLookup> accounts;
    return accounts;
}

std::optional<QByteArray> systemUserName(uid_t uid)
{
    std::vector<char> buffer(kFirstBuffer);
    for (;;) {
        struct passwd entry {};
        struct passwd *found = nullptr;
        const int rc = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
        // An ERANGE below the cap retries the same uid with twice the buffer. Any other error, or
        // no entry for the uid, returns nullopt.
        if (rc == ERANGE && buffer.size() < kLargestBuffer) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc == 0 && found)
            return QByteArray(found->pw_name);
        return std::nullopt;
    }
}

std::optional<GroupEntry> systemGroup(gid_t gid)
{
    std::vector<char> buffer(kFirstBuffer);
    for (;;) {
        struct group entry {};
        struct group *found = nullptr;
        const int rc = ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found);
        if (rc == ERANGE && buffer.size() < kLargestBuffer) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc != 0 || !found)
            return std::nullopt;
        GroupEntry group;
        group.name = QByteArray(found->gr_name);
        // gr_mem is a null-terminated array inside the local buffer, so each name is copied before
        // the buffer is freed.
        for (char **member = found->gr_mem; member && *member; ++member)
            group.members << QByteArray(*member);
        return group;
    }
}

// Every passwd entry, or nullopt where the walk ended on an error before its end (ENOENT): a user
// not read may have the group as primary group.
std::optional<QList<PasswdEntry>> systemEveryUser()
{
    // The lock covers the whole span from setpwent to endpwent, so a second walk cannot move the
    // process-wide position partway through.
    const QMutexLocker lock(&passwdWalk());
    ::setpwent();
    std::vector<char> buffer(kFirstBuffer);
    QList<PasswdEntry> users;
    std::optional<QList<PasswdEntry>> walked;
    for (;;) {
        struct passwd entry {};
        struct passwd *found = nullptr;
        const int rc = ::getpwent_r(&entry, buffer.data(), buffer.size(), &found);
        if (rc == 0 && found) {
            users << PasswdEntry{QByteArray(found->pw_name), found->pw_uid, found->pw_gid};
            continue;
        }
        // The entry that did not fit is given again with the larger buffer.
        if (rc == ERANGE && buffer.size() < kLargestBuffer) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // Only a normal end fills `walked`. Any other error discards the users read so far and
        // returns nullopt.
        if (rc == ENOENT || (rc == 0 && !found))
            walked = std::move(users);
        break;
    }
    ::endpwent();
    return walked;
}

} // namespace

AccountLookup systemAccounts()
{
    return AccountLookup{systemUserName, systemGroup, systemEveryUser};
}

// Lookups the test leaves empty are filled with the system's. The last instance constructed
// replaces any earlier one.
AccountsForTests::AccountsForTests(AccountLookup accounts)
{
    // What the test leaves out is the system's.
    const AccountLookup system = systemAccounts();
    if (!accounts.userName)
        accounts.userName = system.userName;
    if (!accounts.group)
        accounts.group = system.group;
    if (!accounts.everyUser)
        accounts.everyUser = system.everyUser;
    const QMutexLocker lock(&testAccountsGuard());
    testAccounts() = std::move(accounts);
}

// Clears the test set outright, so after this every lookup is the system's, even while an outer
// instance still exists.
AccountsForTests::~AccountsForTests()
{
    const QMutexLocker lock(&testAccountsGuard());
    testAccounts().reset();
}

AccountLookup accountsInUse()
{
    {
        // Returns a copy of the set. The lock is released before the system set is built.
        const QMutexLocker lock(&testAccountsGuard());
        if (testAccounts())
            return *testAccounts();
    }
    return systemAccounts();
}

AccountsOfOneCheck::AccountsOfOneCheck() : m_lookup(accountsInUse()) {}

std::optional<QByteArray> AccountsOfOneCheck::userName(uid_t uid) const
{
    return m_lookup.userName(uid);
}

std::optional<GroupEntry> AccountsOfOneCheck::group(gid_t gid) const
{
    return m_lookup.group(gid);
}

const std::optional<QList<PasswdEntry>> &AccountsOfOneCheck::everyUser()
{
    // m_walked separates "not walked yet" from "walked and failed", so a failed walk is not
    // repeated within the same check.
    if (!m_walked) {
        m_users = m_lookup.everyUser();
        m_walked = true;
    }
    return m_users;
}

// An unknown owner, an unknown group or a failed walk all give false. The cheap lookups run first,
// and the walk happens only when every listed member is the owner. Example: an empty member list
// plus a single passwd entry whose gid is the group and whose uid is the owner gives true. A
// second such entry with another uid gives false.
bool AccountsOfOneCheck::groupOfOwnerAlone(gid_t gid, uid_t owner)
{
    const std::optional<QByteArray> ownerName = userName(owner);
    if (!ownerName)
        return false;
    const std::optional<GroupEntry> found = group(gid);
    if (!found)
        return false;
    bool ownerIsMember = false;
    for (const QByteArray &member : found->members) {
        if (member != *ownerName)
            return false;
        ownerIsMember = true;
    }
    const std::optional<QList<PasswdEntry>> &users = everyUser();
    if (!users)
        return false;
    for (const PasswdEntry &user : *users) {
        if (user.gid != gid)
            continue;
        if (user.uid != owner)
            return false;
        ownerIsMember = true;
    }
    return ownerIsMember;
}

} // namespace core
