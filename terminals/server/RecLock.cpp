#include "terminals/server/RecLock.h"

namespace terminals {

QMutex RecLock;

} // namespace terminals
