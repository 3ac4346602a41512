#pragma once

#include <cstdint>

namespace platform {

// Round to the nearest integer with ties to the even neighbour (the program's integer rounding;
// qRound rounds ties away from zero and must not be used where this applies).
std::int64_t roundHalfEven(double value);

} // namespace platform
