/*
 * Derives the waits and retry rules of a request from the settings, the command code and the link
 * mode.
 */
#include "terminals/link/ExchangeTimings.h"

#include "core/settings/BaseSet.h"
#include "terminals/protocol/CommandCodes.h"

namespace terminals {

ExchangeTimings ExchangeTimings::fromSettings(const core::TBaseSet &settings)
{
    ExchangeTimings t;
    // Seconds become milliseconds and negative values count as 0: COM_RespTimeout 3 gives 3000 ms.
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

namespace {
bool IsNetworkLink(std::optional<core::LinkMode> linkMode)
{
    // An empty optional compares unequal to both modes, so an unknown mode is not treated as a
    // network link.
    return linkMode == core::LinkMode::Tcp || linkMode == core::LinkMode::ServerPeer;
}
} // namespace

bool ReconnectsBetweenAttempts(std::optional<core::LinkMode> linkMode)
{
    return IsNetworkLink(linkMode);
}

int DelayBeforeAttemptMs(std::optional<core::LinkMode> linkMode, const ExchangeTimings &timings)
{
    // With the defaults, a serial link waits 20 + 250 = 270 ms; every other mode, or no mode,
    // waits 20 ms.
    return timings.delayMs + (linkMode == core::LinkMode::Serial ? timings.rs485DelayMs : 0);
}

int ResponseTimeoutMs(quint8 command, std::optional<core::LinkMode> linkMode, const QString &model,
                      const ExchangeTimings &timings)
{
    // The enrolment time-out depends only on the model, whatever the link; the "FACE" prefix is
    // case-sensitive.
    if (command == cmd::Enrol)
        return model.startsWith(QLatin1String("FACE")) ? timings.faceEnrolTimeoutMs : timings.enrolTimeoutMs;
    if (IsNetworkLink(linkMode))
        return timings.netRespTimeoutMs;
    return timings.comRespTimeoutMs;
}

} // namespace terminals
