/*
 * Stores attendance punches from binary terminal backup files and from a records.csv export. Both
 * sources feed a PunchBatcher. It writes up to 200 punches per PunchWriter call and falls back to
 * one-by-one writes when a batch fails. It counts inserted punches and reports duplicates and
 * refusals through the run. ReadRecordsFromDisk first gathers every binary file with the terminal
 * number that sets its Sensorid, imports them in turn, and then imports the CSV.
 */
#include "terminals/usb/DiskRecordImport.h"

#include "core/language/LangFormat.h"
#include "terminals/records/PunchStore.h"
#include "terminals/usb/BackupFields.h"
#include "terminals/usb/DiskNames.h"
#include "terminals/usb/RecordFiles.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <limits>
#include <vector>

namespace terminals::usb {

namespace {

constexpr int kBatchRecords = 200; // punches a transaction

// Falls back to the terminal number itself when no FingerClient row matches or the query fails.
// For example, terminal 7 whose row has ClientNumber 12 gives Sensorid 12; with no row it gives 7.
int sensorIdOf(QSqlDatabase db, qint64 terminalNo)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ClientNumber FROM FingerClient WHERE Clientid = :id"));
    q.bindValue(QStringLiteral(":id"), QString::number(terminalNo));
    if (q.exec() && q.next())
        return q.value(0).toInt();
    return int(terminalNo);
}

// Punches gathered and stored a batch at a time, each batch its own short transaction. A batch the
// database refuses is stored again punch by punch, so that each refused punch is told with its own
// reason and a duplicate is only called one when it is.
class PunchBatcher {
public:
    PunchBatcher(const UsbRun &run, ImportCounters &counters) : m_run(run), m_writer(run.db), m_counters(counters) {}
    // The destructor stores whatever is still pending. Callers therefore close the batcher's scope
    // before they read the counters.
    ~PunchBatcher() { flush(); }

    void add(PunchRecord punch)
    {
        m_pending.push_back(std::move(punch));
        if (m_pending.size() >= size_t(kBatchRecords))
            flush();
    }

    void flush()
    {
        if (m_pending.empty())
            return;
        // m_pending is emptied before the write, so a batch is never written twice, not even by
        // the destructor.
        const std::vector<PunchRecord> batch = std::exchange(m_pending, {});
        const PunchBatchResult result = m_writer.store(batch);
        if (result.ok) {
            report(batch, result);
            return;
        }
        for (const PunchRecord &p : batch) {
            // Each punch of a refused batch is retried alone. A punch that fails alone is reported
            // with its own error, while a stored one goes through report.
            const PunchBatchResult one = m_writer.store({p});
            if (one.ok)
                report({p}, one);
            else
                m_run.storeRefused(one.error, p.Userid + QLatin1Char(' ') + p.Checktime.text());
        }
    }

private:
    void report(const std::vector<PunchRecord> &batch, const PunchBatchResult &result)
    {
        for (size_t i = 0; i < batch.size(); ++i) {
            // inserted follows batch order. A false entry is a punch that was not inserted, and it
            // is logged as a duplicate with its user and time.
            if (result.inserted[i])
                ++m_counters.imported;
            else
                m_run.refusal(m_run.texts.duplicate + QLatin1Char(' ') + batch[i].Userid + QLatin1Char(' ')
                              + batch[i].Checktime.text());
        }
    }

    const UsbRun &m_run;
    PunchWriter m_writer;
    ImportCounters &m_counters;
    std::vector<PunchRecord> m_pending;
};

} // namespace

void ImportRecordFile(const QString &path, qint64 terminalNo, const UsbRun &run)
{
    run.line(path);
    run.stampedLine(run.texts.readingRecords);
    // The lookup is done once per file, because every punch of the file carries the same Sensorid.
    const int sensorId = sensorIdOf(run.db, terminalNo);
    const std::optional<QByteArray> bytes = ReadCountedFile(run, path, kCountHeaderBytes, kRecordSize);
    if (!bytes)
        return;
    const RecordFileContent content = DecodeRecordFile(*bytes);
    if (!content.valid) {
        RefuseFile(run, path);
        return;
    }
    ImportCounters counters;
    counters.total = int(content.announced);
    // One prepared lookup is reused for every record. finish frees its result before the next
    // bind.
    QSqlQuery person(run.db);
    person.prepare(QStringLiteral("SELECT Userid FROM Userinfo WHERE Userid = :u"));
    {
        // The inner scope ends the batcher and so flushes the last punches before EndFile reads
        // the counters.
        PunchBatcher batcher(run, counters);
        for (size_t i = 0; i < content.records.size() && !run.stopped(); ++i) {
            const AttendanceRecord &r = content.records[i];
            PunchRecord p;
            p.Userid = QString::number(r.userId);
            p.Checktime = core::DbDateTime::fromDateTime(RecordTime(r.seconds));
            person.bindValue(QStringLiteral(":u"), p.Userid);
            const bool known = person.exec() && person.next();
            person.finish();
            // A punch of a person missing from Userinfo is counted in total but refused.
            if (!known) {
                run.refusal(run.texts.unknownPerson + QLatin1Char(' ') + p.Userid + QLatin1Char(' ') + p.Checktime.text());
            } else {
                p.Checktype = r.status;
                p.OpenDoorFlag = r.doorOpened;
                p.Sensorid = sensorId;
                p.WorkType = int(r.workCode);
                p.AttFlag = r.verifyMode;
                batcher.add(std::move(p));
            }
            run.gauge(qint64(i) + 1, content.announced);
        }
    }
    EndFile(run, run.texts.recordsSummary, counters, content.shortOfCount() && !run.stopped(), content.announced,
            qsizetype(content.records.size()));
}

