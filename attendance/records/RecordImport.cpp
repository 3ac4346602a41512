/*
 * Imports tab-separated punch lines into Checkinout. ImportRecordFile decodes the file in the
 * system encoding and cuts each line with CutImportLine. punchOf then checks the fields, and the
 * person is looked up in Userinfo. Known punches are queued, and flush writes them through
 * PunchWriter in batches of kBatchSize. Every refused line reaches the memo callback behind one of
 * the ImportTexts prefixes, and the progress and stop callbacks run once per non-blank line.
 */
#include "attendance/records/RecordImport.h"

#include "core/language/SectionTexts.h"
#include "platform/TextCodec.h"
#include "terminals/records/PunchStore.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <optional>
#include <vector>

namespace attendance {

namespace {

// Punches are queued up to this count before each write; a failed write ends the import with only
// the earlier batches stored.
constexpr int kBatchSize = 100;

// Takes the text before the first tab of `rest` and removes it with the tab; empty when there is no tab.
QString cutAtTab(QString &rest)
{
    // For "a\tb\tc" this returns "a" and leaves "b\tc"; with no tab the text stays in rest, where
    // a later cut or the remainder takes it.
    const int tab = rest.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return QString();
    QString field = rest.left(tab);
    rest.remove(0, tab + 1);
    return field;
}

std::optional<int> integerOf(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool isUserId(const QString &text)
{
    // Accepts one to 20 ASCII digits and nothing else; leading zeros are kept as given.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));
    return digits.match(text).hasMatch();
}

// The punch of a line, or nothing when a field does not read.
std::optional<terminals::PunchRecord> punchOf(const ImportFields &f)
{
    // The time must be exactly 19 characters and come back unchanged after parsing and
    // re-formatting, so only the canonical text passes. An empty work code reads as 0, and the
    // other numbers may carry surrounding spaces.
    if (!isUserId(f.userId) || f.checkTime.size() != 19)
        return std::nullopt;
    const auto time = core::DbDateTime::parse(f.checkTime);
    const auto terminal = integerOf(f.terminal);
    const auto status = integerOf(f.status);
    const auto workCode = f.workCode.isEmpty() ? std::optional<int>(0) : integerOf(f.workCode);
    const auto flags = integerOf(f.flags);
    if (!time || time->text() != f.checkTime || !terminal || !status || !workCode || !flags)
        return std::nullopt;
    terminals::PunchRecord punch;
    punch.Userid = f.userId;
    punch.Checktime = *time;
    punch.Sensorid = *terminal;
    punch.Checktype = *status;
    punch.WorkType = *workCode;
    punch.AttFlag = *flags;
    return punch;
}

} // namespace

ImportFields CutImportLine(const QString &line)
{
    ImportFields f;
    QString rest = line;
    // A line of just "12" leaves id and time empty, because neither cut finds a tab; its text
    // becomes the status, so punchOf refuses the line.
    f.userId = cutAtTab(rest);
    f.checkTime = cutAtTab(rest);
    f.terminal = cutAtTab(rest);
    if (f.terminal.isEmpty())
        f.terminal = QStringLiteral("0");
    // With one field after the terminal, work code and flags default to 0: "12\tT\t\t3" gives
    // terminal "0" and status "3".
    if (!rest.contains(QLatin1Char('\t'))) {
        f.status = rest;
        f.workCode = QStringLiteral("0");
        f.flags = QStringLiteral("0");
        return f;
    }
    f.status = cutAtTab(rest);
    f.workCode = cutAtTab(rest);
    f.flags = rest;
    return f;
}

ImportTexts currentImportTexts()
{
    return {core::resourceText("Information10", "该记录中员工编号不存在："),
            core::resourceText("Information11", "重复记录："),
            core::resourceText("ImportInvalidLine", "无效记录：")};
}

ImportOutcome ImportRecordFile(QSqlDatabase db, const QString &path, const ImportTexts &texts,
                               const ImportCallbacks &callbacks)
{
    ImportOutcome outcome;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.error = file.errorString();
        return outcome;
    }
    // The whole file is read and decoded at once, before any line is checked.
    const QString text = platform::decodeText(file.readAll(), platform::systemEncoding());
    const auto memo = [&](const QString &prefix, const QString &line) {
        if (callbacks.memo)
            callbacks.memo(prefix + line);
    };

    QSqlQuery person(db);
    person.prepare(QStringLiteral("SELECT Userid FROM Userinfo WHERE Userid = ?"));
    terminals::PunchWriter writer(db);
    std::vector<terminals::PunchRecord> batch;
    QStringList batchLines;
    // batch and batchLines stay parallel, so a punch the writer reports as not inserted is noted
    // as a duplicate with its own line.
    const auto flush = [&]() -> bool {
        if (batch.empty())
            return true;
        const terminals::PunchBatchResult result = writer.store(batch);
        if (!result.ok) {
            outcome.error = result.error;
            return false;
        }
        outcome.ImportedCount += result.stored;
        for (size_t i = 0; i < batch.size(); ++i)
            if (!result.inserted[i])
                memo(texts.duplicate, batchLines.at(int(i)));
        batch.clear();
        batchLines.clear();
        return true;
    };

    // Lines are split on LF and lose a trailing CR; blank lines are neither counted nor reported.
    for (QString line : text.split(QLatin1Char('\n'))) {
        // A stop breaks the loop, but the queued batch is still flushed below.
        if (callbacks.stopRequested && callbacks.stopRequested()) {
            outcome.stopped = true;
            break;
        }
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        ++outcome.ImportTotal;
        const ImportFields fields = CutImportLine(line);
        const auto punch = punchOf(fields);
        if (!punch) {
            memo(texts.invalid, line);
        } else {
            person.addBindValue(punch->Userid);
            // A failed lookup counts as an unknown person; finish releases the result so the
            // prepared query can run again for the next line.
            const bool known = person.exec() && person.next();
            person.finish();
            if (!known) {
                memo(texts.unknownPerson, line);
            } else {
                batch.push_back(*punch);
                batchLines << line;
            }
        }
        // Flushing once a line is queued keeps each batch at kBatchSize punches; a refused batch
        // returns at once with its error, and later lines stay unread.
        if (batch.size() >= kBatchSize && !flush())
            return outcome;
        if (callbacks.progress)
            callbacks.progress(outcome.ImportTotal);
    }
    // A failure of this last flush is not returned on its own but is left in outcome.error.
    flush();
    return outcome;
}

bool RecordExists(QSqlDatabase db, const QString &userId, const QString &checkTime)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM Checkinout WHERE Userid = ? AND Checktime = ?"));
    q.addBindValue(userId);
    q.addBindValue(checkTime);
    // True only when the query runs and yields a row, so a query error reads as no record.
    return q.exec() && q.next();
}

} // namespace attendance
