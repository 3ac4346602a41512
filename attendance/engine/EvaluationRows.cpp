/*
 * Writes the MemRecord evaluation rows for a person's punches and the disposition texts on them.
 * The Disposition factories take run texts cut to the 20-character field. AddRecordRow appends a
 * row, and the rules then use recordAt, latestRow and setDisposition to revise earlier rows.
 * isDropped compares a row with the same cut text that dropped() writes.
 */
#include "attendance/engine/EvaluationRows.h"

namespace attendance {

namespace {

// Widths of MemRecord's text fields.
constexpr int kShortText = 20;
constexpr int kLongText = 50;
constexpr int kLogidText = 12;

} // namespace

Disposition Disposition::normal(const RunContext &run)
{
    return {QString(), run.texts.recordNormal.left(kShortText)};
}

Disposition Disposition::converted(const RunContext &run, int status)
{
    // A status inside the statuses table is named by its StatusText; any other status is named by
    // its number.
    const QString name = status >= 0 && status < terminals::kStatusCount ? run.params.statuses[std::size_t(status)].StatusText
                                                                    : QString::number(status);
    return {name.left(kShortText), run.texts.recordWrongStatus.left(kShortText)};
}

Disposition Disposition::dropped(const RunContext &run)
{
    return {run.texts.disposeRecord.left(kShortText), run.texts.recordInvalid.left(kShortText)};
}

Disposition Disposition::asStatus(const RunContext &run, int recorded, int status)
{
    // A punch recorded as status 0 and counted as 0 is normal; recorded as 3 and counted as 1, it
    // is converted to 1.
    return recorded == status ? normal(run) : converted(run, status);
}

QString verifyModeName(int v, const RunTexts &texts)
{
    const auto &af = texts.attFlag;
    auto plus = [](const QString &a, const QString &b) { return a + QLatin1Char('+') + b; };
    QString name;
    // Listed values map to single texts or joined pairs: 5 gives af[3] + "+" + af[1].
    switch (v) {
    case 1: name = af[1]; break;
    case 2: name = af[2]; break;
    case 4: name = af[3]; break;
    case 5: name = plus(af[3], af[1]); break;
    case 6: name = plus(af[3], af[2]); break;
    case 8: name = af[4]; break;
    case 9: name = plus(af[4], af[1]); break;
    case 10: name = plus(af[4], af[2]); break;
    case 12: name = plus(af[4], af[3]); break;
    case 16: name = af[5]; break;
    case 20: name = plus(af[3], af[5]); break;
    case 24: name = plus(af[4], af[5]); break;
    case 32: name = af[6]; break;
    default:
        // The default case needs both low bits set and a value above 3. For 35 (32 + 3) the result
        // is af[0] + "2"; for 39 (32 + 4 + 3) it is af[3] + "+" + af[0] + "2". The value 3 alone
        // gives empty text.
        if (v > 3 && (v & 3) == 3) {
            const QString finger = af[0] + QString::number(v >> 4);
            if (v & 4)
                name = plus(af[3], finger);
            else if (v & 8)
                name = plus(af[4], finger);
            else
                name = finger;
        }
    }
    return name.left(kShortText);
}

QString workCodeName(const RunContext &run, int workType)
{
    if (workType == 0)
        return {};
    for (const WorkCodeRow &w : run.workCodes) {
        bool ok = false;
        // Work-code ids are trimmed and parsed as integers; an id that does not parse never
        // matches, and the first matching code wins.
        if (w.Workid.trimmed().toInt(&ok) == workType && ok)
            return w.Workname;
    }
    return {};
}

std::size_t AddRecordRow(const RunContext &run, PersonContext &person, const PunchRow &punch, int utype,
                         const QString &timename, const Disposition &disposition, bool manual)
{
    EvalRow r;
    // Lsh is the row's 1-based position in MemRecord.
    r.Lsh = qint64(person.MemRecord.size()) + 1;
    r.Uid = person.Uid;
    r.Ucode = person.Ucode.left(kShortText);
    r.Checktime = punch.Checktime;
    r.Udept = punch.DeptName.left(kLongText);
    r.Uname = punch.Name.left(kLongText);
    // Utype holds the status the punch counts as, and gtype (set below) holds the status it was
    // recorded with.
    r.Utype = utype;
    r.Utypename = punch.StatusText.left(kShortText);
    r.Sensorid = punch.Sensorid;
    r.Timename = timename.left(kShortText);
    r.Disposeplan = disposition.Disposeplan;
    r.Errorshow = disposition.Errorshow;
    r.Checked = manual;
    r.UAttFlag = punch.AttFlag;
    r.UAttFlagName = verifyModeName(punch.AttFlag, run.texts);
    r.UWorktype = punch.WorkType;
    // A Logid of 0 or less leaves ULogid empty.
    r.ULogid = punch.Logid > 0 ? QString::number(punch.Logid).left(kLogidText) : QString();
    r.gtype = punch.Checktype;
    // push_back can reallocate MemRecord, so pointers from recordAt or latestRow taken before this
    // call must not be used after it.
    person.MemRecord.push_back(std::move(r));
    return person.MemRecord.size() - 1;
}

void setDisposition(EvalRow &row, const Disposition &disposition)
{
    row.Disposeplan = disposition.Disposeplan;
    row.Errorshow = disposition.Errorshow;
}

bool isDropped(const RunContext &run, const EvalRow &row)
{
    return row.Disposeplan == run.texts.disposeRecord.left(kShortText);
}

EvalRow *recordAt(PersonContext &person, Seconds checktime)
{
    // Rules look for recent punches: search from the latest row back.
    for (auto it = person.MemRecord.rbegin(); it != person.MemRecord.rend(); ++it)
        if (it->Checktime == checktime)
            return &*it;
    return nullptr;
}

} // namespace attendance
