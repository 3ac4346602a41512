#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace core {

// What a SQLite rollback journal ("<file>-journal") holds, read as SQLite's rollback reads it: the
// first header's page size and the database's page count when the transaction began, and for each
// page the rollback puts back, where its saved content lies in the journal. Records are taken in
// order until the first that is cut short, has no page number or, within the starting page count,
// a bad checksum, as the rollback stops there; records past that count are skipped. A journal that
// names a super-journal which is not there is not played at all.
struct RollbackJournal {
    bool valid = false; // a header the rollback reads; otherwise nothing is put back
    quint32 pageSize = 0;
    quint32 pageCount = 0;          // the file is cut to this many pages
    QHash<quint32, qint64> offsets; // page number -> offset of its saved content
};

// `databasePageSize`: the page size the database opens with, for a header that gives none.
RollbackJournal readRollbackJournal(int journalFd, qint64 journalSize, quint32 databasePageSize = 4096);

// The super-journal a rollback journal names (SQLite writes one for a transaction over several
// attached databases), or empty. This program never writes such a transaction.
QByteArray superJournalName(int journalFd, qint64 journalSize);

// The name of a SQLite VFS (registered on the first call) through which a database file opens
// read-only as its journal's rollback would leave it: the journal's saved pages read in place of the
// file's, the file cut to its size when the transaction began. A file whose writer was killed in its
// transaction (a restore drops and remakes every table in one) reads there as it was before,
// however torn it is as it stands. Nothing is written, locked or made beside the file; without a
// journal the file is read as it stands. For a "file:" URI's "vfs" parameter.
const char *sqliteJournalImageVfs();

} // namespace core
