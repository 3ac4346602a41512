#pragma once

#include "terminals/drivers/UserTransfer.h"

#include <functional>
#include <set>

namespace personnel {

// Runs a people operation (batch code 4 or 5) on exactly these terminals, without asking, and
// calls then() once it has ended (at once when there is nothing to do). False when it could not
// start. app/main.cpp wires it to the terminal side.
using RightsTerminalBatch = std::function<bool(int code, const std::set<int> &terminals,
                                               const terminals::PeopleSelection &people, std::function<void()> then)>;

} // namespace personnel
