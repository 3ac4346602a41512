#pragma once

namespace testsupport {

// How long a test waits for something that must happen (a job's end, a child's exit, a reply)
// before it calls it hung: far above any honest run, even a sanitizer build at -O0 on a machine
// loaded many times over. The wait ends as soon as the thing happens; this bound only keeps a hung
// run from holding the test run for ever. ctest's time-out of a test (tests/CMakeLists.txt) lies
// 10 min past it, so that the test itself says what hung.
inline constexpr int kHungAfterMs = 30 * 60 * 1000;

} // namespace testsupport
