/*
 * Stands in for SCSI drives. Each named FakeScsiDrive record is shared between the test and every
 * transport opened on it, so the test can read the counters, recorded CDBs and queued bytes that
 * the transports update. A write parses the request frame and passes it to the simulated terminal,
 * which queues its output in pending; reads then drain that queue.
 */
#include "support/scsi/FakeScsiDrives.h"

#include "terminals/protocol/Frame.h"

using namespace terminals;

namespace testsupport {

namespace {

class FakeTransport : public IScsiTransport {
public:
    explicit FakeTransport(std::shared_ptr<FakeScsiDrive> drive) : m_drive(std::move(drive)) {}

    bool execute(const QByteArray &cdb, ScsiDirection direction, QByteArray &data, int) override
    {
        FakeScsiDrive &d = *m_drive;
        d.cdbs.push_back(cdb);
        // The first CDB byte picks the command, and any other opcode fails. Every CDB is recorded
        // before this dispatch, even one that fails.
        switch (quint8(cdb[0])) {
        case kXDiskProbe:
            ++d.probes;
            // A probe needs an inbound transfer into a 2-byte buffer. It answers one fixed pair of
            // bytes when a terminal is attached and two zero bytes otherwise.
            if (direction != ScsiDirection::In || data.size() != 2)
                return false;
            data = d.terminal ? QByteArray("\xAA\x55", 2) : QByteArray(2, '\0');
            return true;
        case kXDiskWrite: {
            ++d.writes;
            if (d.failWrites || !d.terminal || direction != ScsiDirection::Out)
                return false;
            // A write is counted even when it fails. A frame that does not parse still succeeds,
            // but nothing is queued.
            if (std::optional<Frame> frame = ParseFrame(data, FrameLayout::Request)) {
                for (const simterminal::SimOutput &out : d.terminal->handle(*frame, d.session))
                    d.pending += out.bytes;
            }
            return true;
        }
        case kXDiskRead: {
            ++d.reads;
            // failingReads makes that many reads fail, counting down. Each failed read still
            // counts in reads.
            if (d.failingReads > 0) {
                --d.failingReads;
                return false;
            }
            // The buffer is zeroed and then filled from the front of pending. For example, a
            // 512-byte buffer with 20 bytes pending gets those 20 bytes followed by zeros, and
            // pending empties; with 1000 bytes pending, 512 are delivered and 488 remain.
            data.fill('\0');
            const qsizetype n = qMin(data.size(), d.pending.size());
            data.replace(0, n, d.pending.left(n));
            d.pending.remove(0, n);
            return true;
        }
        default:
            return false;
        }
    }

private:
    std::shared_ptr<FakeScsiDrive> m_drive;
};

} // namespace

std::shared_ptr<FakeScsiDrive> FakeScsiDrives::add(const QString &name, std::shared_ptr<simterminal::SimTerminal> terminal)
{
    auto drive = std::make_shared<FakeScsiDrive>();
    drive->terminal = std::move(terminal);
    // m_names keeps the order in which drives were added. Adding a name twice lists it twice and
    // replaces its drive in the map.
    m_names << name;
    m_drives[name] = drive;
    return drive;
}

std::unique_ptr<IScsiTransport> FakeScsiDrives::open(const QString &drive)
{
    auto it = m_drives.find(drive);
    // An unknown drive name gives a null transport.
    if (it == m_drives.end())
        return nullptr;
    return std::make_unique<FakeTransport>(it->second);
}

} // namespace testsupport
