#pragma once

#include "attendance/records/RecordExport.h"
#include "attendance/records/RecordQuery.h"

#include <QSqlDatabase>
#include <functional>

namespace attendance {

struct ExportCallbacks {
    std::function<void(int rowsWritten)> progress;
    std::function<bool()> stopRequested;
};

struct ExportOutcome {
    int rows = 0;
    bool stopped = false;
    QString error; // the file could not be written, or the database failed
};

// Writes the rows of a record query over `db` to `path`, read as RecordPageReader::readAll reads
// them: a text file (no header) or a CSV file (the caption line first) in the system code page with
// CR LF, or a workbook with the chosen fields' columns sorted by the personnel number (no width,
// date pattern or separator there). Stop leaves the text lines written so far, and no workbook.
ExportOutcome ExportRecordsToFile(QSqlDatabase db, const RecordQuery &query, const ExportSettings &settings,
                                  const QStringList &fieldItemTexts, const QString &path,
                                  const ExportCallbacks &callbacks);

} // namespace attendance
