#include "terminals/link/ExchangeTimings.h"

#include "core/settings/BaseSet.h"
#include "terminals/protocol/CommandCodes.h"

namespace terminals {

ExchangeTimings ExchangeTimings::fromSettings(const core::TBaseSet &settings)
{
    ExchangeTimings t;
    t.comRespTimeoutMs = qMax(0, settings.COM_RespTimeout) * 1000;
    t.netRespTimeoutMs = qMax(0, settings.NET_RespTimeout) * 1000;
    t.rs485DelayMs = qMax(0, settings.RS485DelayTime);
    t.delayMs = qMax(0, settings.DelayTime);
    return t;
}

int MaxAttempts(quint8 command)
{
    return command == cmd::ReadCounts || command == cmd::Enrol || command == cmd::ClearRecords ? 1 : 3;
}

bool StopsAfterReplyArrived(quint8 command)
{
    // 0x42 belongs to the same family although nothing sends it.
    return command == cmd::ReadUsers || command == cmd::ReadRecords || command == 0x42
        || command == cmd::ReadLongUsers;
}

bool ReconnectsBetweenAttempts(int linkMode)
{
    return linkMode == linkmode::Tcp || linkMode == linkmode::ServerPeer;
}

int DelayBeforeAttemptMs(int linkMode, const ExchangeTimings &timings)
{
    return timings.delayMs + (linkMode == linkmode::Serial ? timings.rs485DelayMs : 0);
}

int ResponseTimeoutMs(quint8 command, int linkMode, const QString &model, const ExchangeTimings &timings)
{
    if (command == cmd::Enrol)
        return model.startsWith(QLatin1String("FACE")) ? timings.faceEnrolTimeoutMs : timings.enrolTimeoutMs;
    if (linkMode == linkmode::Tcp || linkMode == linkmode::ServerPeer)
        return timings.netRespTimeoutMs;
    return timings.comRespTimeoutMs;
}

} // namespace terminals
