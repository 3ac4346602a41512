/*
 * Saves the evaluated results in three passes, in this order: punches to Z_MemRecord, shifts to
 * Z_MemUClass, intervals to Z_MemAbnor. Each pass is its own transaction of upserts keyed on uid
 * plus the row's time or name, so saving a row again replaces the stored one. A stop commits the
 * rows written so far and skips the later passes. A failure rolls back only the current pass, so
 * earlier passes stay saved. ResultSaveJob runs this on the job's connection and reports the
 * outcome through progress lines and its callback.
 */
#include "attendance/results/ResultSave.h"

#include "core/jobs/JobContext.h"
#include "core/language/LangTextTable.h"

#include <QSqlError>
#include <QSqlQuery>

namespace attendance {

namespace {

int flag(bool b)
{
    return b ? 1 : 0;
}

// INSERT ... ON CONFLICT (key) DO UPDATE: the same text on SQLite and PostgreSQL.
QString upsert(const QString &table, const QStringList &columns, const QStringList &key)
{
    // Example: columns {uid, Checktime, Ucode} with key {uid, Checktime} build "INSERT INTO T
    // (uid, Checktime, Ucode) VALUES (?, ?, ?) ON CONFLICT (uid, Checktime) DO UPDATE SET Ucode =
    // excluded.Ucode".
    QStringList marks, updates;
    for (const QString &c : columns) {
        marks << QStringLiteral("?");
        if (!key.contains(c))
            updates << c + QStringLiteral(" = excluded.") + c;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO UPDATE SET %5")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), key.join(QStringLiteral(", ")),
             updates.join(QStringLiteral(", ")));
}

// This order must match recordValues exactly, because values are bound by position. ON CONFLICT
// also needs a unique index or constraint on the key columns.
const QStringList kRecordColumns{"uid",       "Ucode",     "Checktime",   "Udept",   "Uname",    "Utype",
                                 "Utypename", "Sensorid",  "Timename",    "Disposeplan", "Errorshow", "Checked",
                                 "UAttFlag",  "UAttFlagName", "UWorktype", "ULogid"};
// UWorkname comes before AWorktime here and in shiftValues. Reload selects the columns by name, so
// its different order does not matter.
const QStringList kShiftColumns{
    "uid",      "Ucode",     "Udate",     "Udept",      "Uname",      "TimeName",  "OnTime",    "OffTime",
    "SOntime",  "EOntime",   "SOfftime",  "EOfftime",   "LateTime",   "EarlyTime", "OnFlag",    "OffFlag",
    "Workday",  "WorkLong",  "AOntime",   "AOfftime",   "TLate",      "TEarly",    "TAdd",      "IsNoIn",
    "IsNoOut",  "IsNowork",  "IsFreeTime", "IsOverTime", "Memo",      "MemoTime",  "AbnorFlag", "AOntime2",
    "AOfftime2", "UWorktime", "UWorkname", "AWorktime",  "Checked"};
const QStringList kIntervalColumns{"uid",      "Ucode",   "Udept",    "Uname",  "Begintime", "Endtime",
                                   "Abnorshow", "Timelong", "Workday", "Worklong", "Remark"};

QVariantList recordValues(const TMemRecordRow &r)
{
    // The uid column receives the text chosen by savedUid, not the numeric Uid.
    return {savedUid(r.Userid, r.UidS, r.Uid), r.Ucode, r.Checktime, r.Udept, r.Uname, r.Utype, r.Utypename,
            r.Sensorid, r.Timename, r.Disposeplan, r.Errorshow, flag(r.Checked), r.UAttFlag, r.UAttFlagName,
            r.UWorktype, r.ULogid};
}

QVariantList shiftValues(const TMemUClassRow &r)
{
    return {savedUid(r.Userid, r.UidS, r.Uid), r.Ucode, r.UDate, r.Udept, r.Uname, r.TimeName, r.OnTime, r.OffTime,
            r.SOntime, r.EOntime, r.SOfftime, r.EOfftime, r.LateTime, r.EarlyTime, flag(r.OnFlag), flag(r.OffFlag),
            r.Workday, r.WorkLong, r.AOntime, r.AOfftime, r.TLate, r.TEarly, r.TAdd, flag(r.IsNoIn), flag(r.IsNoOut),
            flag(r.IsNowork), flag(r.IsFreeTime), flag(r.IsOverTime), r.Memo, r.MemoTime, r.AbnorFlag, r.AOntime2,
            r.AOfftime2, r.UWorktime, r.UWorkname, r.AWorktime, flag(r.Checked)};
}

QVariantList intervalValues(const TMemAbnorRow &r)
{
    return {savedUid(r.Userid, r.UidS, r.Uid), r.Ucode, r.Udept, r.Uname, r.Begintime, r.Endtime, r.Abnorshow,
            r.Timelong, r.Workday, r.Worklong, r.Remark};
}

struct PassEnd {
    bool stopped = false;
    QString error;
};

template <class Row>
PassEnd savePass(QSqlDatabase db, const QString &label, const std::vector<Row> &rows, const QString &sql,
                 QVariantList (*values)(const Row &), core::JobProgress &progress, int &written)
{
    // The label and 0% are shown even for an empty pass. An empty pass then returns without
    // opening a transaction.
    progress.progressText(label);
    progress.progressPercent(0);
    if (rows.empty())
        return {};
    if (!db.transaction())
        return {false, db.lastError().text()};
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        const QString error = q.lastError().text();
        db.rollback();
        return {false, error};
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A stop is checked before each row, so a stop reported after the last row's exec still
        // lets that pass commit normally.
        if (progress.stopRequested()) {
            // The rows written so far stay, as each would have on its own.
            if (!db.commit())
                return {true, db.lastError().text()};
            return {true, {}};
        }
        for (const QVariant &v : values(rows[i]))
            q.addBindValue(v);
        if (!q.exec()) {
            const QString error = q.lastError().text();
            db.rollback();
            return {false, error};
        }
        ++written;
        // Integer division: with 200 rows the percent reads 0 after the first row and 1 after the
        // second.
        progress.progressPercent(int((i + 1) * 100 / rows.size()));
    }
    // A failed commit is reported as an error and is followed by a rollback attempt.
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        return {false, error};
    }
    return {};
}

} // namespace

