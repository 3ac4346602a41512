/*
 * Builds a private program folder for a test. The constructor copies the build's distribution
 * tree, including hidden entries, into a temporary directory. It then points the application path
 * and registry root there, remembering the previous values so the destructor can restore them.
 * QTemporaryDir deletes the copy when the object goes.
 */
#include "support/TempProgramFolder.h"

#include "core/database/LeftoverFiles.h"
#include "platform/AppPaths.h"
#include "platform/Registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

namespace {

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        const QString dst = to + QLatin1Char('/') + rel;
        // DB/ as the build lays it out: without group or other write whatever the umask.
        if (it.fileInfo().isDir() && rel == QLatin1String("DB"))
            core::MakeOwnFolder(dst);
        else if (it.fileInfo().isDir())
            QDir().mkpath(dst);
        else
            QFile::copy(src, dst);
    }
}

} // namespace

// m_path is computed from m_dir in the initializer list. This works only because m_dir is declared
// before m_path; reordering the members would read an unconstructed directory.
TempProgramFolder::TempProgramFolder(const QString &below)
    : m_path(below.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + below),
      m_previousAppPath(platform::AppPath()), m_previousRegistryRoot(platform::Registry::root())
{
    copyTree(QStringLiteral(PALVENORA_DIST_DIR), m_path);
    // The application path is switched only after the copy is complete, so code under test never
    // sees a half-filled folder.
    platform::setAppPath(m_path);
    // The machine-wide registry stand-in is private to the test too.
    platform::Registry::setRoot(m_path + QStringLiteral("/.registry"));
}

TempProgramFolder::~TempProgramFolder()
{
    platform::setAppPath(m_previousAppPath);
    platform::Registry::setRoot(m_previousRegistryRoot);
}

QString TempProgramFolder::path() const
{
    return m_path + QLatin1Char('/');
}

void TempProgramFolder::writeFile(const QString &relative, const QByteArray &content) const
{
    // relative may name folders, e.g. "DB/x.db" makes DB first. A file that cannot be opened is
    // silently not written.
    const QString target = path() + relative;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

} // namespace testsupport
