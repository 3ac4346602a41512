#pragma once

#include "terminals/drivers/UserTransfer.h"

#include <functional>
#include <set>

namespace terminals {

class TerminalSide;

// A people operation (batch code 4 or 5) on exactly these of the operator's terminals, without
// the confirmation: the terminal list shows every terminal of the operator, ticked where the
// operation goes (the operator's own ticks are replaced). then() runs once the job has ended (not
// after Stop), or at once when no terminal is ticked. False when the job could not start.
bool RunPeopleBatchOn(TerminalSide &side, int code, const std::set<int> &clientNumbers, const PeopleSelection &people,
                      std::function<void()> then);

} // namespace terminals
