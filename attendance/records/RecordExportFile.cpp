#include "attendance/records/RecordExportFile.h"

#include "attendance/records/RecordPageReader.h"
#include "core/database/DbDateTime.h"
#include "platform/TextCodec.h"
#include "platform/spreadsheet/XlsxWriter.h"

#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <utility>

namespace attendance {

namespace {

constexpr int kPageSize = 1000;
constexpr qsizetype kBlockBytes = qsizetype{64} * 1024;
// The V_Record column (index into recordColumns) of each export field.
constexpr int kFieldSource[kExportFieldCount] = {1, 3, 4, 2, 7, 9, 5, 6, 10, 11, 12};
constexpr int kUserCode = 3;

ExportRow exportRowOf(const RecordRow &row)
{
    ExportRow out;
    for (int k = 0; k < kExportFieldCount; ++k)
        out[k] = row.at(kFieldSource[k]).toString();
    return out;
}

bool stopRequested(const ExportCallbacks &callbacks)
{
    return callbacks.stopRequested && callbacks.stopRequested();
}

ExportOutcome writeText(RecordPageReader &reader, const ExportSettings &settings, const QStringList &fieldItemTexts,
                        const QString &path, const ExportCallbacks &callbacks)
{
    ExportOutcome outcome;
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.error = file.errorString();
        return outcome;
    }
    const platform::Encoding encoding = platform::systemEncoding();
    // Lines gather into blocks of about 64 KiB before they are written.
    QByteArray block;
    const auto writeBlock = [&] {
        const bool written = file.write(block) == block.size();
        block.clear();
        return written;
    };
    const auto writeLine = [&](const QString &line) {
        block += platform::encodeText(line, encoding);
        block += "\r\n";
        return block.size() < kBlockBytes || writeBlock();
    };
    block.reserve(kBlockBytes + 4096);
    if (settings.formatIndex == ExportCsv && !writeLine(BuildExportHeader(fieldItemTexts, settings)))
        outcome.error = file.errorString();
    if (outcome.error.isEmpty()) {
        const ExportLineBuilder lines(settings);
        const bool read = reader.readAll(kPageSize, [&](const RecordRow &row) {
            if (stopRequested(callbacks)) {
                outcome.stopped = true;
                return false;
            }
            if (!writeLine(lines.line(exportRowOf(row)))) {
                outcome.error = file.errorString();
                return false;
            }
            ++outcome.rows;
            if (callbacks.progress)
                callbacks.progress(outcome.rows);
            return true;
        });
        if (!read)
            outcome.error = reader.lastError();
    }
    if (!writeBlock() && outcome.error.isEmpty())
        outcome.error = file.errorString();
    if (!file.flush() && outcome.error.isEmpty())
        outcome.error = file.errorString();
    file.close();
    return outcome;
}

QVariant workbookValue(int field, const QString &text)
{
    if (text.isEmpty())
        return {};
    if (field == 3) {
        const core::DbDateTime stamp = core::DbDateTime::fromDb(text);
        return stamp.isNull() ? QVariant(text) : QVariant(stamp.toDateTime());
    }
    bool ok = false;
    // Terminal numbers and work codes are numbers; ids and personnel numbers stay text ("00123").
    if (field == 4 || field == 10) {
        const qlonglong n = text.toLongLong(&ok);
        if (ok)
            return double(n);
    }
    return text;
}

// Where the rows of each personnel number go in the workbook's order: the numbers sorted by the
// database as an ORDER BY on them would sort them, each followed by as many rows as it has.
class WorkbookPlaces {
public:
    bool count(const QSqlDatabase &db, const RecordQuery &query, QString &error)
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bool ok = q.prepare(QStringLiteral("SELECT COALESCE(usercode, ''), COUNT(*) FROM V_Record WHERE ") + query.where
                            + QStringLiteral(" GROUP BY COALESCE(usercode, '') ORDER BY COALESCE(usercode, '')"));
        for (const QVariant &v : query.values)
            q.addBindValue(v);
        ok = ok && q.exec();
        while (ok && q.next()) {
            const int rows = q.value(1).toInt();
            m_places.insert(q.value(0).toString(), {m_counted, m_counted + rows});
            m_counted += rows;
        }
        if (!ok || q.lastError().isValid()) {
            error = q.lastError().text();
            return false;
        }
        m_extra = m_counted;
        return true;
    }

