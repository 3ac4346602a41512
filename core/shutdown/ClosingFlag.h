#pragma once

#include <atomic>

namespace core {

// Set once when the program exits. From then on no terminal exchange starts, running ones end at
// their next wait, and no new terminal job is accepted. Any thread may read it.
extern std::atomic<bool> Closing;

} // namespace core
