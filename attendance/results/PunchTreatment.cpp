/*
 * Applies operators' treatment plans to punches in the record analysis. setDisposePlan writes a
 * chosen plan as text into the memory rows found by their Lsh. executeDisposePlans reads each
 * row's plan back through planCode and finds the stored Checkinout punch. It then logs that punch
 * in CheckLog and deletes it or changes its status, in one transaction, before updating or
 * removing the memory row. Plans are matched by text, so both steps need the same TreatmentTexts.
 * Database failures are thrown as QSqlError inside and reported through the outcome.
 */
#include "attendance/results/PunchTreatment.h"

#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "terminals/params/StatusList.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace attendance {

namespace {

// The Checktime text format is used both to parse a row's time and to write the one-second search
// bounds as texts.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// This is a linear search by Lsh: the first match wins, and an absent Lsh gives nullopt.
std::optional<int> rowOfLsh(const TMemRecord &table, qint64 lsh)
{
    for (int row = 0; row < table.rowCount(); ++row)
        if (table.row(row).Lsh == lsh)
            return row;
    return std::nullopt;
}

struct StoredPunch {
    qint64 logid = 0;
    int checktype = 0;
};

std::optional<StoredPunch> firstPunch(QSqlQuery &q)
{
    // A failed query throws its error, so a database failure is never taken for "no match".
    if (!q.exec())
        throw q.lastError();
    if (!q.next())
        return std::nullopt;
    // Only the first result row is read. Every query here selects Logid then Checktype, so these
    // are columns 0 and 1.
    return StoredPunch{q.value(0).toLongLong(), q.value(1).toInt()};
}

// The stored punch of a memory row: by its log id (only when that row is the same person's), else
// at its exact second, else one second before or after it.
std::optional<StoredPunch> findPunch(QSqlDatabase db, const TMemRecordRow &r)
{
    QSqlQuery q(db);
    bool idOk = false;
    const qint64 logid = r.ULogid.toLongLong(&idOk);
    // A ULogid that is not a number skips the id lookup and goes straight to the match by time.
    if (idOk) {
        q.prepare(QStringLiteral("SELECT Logid, Checktype FROM Checkinout WHERE Logid = ? AND Userid = ?"));
        q.addBindValue(logid);
        // Userid is bound too, so a log id that belongs to another person is not taken.
        q.addBindValue(r.Userid);
        if (auto found = firstPunch(q))
            return found;
    }
    q.prepare(QStringLiteral("SELECT Logid, Checktype FROM Checkinout WHERE Userid = ? AND Checktime = ?"));
    q.addBindValue(r.Userid);
    q.addBindValue(r.Checktime);
    if (auto found = firstPunch(q))
        return found;
    // If the row's time does not parse in kTimeFormat (for example, a time without seconds), the
    // search ends after the exact match.
    const QDateTime t = QDateTime::fromString(r.Checktime, kTimeFormat);
    if (!t.isValid())
        return std::nullopt;
    // BETWEEN includes both bounds, so a row at 08:00:10 can match a stored 08:00:09. The earliest
    // punch in that window is taken.
    q.prepare(QStringLiteral("SELECT Logid, Checktype FROM Checkinout WHERE Userid = ? AND Checktime BETWEEN ? AND ? "
                             "ORDER BY Checktime"));
    q.addBindValue(r.Userid);
    q.addBindValue(t.addSecs(-1).toString(kTimeFormat));
    q.addBindValue(t.addSecs(1).toString(kTimeFormat));
    return firstPunch(q);
}

void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw q.lastError();
}

// The log row and the change of one punch, in one transaction.
void treatPunch(QSqlDatabase db, const TMemRecordRow &r, const StoredPunch &punch, int code,
                const TreatmentTexts &texts)
{
    // The log insert and the punch change commit together, or neither does.
    if (!db.transaction())
        throw db.lastError();
    try {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO CheckLog (Userid, Checktime, Checktype, Sensorid, worktype, attflag, Whys, "
                                 "OPname, OPFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // The stored Checktype goes into the log, so CheckLog keeps the status from before the
        // change. OPFlag is 3 for a deletion and 2 for a status change.
        for (const QVariant &v : {QVariant(r.Userid), QVariant(r.Checktime), QVariant(punch.checktype),
                                  QVariant(r.Sensorid), QVariant(r.UWorktype), QVariant(r.UAttFlag), QVariant(texts.whys),
                                  QVariant(texts.operatorName.toUpper()), QVariant(code == kPlanDelete ? 3 : 2)})
            q.addBindValue(v);
        exec(q);
        if (code == kPlanDelete) {
            q.prepare(QStringLiteral("DELETE FROM Checkinout WHERE Logid = ?"));
            q.addBindValue(punch.logid);
        } else {
            // A status change also marks the punch as checked.
            q.prepare(QStringLiteral("UPDATE Checkinout SET Checktype = ?, Checked = 1 WHERE Logid = ?"));
            q.addBindValue(code);
            q.addBindValue(punch.logid);
        }
        exec(q);
        if (!db.commit())
            throw db.lastError();
    } catch (...) {
        // The rollback runs before the error is rethrown, so no log row is left without its
        // change.
        db.rollback();
        throw;
    }
}

} // namespace

