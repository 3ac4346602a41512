#pragma once

#include "terminals/usb/UsbTexts.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace core {
class JobProgress;
}

namespace terminals::usb {

// How a disk transfer ended.
enum class UsbOutcome { NothingFound, Completed, Stopped, Failed };

// What a disk transfer works with: its progress and Stop, its own connection and its texts.
struct UsbRun {
    core::JobProgress &progress;
    QSqlDatabase db;
    const UsbTexts &texts;

    bool stopped() const;
    void line(const QString &text) const;        // a memo line
    void stampedLine(const QString &text) const; // "[hh:mm:ss]" and the text
    void gauge(qint64 done, qint64 total) const;
};

// The counters of the file being read: items read and items stored.
struct ImportCounters {
    int total = 0;
    int imported = 0;
};

// The whole file; nothing (and a memo line) when it cannot be read.
std::optional<QByteArray> ReadDiskFile(const UsbRun &run, const QString &path);
// The memo line of a file that is refused: Msg207 and the file's path.
void RefuseFile(const UsbRun &run, const QString &path);
// The end of a file: its summary, or the note that the count promised more than it holds.
void EndFile(const UsbRun &run, const QString &summaryPattern, const ImportCounters &counters, bool shortOfCount,
             quint32 announced, qsizetype present);

} // namespace terminals::usb
