#pragma once

#include <QtGlobal>

namespace testsupport {

// Stop ends each phase of a long operation within a second. Tests allow a few seconds, so that a
// loaded test machine (a sanitizer build, ctest -j) does not fail them, while a wait for a lock
// timeout (60 s) or a whole index build still does.
inline constexpr qint64 kStopEndsWithinMs = 5000;

} // namespace testsupport
