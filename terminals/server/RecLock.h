#pragma once

#include <QMutex>

namespace terminals {

// Held while pushed records are stored, so that nothing else writes the same punches in the middle
// of a push batch. Never held across a call that waits for another thread. When both are needed it
// is taken before the connection list's lock.
extern QMutex RecLock;

} // namespace terminals
