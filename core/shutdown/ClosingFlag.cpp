#include "core/shutdown/ClosingFlag.h"

namespace core {

std::atomic<bool> Closing{false};

} // namespace core
