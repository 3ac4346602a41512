#pragma once

#include "support/simterminal/SimTerminal.h"
#include "terminals/link/ScsiTransport.h"

#include <QMutex>
#include <map>
#include <memory>
#include <vector>

namespace testsupport {

// A USB terminal seen as a CD-ROM drive, without the hardware: the vendor commands of the drive
// link reach a simulated terminal. Probe 0x87 answers AA 55 (or not, for a drive that is no
// terminal); write 0x86 hands the frame to the terminal; read 0x85 returns up to 600 bytes of its
// answer, zeros while it has none.
struct FakeScsiDrive {
    std::shared_ptr<simterminal::SimTerminal> terminal; // none: an ordinary CD-ROM drive
    int failingReads = 0;  // the next reads fail
    bool failWrites = false;
    int probes = 0, writes = 0, reads = 0;
    std::vector<QByteArray> cdbs; // every CDB, in order
    QByteArray pending;           // the terminal's answer not yet read
    simterminal::SimSession session{true}; // the drive link has no login
};

class FakeScsiDrives : public terminals::IScsiDriveSource {
public:
    // Drives in the order drives() lists them.
    std::shared_ptr<FakeScsiDrive> add(const QString &name, std::shared_ptr<simterminal::SimTerminal> terminal);

    QStringList drives() override { return m_names; }
    std::unique_ptr<terminals::IScsiTransport> open(const QString &drive) override;

private:
    QStringList m_names;
    std::map<QString, std::shared_ptr<FakeScsiDrive>> m_drives;
};

} // namespace testsupport
