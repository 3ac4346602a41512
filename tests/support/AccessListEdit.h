#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <acl/libacl.h>
#include <cerrno>
#include <sys/acl.h>
#include <sys/types.h>

namespace testsupport {

// What writing a POSIX access list came to: done, the file system keeps no lists (a test skips
// with that reason), or another failure (a test fails).
enum class AclWrite { Done, NotSupported, Failed };

inline AclWrite aclOutcome(int rc)
{
    if (rc == 0)
        return AclWrite::Done;
    return errno == ENOTSUP || errno == EOPNOTSUPP ? AclWrite::NotSupported : AclWrite::Failed;
}

// Sets the access list (or, with ACL_TYPE_DEFAULT, a folder's default list) of `path` from its
// short text form, "u::rwx,g::r-x,o::r-x,u:65534:rwx". Without a mask entry in `text` the mask is
// calculated, as setfacl does.
inline AclWrite setAccessList(const QString &path, const QByteArray &text, acl_type_t type = ACL_TYPE_ACCESS)
{
    acl_t acl = ::acl_from_text(text.constData());
    if (!acl)
        return AclWrite::Failed;
    int rc = text.contains("m::") || text.contains("mask::") ? 0 : ::acl_calc_mask(&acl);
    if (rc == 0)
        rc = ::acl_set_file(QFile::encodeName(path).constData(), type, acl);
    const AclWrite outcome = aclOutcome(rc);
    ::acl_free(acl);
    return outcome;
}

// Removes the entry of the named user or group (tag ACL_USER or ACL_GROUP, `id` its uid or gid)
// from the access list of `path` and calculates the mask again.
inline AclWrite removeAccessListEntry(const QString &path, acl_tag_t tag, id_t id)
{
    const QByteArray name = QFile::encodeName(path);
    acl_t acl = ::acl_get_file(name.constData(), ACL_TYPE_ACCESS);
    if (!acl)
        return aclOutcome(-1);
    acl_entry_t entry;
    bool removed = false;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t entryTag;
        if (::acl_get_tag_type(entry, &entryTag) != 0 || entryTag != tag)
            continue;
        void *qualifier = ::acl_get_qualifier(entry);
        const bool match = qualifier && *static_cast<id_t *>(qualifier) == id;
        ::acl_free(qualifier);
        if (match) {
            ::acl_delete_entry(acl, entry);
            removed = true;
            break;
        }
    }
    int rc = removed ? ::acl_calc_mask(&acl) : -1;
    if (rc == 0)
        rc = ::acl_set_file(name.constData(), ACL_TYPE_ACCESS, acl);
    const AclWrite outcome = removed ? aclOutcome(rc) : AclWrite::Failed;
    ::acl_free(acl);
    return outcome;
}

} // namespace testsupport
