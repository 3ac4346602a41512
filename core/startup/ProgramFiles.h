#pragma once

#include "core/database/TrustedScript.h"

#include <QString>

namespace core {

// Whoever may write the program folder, or the program itself, may change what this program runs
// as the operator: the executable, its updater, the scripts it runs against the database. The
// program folder must pass the folder rule and the executable must be writable by no one else.

// The file the running program was started from (/proc/self/exe), unless a test names another.
QString runningExecutable();

// While it lives, runningExecutable() names `path` (tests only).
class ExecutableForTests {
public:
    explicit ExecutableForTests(const QString &path);
    ~ExecutableForTests();
    ExecutableForTests(const ExecutableForTests &) = delete;
    ExecutableForTests &operator=(const ExecutableForTests &) = delete;
};

// The program folder's faults by the folder rule, then the executable's (followed to its file).
TrustFaults programFileFaults(const QString &programFolder, const QString &executable);

// The operator's words for them, with the mends: chmod -R go-w, or a program folder of one's own.
QString programFilesText(const QString &programFolder, const TrustFaults &faults);

} // namespace core
