/*
 * Reads the connection cap and the partial-frame timeout (seconds to milliseconds) from the
 * settings, each at least one; every other limit keeps its default.
 */
#include "terminals/server/ServerLimits.h"

#include "core/settings/BaseSet.h"

#include <QtGlobal>

namespace terminals {

ServerLimits ServerLimits::fromSettings(const core::TBaseSet &settings)
{
    ServerLimits limits;
    limits.maxConnections = qMax(1, settings.ServerMaxConnections);
    limits.partialFrameTimeoutMs = qMax(1, settings.NET_RespTimeout) * 1000;
    return limits;
}

} // namespace terminals
