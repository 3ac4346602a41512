#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace attendance {

// The six fields of an import line (user id, date-time, terminal, status, work code, flags).
struct ImportFields {
    QString userId, checkTime, terminal, status, workCode, flags;
    friend bool operator==(const ImportFields &, const ImportFields &) = default;
};

// Cuts a tab-separated line: id, time and terminal at the first tab each (an empty terminal is
// "0"); a remainder without a tab is the status with work code and flags "0"; else status and work
// code are cut too and the flags are the rest.
ImportFields CutImportLine(const QString &line);

// The memo texts of an import, taken in the current language before the work starts.
struct ImportTexts {
    QString unknownPerson; // Information10, followed by the line
    QString duplicate;     // Information11, followed by the line
    QString invalid;       // a line whose id, time or numbers do not read, followed by the line
};
ImportTexts currentImportTexts();

struct ImportCallbacks {
    std::function<void(const QString &)> memo;       // one refused line
    std::function<void(int linesRead)> progress;
    std::function<bool()> stopRequested;
};

struct ImportOutcome {
    int ImportTotal = 0;   // lines read (blank lines not counted)
    int ImportedCount = 0; // punches stored
    bool stopped = false;
    QString error;         // the file could not be read, or the database refused a batch
};

// Reads a file of import lines (system code page) into Checkinout over `db`, in short batches that
// skip duplicates. A user id must be 1-20 digits of a person in Userinfo; the date-time must read as
// "yyyy-MM-dd HH:mm:ss"; the numbers must be integers. Blank lines are skipped.
ImportOutcome ImportRecordFile(QSqlDatabase db, const QString &path, const ImportTexts &texts,
                               const ImportCallbacks &callbacks);

// A punch of that person at that time ("yyyy-MM-dd HH:mm:ss") is stored.
bool RecordExists(QSqlDatabase db, const QString &userId, const QString &checkTime);

} // namespace attendance