    // The place of the next row of a personnel number, from 0. A row the count did not see (stored
    // meanwhile) goes after the counted ones rather than over another row.
    int next(const QString &personnelNumber)
    {
        const auto found = m_places.find(personnelNumber);
        if (found == m_places.end() || found->first == found->second)
            return m_extra++;
        return found->first++;
    }

private:
    QHash<QString, std::pair<int, int>> m_places; // the next place and the end of each number's rows
    int m_counted = 0;
    int m_extra = 0;
};

// The rows are read in the query's order (as the text export reads them) and each is put in its
// place of the sort by personnel number, ties in the query's order.
ExportOutcome writeWorkbook(QSqlDatabase db, const RecordQuery &query, const ExportSettings &settings,
                            const QString &path, const ExportCallbacks &callbacks)
{
    ExportOutcome outcome;
    WorkbookPlaces places;
    if (!places.count(db, query, outcome.error))
        return outcome;
    QList<int> fields, columns{kUserCode};
    for (int k = 0; k < kExportFieldCount; ++k)
        if (settings.fieldsValue & (1 << k)) {
            fields << k;
            columns << kFieldSource[k];
        }
    RecordPageReader reader(db, query);
    reader.setColumnsRead(columns);

    platform::spreadsheet::XlsxWriter book(path);
    book.addSheet(QStringLiteral("Records"));
    platform::spreadsheet::CellFormat caption;
    caption.bold = true;
    for (int c = 0; c < fields.size(); ++c) {
        book.writeText(0, c, exportFieldCaptions().at(fields.at(c)), caption);
        book.setColumnWidth(c, fields.at(c) == 3 ? 20 : 14);
    }
    const bool read = reader.readAll(kPageSize, [&](const RecordRow &row) {
        if (stopRequested(callbacks)) {
            outcome.stopped = true;
            return false;
        }
        const int sheetRow = 1 + places.next(row.at(kUserCode).toString());
        const ExportRow values = exportRowOf(row);
        for (int c = 0; c < fields.size(); ++c)
            book.writeValue(sheetRow, c, workbookValue(fields.at(c), values[fields.at(c)]));
        ++outcome.rows;
        if (callbacks.progress)
            callbacks.progress(outcome.rows);
        return true;
    });
    if (!read)
        outcome.error = reader.lastError();
    if (!outcome.error.isEmpty() || outcome.stopped) {
        // Rows of a stopped or failed export lie scattered over the sheet: no workbook is left.
        book.discard();
        QFile::remove(path);
        return outcome;
    }
    QString error;
    if (!book.close(&error))
        outcome.error = error;
    return outcome;
}

} // namespace

ExportOutcome ExportRecordsToFile(QSqlDatabase db, const RecordQuery &query, const ExportSettings &settings,
                                  const QStringList &fieldItemTexts, const QString &path,
                                  const ExportCallbacks &callbacks)
{
    if (settings.formatIndex == ExportWorkbook)
        return writeWorkbook(db, query, settings, path, callbacks);
    RecordPageReader reader(db, query);
    QList<int> columns;
    for (int k = 0; k < kExportFieldCount; ++k)
        if (settings.fieldsValue & (1 << k))
            columns << kFieldSource[k];
    reader.setColumnsRead(columns); // the id (an empty personnel number's stand-in) is a key
    return writeText(reader, settings, fieldItemTexts, path, callbacks);
}

} // namespace attendance
