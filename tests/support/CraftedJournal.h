#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace testsupport {

// A SQLite rollback journal ("<file>-journal") written byte for byte as SQLite writes one, so that
// a test can plant what a writer of its own never leaves: a journal that turns one file into
// another, one that names a super-journal, one whose records go bad.
struct CraftedJournal {
    quint32 pageSize = 4096;
    quint32 sectorSize = 512;
    quint32 pageCount = 0;           // the file's size, in pages, when the transaction began
    QMap<quint32, QByteArray> pages; // page number -> the content the rollback puts back
    bool badRecordPastCount = false; // first, a record of a page past pageCount whose checksum is wrong
    QByteArray superJournal;         // the super-journal named at its end, if any

    QByteArray bytes() const;
    void writeTo(const QString &journal) const;
};

// The journal whose rollback turns the SQLite file `from` into `to` (the same page size): every
// page of `to`, and its size.
CraftedJournal journalTurning(const QString &from, const QString &to);

} // namespace testsupport
