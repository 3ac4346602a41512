#pragma once

#include "core/database/TrustedScript.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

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

// The files the program reads or starts from its folder, as the start found them. Others could
// have held either open for writing, so each is replaced, never narrowed alone.
struct ShippedFaults {
    std::optional<FileFault> language; // the language file in use
    QString languageGroup;             // its group, where no one else but its members may write it
    std::optional<FileFault> updater;  // Update.exe
    bool empty() const { return !language && !updater; }
};

// The faults of the language file in use and of the updater; a missing one has none.
ShippedFaults shippedFileFaults(const QString &languageFile, const QString &updater);

// The operator's words for them, with the mends: chmod -R go-w on the program folder, or a program
// folder of one's own; the updater removed (this build ships none); the language file put back by
// copy and rename, in the program's built-in words (the file's own could say anything).
QString programFilesText(const QString &programFolder, const TrustFaults &faults, const ShippedFaults &shipped = {});

// err.log's lines for them (English), each with the box's mend.
QString programFilesTechnical(const QString &programFolder, const TrustFaults &faults, const ShippedFaults &shipped);

// The settings file as the start first read it: now owner-only, its settings to be checked.
QString settingsFileText(const FileFault &fault);

} // namespace core
