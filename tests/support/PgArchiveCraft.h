#pragma once

#include "core/settings/ConnectionString.h"

#include <QByteArray>
#include <QStringList>
#include <functional>

namespace testsupport {

// Tools for crafting pg_dump archives by hand in tests, from a real dump of a test database.

// pg_dump in the custom format written to a pipe, so that the archive holds no offsets that a
// longer text would shift; data stored without compression, so that rows can be edited. Empty on
// failure (with the reason in `error`).
QByteArray pipedPgDump(const core::DbConnectionInfo &database, const QStringList &extraArguments, QString *error);

// Rewrites one text of the archive's table of contents: the first one starting with `start`,
// handed to `edit`. A text is stored as a sign byte and a little-endian length of the archive's
// integer size, then its bytes.
bool editArchiveText(QByteArray &archive, const QByteArray &start, const std::function<QByteArray(QByteArray)> &edit);

// Replaces one piece of an uncompressed data entry (pg_dump writes each row as a piece of its
// own, and the end marker "\\.\n\n\n" as another): the first piece at or after `from` holding
// exactly `old`. Returns false when there is none.
bool replaceDataPiece(QByteArray &archive, qsizetype from, const QByteArray &old, const QByteArray &replacement);

} // namespace testsupport
