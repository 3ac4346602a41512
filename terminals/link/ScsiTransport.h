#pragma once

#include <QByteArray>
#include <QStringList>
#include <memory>

namespace terminals {

enum class ScsiDirection { In, Out };

// One SCSI command with a 10-byte CDB to an open device. In: data is sized to what to read and
// receives it; Out: data is sent.
class IScsiTransport {
public:
    virtual ~IScsiTransport() = default;
    virtual bool execute(const QByteArray &cdb, ScsiDirection direction, QByteArray &data, int timeoutMs) = 0;
};

// The CD-ROM-like devices a USB terminal may be, and how to open one.
class IScsiDriveSource {
public:
    virtual ~IScsiDriveSource() = default;
    virtual QStringList drives() = 0;
    virtual std::unique_ptr<IScsiTransport> open(const QString &drive) = 0;
};

// Linux: SCSI generic nodes (/dev/sgN) whose device type is 5 (CD-ROM), driven with SG_IO. The
// vendor commands of the terminal need the generic node opened read-write; the block node refuses
// them without extra privileges.
class LinuxScsiDrives : public IScsiDriveSource {
public:
    explicit LinuxScsiDrives(QString sysfsRoot = QStringLiteral("/sys/class/scsi_generic"),
                             QString devRoot = QStringLiteral("/dev"));
    QStringList drives() override;
    std::unique_ptr<IScsiTransport> open(const QString &drive) override;

private:
    QString m_sysfsRoot;
    QString m_devRoot;
};

// The USB drive link's three vendor commands: probe 0x87 (answers AA 55), write 0x86 (a request
// frame), read 0x85 (600 bytes of reply). CDB bytes 2-5 hold the transfer length, byte 7 is 2.
QByteArray XDiskCdb(quint8 operation, quint32 length);
constexpr quint8 kXDiskProbe = 0x87;
constexpr quint8 kXDiskWrite = 0x86;
constexpr quint8 kXDiskRead = 0x85;
constexpr int kXDiskReadSize = 600;

bool XDiskProbe(IScsiTransport &device, int timeoutMs);
bool XDiskWrite(IScsiTransport &device, const QByteArray &frame, int timeoutMs);
bool XDiskRead(IScsiTransport &device, QByteArray &buffer, int timeoutMs);

} // namespace terminals
