/*
 * Defines the process-wide current terminal and its number as text.
 */
#include "terminals/machine/CurrentMachine.h"

namespace terminals {

TMachineInfo CurMachine;
QString CurClientNumber;

} // namespace terminals
