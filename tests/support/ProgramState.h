#pragma once

namespace testsupport {

// Puts the program's globals back as a fresh start finds them: no start-up hooks, no operator, no
// state flags, default settings, every right granted, the built-in language. Window tests call it
// first, since one test's main window leaves them set for the next.
void resetProgramState();

// Marks the program folder as started before, so the start-up runs no first-run wizard.
void markStartedBefore();

} // namespace testsupport
