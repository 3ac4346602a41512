#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace attendance {

// Which punches the text export writes: those never exported, or those after the start of a day.
struct TextExportSelection {
    bool neverExported = true;
    QDate after; // with neverExported false: punches later than this day's 00:00:00
};

struct TextExportCallbacks {
    std::function<void(int written, int total)> progress;
    std::function<bool()> stopRequested;
};

struct TextExportOutcome {
    enum class Result { Written, NoRecord, Stopped, Failed };
    Result result = Result::Failed;
    int lines = 0;
    QString error;
};

// One line: id, time, terminal, status, work code and flags, tab-separated; an empty value
// leaves its field empty. Without the CR LF.
QString TextExportLine(const QString &userId, const QString &checkTime, const QVariant &sensorId,
                       const QVariant &checkType, const QVariant &workType, const QVariant &attFlag);

// Writes the punches to `path` (system code page, CR LF): the whole file under a temporary name,
// then renamed over `path`; only then are the written punches marked Exported, in one transaction.
// NoRecord leaves the file untouched; Stopped and Failed mark nothing.
TextExportOutcome ExportRecordText(QSqlDatabase db, const TextExportSelection &selection, const QString &path,
                                   const TextExportCallbacks &callbacks = {});

} // namespace attendance
