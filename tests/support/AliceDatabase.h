#pragma once

#include <QString>

namespace testsupport {

// The program's database at `database` with one person, "Alice" (Userid 1), and two copies of it in
// the folder `scratch`: in rollback mode ("ours.db"), and that with her renamed "Mallory"
// ("renamed.db"). journalTurning(database, renamed) is then a journal whose rollback renames her
// (its pages in rollback mode: a page 1 in WAL mode is not read through a journal). A step that
// fails is a test failure.
struct AliceDatabase {
    QString ours;
    QString renamed;
};
AliceDatabase makeAliceDatabase(const QString &database, const QString &scratch);

} // namespace testsupport
