/*
 * Lists the mount roots of removable drives by matching each mounted volume's device to its entry
 * in the block folder. A device counts as removable when its own removable flag reads 1, or, for a
 * partition, when its parent disk's flag does.
 */
#include "terminals/usb/RemovableDrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace terminals::usb {

namespace {

bool flagSet(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "1";
}

} // namespace

bool IsRemovableBlockDevice(const QString &device, const QString &sysBlock)
{
    const QString name = QFileInfo(device).fileName();
    if (name.isEmpty())
        return false;
    const QString entry = QDir(sysBlock).filePath(name);
    if (!QFileInfo::exists(entry))
        return false;
    if (flagSet(entry + QStringLiteral("/removable")))
        return true;
    // A partition's folder lies inside its disk's folder.
    const QString disk = QFileInfo(QFileInfo(entry).canonicalFilePath()).path();
    return flagSet(disk + QStringLiteral("/removable"));
}

SystemRemovableDrives::SystemRemovableDrives(QString sysBlock) : m_sysBlock(std::move(sysBlock)) {}

QStringList SystemRemovableDrives::roots() const
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady()
            && IsRemovableBlockDevice(QString::fromLocal8Bit(volume.device()), m_sysBlock))
            roots << volume.rootPath();
    return roots;
}

} // namespace terminals::usb