TreatmentTexts TreatmentTexts::current()
{
    TreatmentTexts t;
    // Sixteen status names are copied; codes 0 to 15 index them in setDisposePlan, planCode and
    // executeDisposePlans.
    for (int k = 0; k < 16; ++k)
        t.statusNames[std::size_t(k)] = terminals::StatusList[std::size_t(k)].StatusText;
    // A non-empty global deletion text takes precedence over the language file.
    t.deletion = core::DisposeRecordText.isEmpty()
                     ? core::GetLangText(QStringLiteral("Resource"), QStringLiteral("DisposeRecord"), QStringLiteral("删除"))
                     : core::DisposeRecordText;
    t.normal = core::GetLangText(QStringLiteral("Resource"), QStringLiteral("RecordErrorType1"), QStringLiteral("正常记录"));
    t.manual = core::GetLangText(QStringLiteral("Resource"), QStringLiteral("RecordErrorType5"), QStringLiteral("手工处理"));
    t.whys = core::GetLangText(QStringLiteral("Resource"), QStringLiteral("RecordEditWhys3"), QStringLiteral("考勤数据审核"));
    t.operatorName = core::LoginUser.OPName;
    return t;
}

void setDisposePlan(TMemRecord &table, const std::vector<qint64> &lshs, int code, const TreatmentTexts &texts)
{
    for (const qint64 lsh : lshs) {
        const auto row = rowOfLsh(table, lsh);
        // An Lsh not found in the table is skipped without notice.
        if (!row)
            continue;
        table.edit(*row, [&](TMemRecordRow &r) {
            // A code that matches none of these branches leaves the row unchanged.
            if (code >= 0 && code < 16) {
                r.Disposeplan = texts.statusNames[std::size_t(code)];
                r.Errorshow = texts.manual;
            } else if (code == kPlanDelete) {
                r.Disposeplan = texts.deletion;
                r.Errorshow = texts.manual;
            } else if (code == kPlanNone) {
                r.Disposeplan.clear();
                r.Errorshow = texts.normal;
            }
        });
    }
}

std::optional<int> planCode(const QString &plan, const TreatmentTexts &texts)
{
    // An empty plan yields no code before any text is compared.
    if (plan.isEmpty())
        return std::nullopt;
    // The deletion text is tested first, so a status name equal to it is read as a deletion. Among
    // repeated status names, the lowest code wins.
    if (plan == texts.deletion)
        return kPlanDelete;
    for (int k = 0; k < 16; ++k)
        if (texts.statusNames[std::size_t(k)] == plan)
            return k;
    return std::nullopt;
}

TreatmentOutcome executeDisposePlans(QSqlDatabase db, TMemRecord &table, const std::vector<qint64> &lshs,
                                     const TreatmentTexts &texts)
{
    TreatmentOutcome outcome;
    for (const qint64 lsh : lshs) {
        const auto row = rowOfLsh(table, lsh);
        if (!row)
            continue;
        // The row is copied, so the values used for the database do not depend on later edits to
        // the table.
        const TMemRecordRow r = table.row(*row);
        const auto code = planCode(r.Disposeplan, texts);
        // A row without a recognised plan is skipped and counted nowhere.
        if (!code)
            continue;
        try {
            const auto punch = findPunch(db, r);
            // A row with no stored punch is counted as not found and keeps its plan.
            if (!punch) {
                ++outcome.notFound;
                continue;
            }
            treatPunch(db, r, *punch, *code, texts);
        } catch (const QSqlError &e) {
            outcome.error = e.text();
            return outcome;
        }
        ++outcome.done;
        // The memory row follows the stored punch only once that is committed.
        const auto now = rowOfLsh(table, lsh);
        // If the row is gone, the committed change stands and only the memory update is skipped.
        if (!now)
            continue;
        if (*code == kPlanDelete) {
            // Removing the row shifts the rows after it. The next iteration still finds its row,
            // because it looks up by Lsh, not by index.
            table.removeAt(*now);
        } else {
            table.edit(*now, [&](TMemRecordRow &m) {
                m.Utypename = texts.statusNames[std::size_t(*code)];
                m.Disposeplan.clear();
                m.Errorshow = texts.normal;
            });
        }
    }
    return outcome;
}

} // namespace attendance
