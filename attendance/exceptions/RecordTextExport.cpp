/*
 * Exports punch rows from Checkinout as tab-separated text lines and then marks the exported rows.
 * ExportRecordText reads the selected rows in Logid order into memory, writes each one through
 * TextExportLine to a QSaveFile, and updates Exported in one transaction only after the file is
 * committed. Only the ids collected during that read are marked, so rows added after the query
 * stay unmarked.
 */
#include "attendance/exceptions/RecordTextExport.h"

#include "core/database/DbDateTime.h"
#include "core/database/Dialect.h"
#include "platform/TextCodec.h"

#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace attendance {

namespace {
// Numbers are written as integers and a null value as an empty field, so a row without a terminal
// has two tabs in a row.
QString field(const QVariant &value)
{
    return value.isNull() ? QString() : QString::number(value.toLongLong());
}
} // namespace

QString TextExportLine(const QString &userId, const QString &checkTime, const QVariant &sensorId,
                       const QVariant &checkType, const QVariant &workType, const QVariant &attFlag)
{
    return QStringList{userId, checkTime, field(sensorId), field(checkType), field(workType), field(attFlag)}.join(
        QLatin1Char('\t'));
}

TextExportOutcome ExportRecordText(QSqlDatabase db, const TextExportSelection &selection, const QString &path,
                                   const TextExportCallbacks &callbacks)
{
    using Result = TextExportOutcome::Result;
    TextExportOutcome outcome;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString columns = QStringLiteral("SELECT Logid, Userid, Checktime, Sensorid, Checktype, WorkType, AttFlag "
                                           "FROM Checkinout WHERE ");
    if (selection.neverExported) {
        // COALESCE treats a null Exported as not yet exported.
        q.prepare(columns + QStringLiteral("COALESCE(Exported, 0) = 0 ORDER BY Logid"));
    } else {
        q.prepare(columns + QStringLiteral("Checktime > :t ORDER BY Logid"));
        // The bound time is that day's 00:00:00 and the comparison is strict, so a punch at
        // exactly midnight is left out.
        core::bindDateTime(q, QStringLiteral(":t"), core::DbDateTime::startOfDay(selection.after));
    }
    if (!q.exec()) {
        outcome.error = q.lastError().text();
        return outcome;
    }
    QList<qint64> ids;
    QStringList lines;
    while (q.next()) {
        ids << q.value(0).toLongLong();
        lines << TextExportLine(q.value(1).toString(), core::DbDateTime::fromDb(q.value(2)).text(), q.value(3),
                                q.value(4), q.value(5), q.value(6));
    }
    q.finish();
    // With no rows the file is never opened, so an existing file at path is left untouched.
    if (ids.isEmpty()) {
        outcome.result = Result::NoRecord;
        return outcome;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.error = file.errorString();
        return outcome;
    }
    const platform::Encoding encoding = platform::systemEncoding();
    for (const QString &line : lines) {
        // Each line is encoded in the system code page and ended with CR LF. On a write error the
        // temporary file is discarded and nothing is marked.
        if (file.write(platform::encodeText(line, encoding) + "\r\n") < 0) {
            outcome.error = file.errorString();
            file.cancelWriting();
            return outcome;
        }
        ++outcome.lines;
        if (callbacks.progress)
            callbacks.progress(outcome.lines, int(lines.size()));
        // Stop is checked after each written line. Stopping discards the temporary file, so a
        // partial file never replaces path.
        if (callbacks.stopRequested && callbacks.stopRequested()) {
            file.cancelWriting();
            outcome.result = Result::Stopped;
            return outcome;
        }
    }
    if (!file.commit()) { // flushes, then renames the temporary file over the chosen name
        outcome.error = file.errorString();
        return outcome;
    }

    // If marking fails after the commit, the file stays written but the rows stay unmarked and the
    // result stays Failed. A later never-exported run then writes them again.
    if (!db.transaction()) {
        outcome.error = db.lastError().text();
        return outcome;
    }
    QSqlQuery mark(db);
    mark.prepare(QStringLiteral("UPDATE Checkinout SET Exported = 1 WHERE Logid = ?"));
    for (qint64 id : ids) {
        mark.addBindValue(id);
        if (!mark.exec()) {
            outcome.error = mark.lastError().text();
            db.rollback();
            return outcome;
        }
    }
    if (!db.commit()) {
        outcome.error = db.lastError().text();
        db.rollback();
        return outcome;
    }
    outcome.result = Result::Written;
    return outcome;
}

} // namespace attendance
