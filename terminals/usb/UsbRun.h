#pragma once

#include "terminals/usb/UsbTexts.h"

#include <QByteArray>
#include <QFile>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

namespace core {
class JobProgress;
}

namespace terminals::usb {

// How a disk transfer ended.
enum class UsbOutcome { NothingFound, Completed, Stopped, Failed };

// The largest "records.csv" read when the settings say nothing ([CommSetting] "UsbCsvMaxMB").
inline constexpr qint64 kDefaultCsvMaxBytes = 64ll * 1024 * 1024;
// The memo lines of refused items written for one file; the rest are counted in one line.
inline constexpr int kRefusalLinesShown = 100;

// What a disk transfer works with: its progress and Stop, its own connection, its texts and the
// largest CSV file it reads.
struct UsbRun {
    UsbRun(core::JobProgress &progress, QSqlDatabase db, const UsbTexts &texts,
           qint64 csvMaxBytes = kDefaultCsvMaxBytes)
        : progress(progress), db(db), texts(texts), csvMaxBytes(csvMaxBytes)
    {
    }

    core::JobProgress &progress;
    QSqlDatabase db;
    const UsbTexts &texts;
    qint64 csvMaxBytes;

    bool stopped() const;
    void line(const QString &text) const;        // a memo line
    void stampedLine(const QString &text) const; // "[hh:mm:ss]" and the text
    void gauge(qint64 done, qint64 total) const;
    // The memo line of an item of the file that is not stored: the first kRefusalLinesShown of a
    // file are written, the rest counted; endRefusals() writes "... and N more lines refused".
    void refusal(const QString &text) const;
    void endRefusals() const;
    // An item the database refused: its memo line, and the first such error kept for the end.
    void storeRefused(const QString &error, const QString &item) const;

    mutable int refusalsOfFile = 0;
    mutable QString storeError; // the first database refusal of the run
};

// [CommSetting] "UsbCsvMaxMB" of Att.ini (read on the user-interface thread), in bytes.
qint64 UsbCsvMaxBytes();

// The counters of the file being read: items read and items stored.
struct ImportCounters {
    int total = 0;
    int imported = 0;
};

// A regular file of the disk (never a link, device or fifo) of at most maxBytes, open for reading;
// null (and a memo line with the cause) otherwise.
std::unique_ptr<QFile> OpenDiskFile(const UsbRun &run, const QString &path, qint64 maxBytes);
// A file of fixed records behind a 3-byte count (the last 3 of headerBytes), whole; null (and a
// memo line) when it cannot be read or is larger than the count's records.
std::optional<QByteArray> ReadCountedFile(const UsbRun &run, const QString &path, int headerBytes, int recordBytes);
// The memo line of a file that is refused: Msg207 and the file's path.
void RefuseFile(const UsbRun &run, const QString &path);
// The end of a file: its summary, or the note that the count promised more than it holds.
void EndFile(const UsbRun &run, const QString &summaryPattern, const ImportCounters &counters, bool shortOfCount,
             quint32 announced, qsizetype present);
// How a transfer into the database ends: when the database refused an item, notStored (%s its
// first error) is said last and the transfer failed, whatever else it read.
UsbOutcome EndImport(const UsbRun &run, bool found, const QString &notStored);

} // namespace terminals::usb
