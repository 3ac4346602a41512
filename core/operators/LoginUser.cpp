#include "core/operators/LoginUser.h"

namespace core {

TLoginUser LoginUser;

bool TLoginUser::hasPower(int mask, int bit) const
{
    if (mask < 1 || mask > int(Powers.size()) || bit < 0 || bit > 30)
        return false;
    return (Powers[size_t(mask - 1)] >> bit) & 1;
}

} // namespace core
