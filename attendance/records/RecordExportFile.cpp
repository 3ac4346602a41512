#include "attendance/records/RecordExportFile.h"

#include "attendance/records/RecordPageReader.h"
#include "core/database/DbDateTime.h"
#include "platform/TextCodec.h"
#include "platform/spreadsheet/XlsxWriter.h"

#include <QFile>

namespace attendance {

namespace {

constexpr int kPageSize = 1000;
constexpr qsizetype kBlockBytes = qsizetype{64} * 1024;
// The V_Record column (index into recordColumns) of each export field.
constexpr int kFieldSource[kExportFieldCount] = {1, 3, 4, 2, 7, 9, 5, 6, 10, 11, 12};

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

ExportOutcome writeWorkbook(RecordPageReader &reader, const ExportSettings &settings, const QString &path,
                            const ExportCallbacks &callbacks)
{
    ExportOutcome outcome;
    platform::spreadsheet::XlsxWriter book(path);
    book.addSheet(QStringLiteral("Records"));
    QList<int> fields;
    for (int k = 0; k < kExportFieldCount; ++k)
        if (settings.fieldsValue & (1 << k))
            fields << k;
    platform::spreadsheet::CellFormat caption;
    caption.bold = true;
    for (int c = 0; c < fields.size(); ++c) {
        book.writeText(0, c, exportFieldCaptions().at(fields.at(c)), caption);
        book.setColumnWidth(c, fields.at(c) == 3 ? 20 : 14);
    }
    std::vector<RecordRow> rows;
    int offset = 0;
    while (true) {
        if (!reader.readAt(offset, kPageSize, rows)) {
            outcome.error = reader.lastError();
            return outcome;
        }
        for (const RecordRow &row : rows) {
            if (stopRequested(callbacks)) {
                outcome.stopped = true;
                break;
            }
            const ExportRow values = exportRowOf(row);
            for (int c = 0; c < fields.size(); ++c)
                book.writeValue(outcome.rows + 1, c, workbookValue(fields.at(c), values[fields.at(c)]));
            ++outcome.rows;
            if (callbacks.progress)
                callbacks.progress(outcome.rows);
        }
        if (outcome.stopped || int(rows.size()) < kPageSize)
            break;
        offset += kPageSize;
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
    const core::Dialect dialect = core::Dialect::of(db);
    RecordPageReader reader(db, query);
    if (settings.formatIndex != ExportWorkbook) {
        QList<int> columns;
        for (int k = 0; k < kExportFieldCount; ++k)
            if (settings.fieldsValue & (1 << k))
                columns << kFieldSource[k];
        reader.setColumnsRead(columns); // the id (an empty personnel number's stand-in) is a key
        return writeText(reader, settings, fieldItemTexts, path, callbacks);
    }
    // The workbook's rows: by personnel number, then in the query's order.
    reader.setOrderBy(QStringLiteral("COALESCE(usercode, ''), ") + recordOrderBy(dialect));
    return writeWorkbook(reader, settings, path, callbacks);
}

} // namespace attendance
