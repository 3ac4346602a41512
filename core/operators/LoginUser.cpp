#include "core/operators/LoginUser.h"

namespace core {

TLoginUser LoginUser;

} // namespace core
