#pragma once

#include "core/database/TrustedScript.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core {

// Whoever may write the program folder, or the program itself, may change what this program runs
// as the operator: the executable, its updater, the scripts it runs against the database, its
// settings and language files, the database it opens. The program folder must pass the folder
// rule and those files must be writable by no one else.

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

// The faults of files the program reads or starts from its folder (the language file in use, the
// updater); a missing one has none.
QList<FileFault> shippedFileFaults(const QStringList &files);

// The operator's words for them, with the mends: chmod -R go-w, or a program folder of one's own.
// A shipped file others could change is to be put back as shipped: what was done to it is unknown.
QString programFilesText(const QString &programFolder, const TrustFaults &faults, const QList<FileFault> &shipped = {});

// The settings file as the start first read it: now owner-only, its settings to be checked.
QString settingsFileText(const FileFault &fault);

} // namespace core
