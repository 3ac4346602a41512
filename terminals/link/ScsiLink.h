#pragma once

#include "terminals/link/Link.h"
#include "terminals/link/ScsiTransport.h"

namespace terminals {

// Link 3: a USB terminal seen as a CD-ROM drive, reached by SCSI pass-through. It takes the first
// drive that answers the probe. There is no handshake and no unsolicited traffic.
class ScsiLink : public ILink {
public:
    ScsiLink(std::shared_ptr<IScsiDriveSource> drives, LinkEnv env);

    bool open() override;
    void close() override;
    bool isOpen() const override { return m_device != nullptr; }
    AttemptResult transact(const QByteArray &request, int responseTimeoutMs) override;

private:
    std::shared_ptr<IScsiDriveSource> m_drives;
    LinkEnv m_env;
    std::unique_ptr<IScsiTransport> m_device;
};

} // namespace terminals