void ImportRecordCsv(const QString &path, const UsbRun &run)
{
    // Every CSV punch gets AttFlag 16, since CsvRecord carries no verify mode.
    constexpr int kCsvAttFlag = 16;
    run.line(path);
    const auto file = OpenDiskFile(run, path, run.csvMaxBytes);
    if (!file)
        return;
    // Read a line at a time: the file is never held whole.
    if (!IsRecordsCsvHeader(QString::fromUtf8(file->readLine()))) {
        RefuseFile(run, path);
        return;
    }
    run.stampedLine(run.texts.readingRecords);
    ImportCounters counters;
    const qint64 size = file->size();
    {
        PunchBatcher batcher(run, counters);
        for (int lineNumber = 2; !file->atEnd() && !run.stopped(); ++lineNumber) {
            const std::optional<CsvRecord> r = DecodeRecordsCsvLine(lineNumber, QString::fromUtf8(file->readLine()));
            // nullopt marks the end of the data, either an empty line or one beginning with a
            // comma. Nothing after it is read.
            if (!r)
                break;
            ++counters.total;
            // An invalid line is counted in total and refused with its number and text, and
            // reading goes on.
            if (!r->valid) {
                run.refusal(core::FormatLangText(run.texts.badCsvLine, {r->lineNumber, r->line}));
                continue;
            }
            PunchRecord p;
            p.Userid = r->userId;
            p.Checktime = r->checkTime;
            p.Checktype = r->checkType;
            p.AttFlag = kCsvAttFlag;
            batcher.add(std::move(p));
            // Progress here is bytes read out of the file size, not lines.
            run.gauge(file->pos(), size);
        }
    }
    run.endRefusals();
    // A CSV has no announced count, so the summary uses the lines seen as the total.
    run.stampedLine(core::FormatLangText(run.texts.recordsSummary, {counters.total, counters.imported}));
}

UsbOutcome ReadRecordsFromDisk(const QString &root, const UsbRun &run)
{
    bool found = false;
    QStringList files;
    std::vector<qint64> numbers;
    const QString quelt = FindEntry(root, kQueltFolder);
    if (QFileInfo(quelt).isDir())
        for (const QString &f : BackupFiles(BackupFileKind::Records, quelt)) {
            files << f;
            // Files from QUELT-C carry terminal number 0.
            numbers.push_back(0);
        }
    for (const QString &folder : MachineFolders(root)) {
        const QString f = FindEntry(folder, kMachineRecords);
        if (f.isEmpty()) // anything else by that name is refused when it is opened
            continue;
        const qint64 number = MachineNumberOfFile(f).value_or(0);
        // Ten digits reach 9999999999, beyond the 4294967295 that a 32-bit number holds.
        if (number > qint64(std::numeric_limits<quint32>::max())) { // no terminal has it: never cut to another's
            run.line(core::FormatLangText(run.texts.badMachineFolder, {folder}));
            continue;
        }
        files << f;
        numbers.push_back(number);
    }
    for (qsizetype i = 0; i < files.size() && !run.stopped(); ++i) {
        // found is set for each file attempted, even one that is later refused.
        found = true;
        ImportRecordFile(files[i], numbers[size_t(i)], run);
    }
    const QString csv = FindEntry(root, kRecordsCsv);
    if (!run.stopped() && !csv.isEmpty()) {
        found = true;
        ImportRecordCsv(csv, run);
        // The gauge is set to full because the CSV's byte gauge stops short when the data ends
        // before the file does.
        run.gauge(100, 100);
    }
    return EndImport(run, found, run.texts.recordsNotStored);
}

} // namespace terminals::usb
