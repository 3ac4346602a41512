/*
 * Sends the status poll; no acceptance or no data gives 0, otherwise bit 0x02 of the first byte
 * picks 2 over 1.
 */
#include "terminals/realtime/StatusPoll.h"

#include "terminals/protocol/CommandCodes.h"

namespace terminals {

int ReadMachineStatus(const CommandContext &ctx)
{
    const CommandReply reply = SendCommand(ctx, cmd::StatusPoll);
    if (!reply.accepted || reply.data().isEmpty())
        return 0;
    return (quint8(reply.data()[0]) & 0x02) ? 2 : 1;
}

} // namespace terminals