// Where each text lives in the language file, and its built-in text.
constexpr core::LangTextEntry<SaveTexts> kSaveTexts[] = {
    {&SaveTexts::passRecords, "Resource", "SaveResultProcess1", "正在保存记录表，请稍等……"},
    {&SaveTexts::passShifts, "Resource", "SaveResultProcess2", "正在保存班次表，请稍等……"},
    {&SaveTexts::passIntervals, "Resource", "SaveResultProcess3", "正在保存异常表，请稍等……"},
    {&SaveTexts::done, "Resource", "SaveResultProcess4", "保存考勤统计结果完成！"},
    {&SaveTexts::stopped, "Resource", "CommProcess3", "保存考勤统计结果被终止！"},
    {&SaveTexts::opLog, "Resource", "WriteOPLog8", "保存考勤统计结果"},
};

SaveTexts SaveTexts::load()
{
    return core::loadLangTexts(kSaveTexts);
}

QString savedUid(const QString &userid, const QString &uidS, double uid)
{
    if (!userid.isEmpty())
        return userid;
    if (!uidS.isEmpty())
        return uidS;
    return QString::number(uid, 'f', 0);
}

SaveReport saveResults(QSqlDatabase db, const SavedResults &results, const SaveTexts &texts, core::JobProgress &progress)
{
    SaveReport report;
    PassEnd end = savePass(
        db, texts.passRecords, results.records,
        upsert(QStringLiteral("Z_MemRecord"), kRecordColumns, {QStringLiteral("uid"), QStringLiteral("Checktime")}),
        &recordValues, progress, report.written);
    // The later passes run only when the earlier pass neither stopped nor failed.
    if (!end.stopped && end.error.isEmpty())
        end = savePass(db, texts.passShifts, results.shifts,
                       upsert(QStringLiteral("Z_MemUClass"), kShiftColumns,
                              {QStringLiteral("uid"), QStringLiteral("Udate"), QStringLiteral("TimeName")}),
                       &shiftValues, progress, report.written);
    if (!end.stopped && end.error.isEmpty())
        end = savePass(db, texts.passIntervals, results.intervals,
                       upsert(QStringLiteral("Z_MemAbnor"), kIntervalColumns,
                              {QStringLiteral("uid"), QStringLiteral("Begintime")}),
                       &intervalValues, progress, report.written);
    // An error outranks a stop: a stop whose commit failed is reported as Failed with that
    // commit's error.
    if (!end.error.isEmpty()) {
        report.outcome = SaveOutcome::Failed;
        report.error = end.error;
    } else {
        report.outcome = end.stopped ? SaveOutcome::Stopped : SaveOutcome::Completed;
    }
    return report;
}

QString saveLogLine(const QString &text, const QDate &from, const QDate &to)
{
    const QString day = QStringLiteral("yyyy-MM-dd");
    // The end shown is the day after To, so the text reads "<text> [From - To+1]".
    return text + QStringLiteral(" [") + from.toString(day) + QStringLiteral(" - ") + to.addDays(1).toString(day)
           + QStringLiteral("]");
}

ResultSaveJob::ResultSaveJob(SavedResults results, SaveTexts texts, Done done)
    : m_results(std::move(results)), m_texts(std::move(texts)), m_done(std::move(done))
{
}

void ResultSaveJob::run(core::JobContext &context)
{
    QSqlDatabase db = context.database();
    if (!db.isValid()) {
        // Only the error is set and no pass runs; the outcome stays at the SaveReport default.
        m_report.error = context.databaseError();
        return;
    }
    m_report = saveResults(db, m_results, m_texts, context);
    switch (m_report.outcome) {
    case SaveOutcome::Completed:
        context.progressText(m_texts.done);
        context.progressLine(m_texts.done);
        break;
    case SaveOutcome::Stopped:
        context.progressText(m_texts.stopped);
        context.progressLine(m_texts.stopped);
        break;
    case SaveOutcome::Failed:
        // A failure writes only the database error as a progress line, with no status text.
        context.progressLine(m_report.error);
        break;
    }
    // Progress is set to 100% on every outcome, including failure and stop.
    context.progressPercent(100);
}

void ResultSaveJob::finished(const core::JobEnd &end)
{
    // A job-level error is used only when saveResults left no error of its own.
    if (!end.error.isEmpty() && m_report.error.isEmpty()) {
        m_report.outcome = SaveOutcome::Failed;
        m_report.error = end.error;
    }
    if (m_done)
        m_done(m_report);
}

} // namespace attendance
