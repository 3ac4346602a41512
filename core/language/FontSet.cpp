#include "core/language/FontSet.h"

namespace core {

TFontSet FontSet;

} // namespace core
