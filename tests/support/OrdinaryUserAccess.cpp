/*
 * When the process runs as root, this hands a folder and its whole tree to another user for the
 * object's lifetime. It also switches the calling thread's filesystem user and group to that user,
 * so file modes apply. The destructor switches back to root and returns the tree to root. Without
 * root, both do nothing.
 */
#include "OrdinaryUserAccess.h"

#include <QDirIterator>
#include <QFile>
#include <sys/fsuid.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr uid_t kNobody = 65534;

void handOver(const QString &folder, uid_t owner)
{
    const auto give = [owner](const QString &path) {
        // lchown changes a symbolic link itself, not what it points to, so a link inside the tree
        // never hands over a file outside it.
        if (::lchown(QFile::encodeName(path).constData(), owner, owner) != 0)
            qWarning("cannot hand %s over to %u", qPrintable(path), unsigned(owner));
    };
    give(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        give(it.next());
}

} // namespace

OrdinaryUserAccess::OrdinaryUserAccess(const QString &folder) : m_folder(folder)
{
    if (::geteuid() != 0)
        return;
    // The folder is handed over while access is still checked as root, because lchown would be
    // refused after the switch.
    handOver(m_folder, kNobody);
    ::setfsgid(kNobody);
    ::setfsuid(kNobody);
}

OrdinaryUserAccess::~OrdinaryUserAccess()
{
    if (::geteuid() != 0)
        return;
    ::setfsuid(0);
    ::setfsgid(0);
    handOver(m_folder, 0);
}

} // namespace testsupport
