#include "core/database/AccessList.h"

#include "core/database/Accounts.h"

#include <QFile>
#include <acl/libacl.h>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/acl.h>
#include <sys/stat.h>

namespace core {

namespace {

QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

OtherWriter someone(const QString &entry = {})
{
    return OtherWriter{true, entry, {}};
}

OtherWriter unreadable(int error)
{
    return OtherWriter{true, {}, systemWords(error)};
}

// Write given to the group `gid` reaches users besides the owner, unless the group is the owner's alone.
bool groupMayLetOthersWrite(gid_t gid, const struct stat &info, AccountsOfOneCheck &accounts)
{
    return !accounts.groupOfOwnerAlone(gid, info.st_uid);
}

OtherWriter byMode(const struct stat &info, AccountsOfOneCheck &accounts)
{
    if (info.st_mode & S_IWOTH)
        return someone();
    if ((info.st_mode & S_IWGRP) && groupMayLetOthersWrite(info.st_gid, info, accounts))
        return someone();
    return {};
}

class AccessList {
public:
    explicit AccessList(acl_t acl) : m_acl(acl) {}
    ~AccessList()
    {
        if (m_acl)
            ::acl_free(m_acl);
    }
    AccessList(const AccessList &) = delete;
    AccessList &operator=(const AccessList &) = delete;
    acl_t get() const { return m_acl; }

private:
    acl_t m_acl;
};

struct Entry {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    bool write = false;
    id_t id = 0; // the uid or gid of a named entry
};

// The list's entries, or the error that stopped reading them.
std::optional<QList<Entry>> entriesOf(acl_t acl, int *error)
{
    QList<Entry> entries;
    acl_entry_t entry;
    int got = ::acl_get_entry(acl, ACL_FIRST_ENTRY, &entry);
    for (; got == 1; got = ::acl_get_entry(acl, ACL_NEXT_ENTRY, &entry)) {
        Entry e;
        acl_permset_t rights;
        if (::acl_get_tag_type(entry, &e.tag) != 0 || ::acl_get_permset(entry, &rights) != 0)
            break;
        const int write = ::acl_get_perm(rights, ACL_WRITE);
        if (write < 0)
            break;
        e.write = write == 1;
        if (e.tag == ACL_USER || e.tag == ACL_GROUP) {
            void *qualifier = ::acl_get_qualifier(entry);
            if (!qualifier)
                break;
            e.id = e.tag == ACL_USER ? id_t(*static_cast<uid_t *>(qualifier)) : id_t(*static_cast<gid_t *>(qualifier));
            ::acl_free(qualifier);
        }
        entries << e;
    }
    if (got != 0) {
        *error = errno;
        return std::nullopt;
    }
    return entries;
}

QString userEntry(uid_t uid, const AccountsOfOneCheck &accounts)
{
    const std::optional<QByteArray> name = accounts.userName(uid);
    return QStringLiteral("u:") + (name ? QString::fromLocal8Bit(*name) : QString::number(uid));
}

QString groupEntry(gid_t gid, const AccountsOfOneCheck &accounts)
{
    const std::optional<GroupEntry> group = accounts.group(gid);
    return QStringLiteral("g:") + (group ? QString::fromLocal8Bit(group->name) : QString::number(gid));
}

// An extended list: each entry with the rights it grants. Those of the group class (named users,
// the owning group, named groups) count only with what the mask grants as well.
OtherWriter byEntries(const QList<Entry> &entries, const struct stat &info, AccountsOfOneCheck &accounts)
{
    bool maskGrantsWrite = true;
    for (const Entry &e : entries)
        if (e.tag == ACL_MASK)
            maskGrantsWrite = e.write;
    for (const Entry &e : entries) {
        const bool groupClassWrite = e.write && maskGrantsWrite;
        switch (e.tag) {
        case ACL_USER:
            // The owner's own entry and root's give no one else anything.
            if (groupClassWrite && uid_t(e.id) != info.st_uid && e.id != 0)
                return someone(userEntry(uid_t(e.id), accounts));
            break;
        case ACL_GROUP_OBJ:
            if (groupClassWrite && groupMayLetOthersWrite(info.st_gid, info, accounts))
                return someone(); // the group bits of the mode show it
            break;
        case ACL_GROUP:
            if (groupClassWrite && groupMayLetOthersWrite(gid_t(e.id), info, accounts))
                return someone(groupEntry(gid_t(e.id), accounts));
            break;
        case ACL_OTHER:
            if (e.write)
                return someone();
            break;
        default: break;
        }
    }
    return {};
}

} // namespace

OtherWriter otherWriterOf(const QString &path, int fd, const struct stat &info, AccountsOfOneCheck &accounts)
{
    const AccessList list(fd >= 0 ? ::acl_get_fd(fd)
                                  : ::acl_get_file(QFile::encodeName(path).constData(), ACL_TYPE_ACCESS));
    if (!list.get()) {
        // A file system without access lists: its modes say all.
        if (errno == ENOTSUP || errno == EOPNOTSUPP)
            return byMode(info, accounts);
        return unreadable(errno);
    }
    // A list that holds only what the mode says (a folder with only a default list has such an
    // access list too).
    mode_t equivalent = 0;
    const int plain = ::acl_equiv_mode(list.get(), &equivalent);
    if (plain == 0)
        return byMode(info, accounts);
    if (plain < 0)
        return unreadable(errno);
    int error = 0;
    const std::optional<QList<Entry>> entries = entriesOf(list.get(), &error);
    if (!entries)
        return unreadable(error);
    return byEntries(*entries, info, accounts);
}

} // namespace core
