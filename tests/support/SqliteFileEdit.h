#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// Runs the statements on a SQLite file (made when missing) on a connection of its own and returns
// the file's name; a statement that fails is a test failure. With PRAGMA writable_schema the
// statements can plant in a backup what SQLite itself would never write.
QString sqliteFileWith(const QString &file, const QStringList &statements);

// A copy of a SQLite file (target replaced) with the statements run on it.
QString changedCopy(const QString &source, const QString &target, const QStringList &statements);

} // namespace testsupport
