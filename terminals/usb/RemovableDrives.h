#pragma once

#include <QString>
#include <QStringList>

namespace terminals::usb {

// Where USB disks are found: the roots of the mounted removable drives.
class IRemovableDrives {
public:
    virtual ~IRemovableDrives() = default;
    virtual QStringList roots() const = 0;
};

// The mounted volumes whose block device the kernel marks removable.
class SystemRemovableDrives : public IRemovableDrives {
public:
    explicit SystemRemovableDrives(QString sysBlock = QStringLiteral("/sys/class/block"));
    QStringList roots() const override;

private:
    QString m_sysBlock;
};

// Whether the block device (/dev/sdb1 or sdb1) is removable: its own "removable" flag or, for a
// partition, its disk's. sysBlock is the kernel's folder of block devices.
bool IsRemovableBlockDevice(const QString &device, const QString &sysBlock);

} // namespace terminals::usb
