#include "core/settings/BaseSet.h"

namespace core {

TBaseSet BaseSet;

} // namespace core
