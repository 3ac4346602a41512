#pragma once

#include <QString>

namespace testsupport {

// Puts the program's process-wide state back as a fresh start finds it: every global the program
// declares and every seam it installs (start-up hooks, file chooser, URL opener, checklists,
// scanner and card-reader factories, the face and terminal servers, rights check, operation log,
// schedule preview, clock...), the built-in language, default settings and formats. Window tests
// call it first, since one test's main window leaves them set for the next.
//
// Left to their scoped owners, which install them before a fixture's SetUp runs and put them back
// when they go: the operator user interface (ScriptedOperatorUi), the program folder and registry
// root (TempProgramFolder), and the test main's quit handler. The data module and the progress
// window pointers belong to their objects, which clear them. A scoped installer of a seam reset here
// (EngineSchedulePreview) is made after the reset.
void resetProgramState();

// Marks the program folder as started before, so the start-up runs no first-run wizard. Such a
// folder has its database: unless withDatabase is false, the default SQLite database is made when
// missing (a later start never makes it: it refuses a database that has gone).
void markStartedBefore(bool withDatabase = true);

// Marks the program folder as never started: no firstTime, and the installer's language (a language
// id in the registry) is `language`, the language the first start takes.
void markFirstStart(const QString &language);

} // namespace testsupport
