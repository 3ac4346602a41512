#include "platform/Rounding.h"

#include <cfenv>
#include <cmath>

namespace platform {

std::int64_t roundHalfEven(double value)
{
    // nearbyint honours the current rounding mode; make sure it is to-nearest-even.
    const int saved = std::fegetround();
    if (saved != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    if (saved != FE_TONEAREST)
        std::fesetround(saved);
    return static_cast<std::int64_t>(r);
}

} // namespace platform
