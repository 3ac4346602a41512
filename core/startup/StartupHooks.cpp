/*
 * Hands out the one StartupHooks object the whole program fills and reads, created on first use.
 */
#include "core/startup/StartupHooks.h"

namespace core {

StartupHooks &startupHooks()
{
    // A function-local static is built at the first call, so callers never see it before
    // construction.
    static StartupHooks hooks;
    return hooks;
}

} // namespace core
