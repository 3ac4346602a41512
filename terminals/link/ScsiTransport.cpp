/*
 * Implements the Linux side of the USB-drive link and its three vendor commands. LinuxScsiDrives
 * lists the SCSI generic nodes whose sysfs device type reads 5, and opens one read-write into a
 * LinuxSgTransport. That transport owns the file descriptor and runs each command through the
 * SG_IO ioctl. XDiskCdb builds the 10-byte CDB that XDiskProbe, XDiskWrite and XDiskRead send
 * through any IScsiTransport, so tests can substitute a scripted transport.
 */
#include "terminals/link/ScsiTransport.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace terminals {

namespace {

// Owns the descriptor from construction and closes it on destruction, so the unique_ptr holding it
// decides when the device is released.
class LinuxSgTransport : public IScsiTransport {
public:
    explicit LinuxSgTransport(int fd) : m_fd(fd) {}
    ~LinuxSgTransport() override { ::close(m_fd); }

    bool execute(const QByteArray &cdb, ScsiDirection direction, QByteArray &data, int timeoutMs) override
    {
        // The CDB is copied because cmdp needs a writable pointer and cdb is const.
        QByteArray command = cdb;
        unsigned char sense[32] = {};
        sg_io_hdr_t io = {};
        io.interface_id = 'S';
        io.cmd_len = static_cast<unsigned char>(command.size());
        io.cmdp = reinterpret_cast<unsigned char *>(command.data());
        io.dxfer_direction = direction == ScsiDirection::In ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
        // The size of data sets the transfer length, so callers must size data before an In
        // command.
        io.dxfer_len = static_cast<unsigned int>(data.size());
        io.dxferp = data.data();
        io.mx_sb_len = sizeof sense;
        io.sbp = sense;
        io.timeout = static_cast<unsigned int>(timeoutMs); // milliseconds here
        // An ioctl failure and any status other than OK in io.info both count as failure; the
        // sense bytes are collected but not inspected.
        if (::ioctl(m_fd, SG_IO, &io) < 0)
            return false;
        return (io.info & SG_INFO_OK_MASK) == SG_INFO_OK;
    }

private:
    int m_fd;
};

} // namespace

LinuxScsiDrives::LinuxScsiDrives(QString sysfsRoot, QString devRoot)
    : m_sysfsRoot(std::move(sysfsRoot)), m_devRoot(std::move(devRoot))
{
}

QStringList LinuxScsiDrives::drives()
{
    QStringList found;
    const QDir root(m_sysfsRoot);
    const QStringList nodes = root.entryList({QStringLiteral("sg*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &node : nodes) {
        QFile type(root.filePath(node + QStringLiteral("/device/type")));
        // A node whose type file cannot be read is skipped. A match yields devRoot plus the node
        // name, for example "/dev" and "sg1" give "/dev/sg1".
        if (type.open(QIODevice::ReadOnly) && type.readAll().trimmed() == "5")
            found << m_devRoot + QLatin1Char('/') + node;
    }
    return found;
}

std::unique_ptr<IScsiTransport> LinuxScsiDrives::open(const QString &drive)
{
    const int fd = ::open(QFile::encodeName(drive).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // A node that cannot be opened yields null, and ScsiLink::open then moves on to the next
    // drive.
    if (fd < 0)
        return nullptr;
    return std::make_unique<LinuxSgTransport>(fd);
}

QByteArray XDiskCdb(quint8 operation, quint32 length)
{
    QByteArray cdb(10, '\0');
    cdb[0] = char(operation);
    // The length is stored big-endian in bytes 2 to 5: 600 (0x0258) gives 00 00 02 58.
    cdb[2] = char((length >> 24) & 0xFF);
    cdb[3] = char((length >> 16) & 0xFF);
    cdb[4] = char((length >> 8) & 0xFF);
    cdb[5] = char(length & 0xFF);
    cdb[7] = 2;
    return cdb;
}

bool XDiskProbe(IScsiTransport &device, int timeoutMs)
{
    QByteArray answer(2, '\0');
    // Succeeds only when the command itself works and both bytes read back equal the expected
    // answer.
    return device.execute(XDiskCdb(kXDiskProbe, 2), ScsiDirection::In, answer, timeoutMs)
        && answer == QByteArray("\xAA\x55", 2);
}

bool XDiskWrite(IScsiTransport &device, const QByteArray &frame, int timeoutMs)
{
    // The frame is copied because execute takes its data by non-const reference.
    QByteArray data = frame;
    return device.execute(XDiskCdb(kXDiskWrite, quint32(frame.size())), ScsiDirection::Out, data, timeoutMs);
}

bool XDiskRead(IScsiTransport &device, QByteArray &buffer, int timeoutMs)
{
    // The buffer is reset to 600 zero bytes before every read, so bytes from an earlier read never
    // linger in it.
    buffer = QByteArray(kXDiskReadSize, '\0');
    return device.execute(XDiskCdb(kXDiskRead, kXDiskReadSize), ScsiDirection::In, buffer, timeoutMs);
}

} // namespace terminals
