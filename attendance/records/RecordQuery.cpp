/*
 * Turns a RecordQueryRequest into a RecordQuery: a where text over V_Record with its values in
 * placeholder order, plus its select, count and ordered forms. It also supplies recordOrderBy, the
 * grid order shared by the page reader. recordVerifyModeText turns AttFlag text into verification
 * names from the language texts.
 */
#include "attendance/records/RecordQuery.h"

#include "core/language/LanguageTexts.h"

#include <QRegularExpression>

using core::GetLangText;

namespace attendance {

namespace {

// orderedWhere finds the time terms by this exact text, so buildRecordQuery must write them
// through these constants.
const QString kFromTerm = QStringLiteral("Checktime >= ?");
const QString kToTerm = QStringLiteral("Checktime <= ?");

// "?,?,?" for a list; "?" bound to 0 when it is empty, which matches no department.
QString placeholders(const QList<int> &ids, QVariantList &values)
{
    // An empty list still yields valid SQL: IN (?) bound to 0.
    if (ids.isEmpty()) {
        values << 0;
        return QStringLiteral("?");
    }
    QStringList marks;
    for (int id : ids) {
        marks << QStringLiteral("?");
        values << id;
    }
    return marks.join(QLatin1Char(','));
}

QString flagName(int n, const QString &fallback)
{
    return GetLangText(QStringLiteral("Resource"), QStringLiteral("AttFlag%1").arg(n), fallback);
}

} // namespace

QString recordOrderBy(const core::Dialect &dialect)
{
    // The numeric id comes first, so ids such as 7 and 07 sort together; Logid comes last and
    // breaks ties between rows with the same id and time.
    return dialect.numeric(QStringLiteral("Userid")) + QStringLiteral(", Checktime, Logid");
}

QString RecordQuery::selectSql(const core::Dialect &dialect) const
{
    return QStringLiteral("SELECT * FROM V_Record WHERE ") + where + QStringLiteral(" ORDER BY ") + recordOrderBy(dialect);
}

QString RecordQuery::countSql() const
{
    return QStringLiteral("SELECT COUNT(*) FROM V_Record WHERE ") + where;
}

QString RecordQuery::orderedWhere(const core::Dialect &dialect) const
{
    // Other dialects get the where unchanged; on SQLite each time term gains a leading +, so
    // Checktime >= ? becomes +Checktime >= ?.
    if (!dialect.isSqlite())
        return where;
    // A unary plus keeps SQLite from using an index for the term; the values compare the same.
    return QString(where)
        .replace(kFromTerm, QLatin1Char('+') + kFromTerm)
        .replace(kToTerm, QLatin1Char('+') + kToTerm);
}

std::optional<RecordQuery> buildRecordQuery(const RecordQueryRequest &request)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString terminal = request.terminalNumber.trimmed();
    // At most nine digits, so toInt below cannot overflow an int; any other text fails the whole
    // request.
    if (!terminal.isEmpty() && !digits.match(terminal).hasMatch())
        return std::nullopt;

    RecordQuery query;
    QStringList terms;
    // The invalid kind ignores person and departments and selects only AttFlag 128. A person id
    // overrides the departments. Kinds up to RecordKindAll add the AttFlag 128 rows to the
    // departments' rows.
    if (request.recordKind == RecordKindInvalid) {
        terms << QStringLiteral("AttFlag = 128");
    } else if (!request.personId.isEmpty()) {
        terms << QStringLiteral("Userid = ?");
        query.values << request.personId;
    } else if (request.recordKind <= RecordKindAll) {
        terms << QStringLiteral("(AttFlag = 128 OR Deptid IN (") + placeholders(request.deptIds, query.values)
                     + QStringLiteral("))");
    } else {
        terms << QStringLiteral("Deptid IN (") + placeholders(request.deptIds, query.values) + QLatin1Char(')');
    }

    // The day after To at midnight is the inclusive upper bound.
    terms << kFromTerm << kToTerm;
    // Values follow the terms in order: the selection's values, then the two times, then
    // deviceflag, then the terminal. A single-day request spans that day's midnight to the next
    // midnight, both included.
    query.values << core::DbDateTime::startOfDay(request.from).toDb()
                 << core::DbDateTime::startOfDay(request.to.addDays(1)).toDb();

    switch (request.recordKind) {
    case RecordKindAttendance:
        terms << QStringLiteral("AttFlag <> 128 AND (deviceflag IS NULL OR deviceflag = 0)");
        break;
    case RecordKindAccess:
    case RecordKindBoth:
        terms << QStringLiteral("AttFlag <> 128 AND deviceflag = ?");
        // deviceflag is compared with the kind's value less one.
        query.values << request.recordKind - 1;
        break;
    default:
        break;
    }
    if (!terminal.isEmpty()) {
        terms << QStringLiteral("Sensorid = ?");
        query.values << terminal.toInt();
    }
    query.where = terms.join(QStringLiteral(" AND "));
    return query;
}

QString recordVerifyModeText(const QString &attFlagText)
{
    const auto finger1 = [] { return flagName(1, QStringLiteral("指纹1")); };
    const auto finger2 = [] { return flagName(2, QStringLiteral("指纹2")); };
    const auto password = [] { return flagName(3, QStringLiteral("密码")); };
    const auto card = [] { return flagName(4, QStringLiteral("卡")); };
    const auto face = [] { return flagName(5, QStringLiteral("人脸")); };
    const auto plus = [](const QString &a, const QString &b) { return a + QLatin1Char('+') + b; };

    QString text;
    const QString &v = attFlagText;
    // Only exact text matches; an unlisted value leaves the text empty unless the check below sets
    // it.
    if (v == QLatin1String("1")) text = finger1();
    else if (v == QLatin1String("2")) text = finger2();
    else if (v == QLatin1String("4")) text = password();
    else if (v == QLatin1String("8")) text = card();
    else if (v == QLatin1String("5")) text = plus(password(), finger1());
    else if (v == QLatin1String("6")) text = plus(password(), finger2());
    else if (v == QLatin1String("9")) text = plus(card(), finger1());
    else if (v == QLatin1String("10")) text = plus(card(), finger2());
    else if (v == QLatin1String("12")) text = plus(card(), password());
    else if (v == QLatin1String("16")) text = face();
    else if (v == QLatin1String("20")) text = plus(password(), face());
    else if (v == QLatin1String("24")) text = plus(card(), face());
    else if (v == QLatin1String("32")) text = flagName(6, QStringLiteral("虹膜"));
    else if (v == QLatin1String("128")) text = flagName(9, QStringLiteral("无效记录"));

    bool ok = false;
    int flag = v.toInt(&ok);
    if (!ok)
        flag = 0;
    // Values above 3 with both low bits set are rebuilt: 19 gives the finger name followed by 1,
    // 23 also has bit 4 and gives password plus that finger, and 27 has bit 8 and gives card plus
    // it. Text that is not a number counts as 0 and keeps the earlier match.
    if (flag > 3 && (flag & 3) == 3) {
        const QString finger = flagName(0, QStringLiteral("指纹")) + QString::number(flag >> 4);
        if (flag & 4)
            text = plus(password(), finger);
        else if (flag & 8)
            text = plus(card(), finger);
        else
            text = finger;
    }
    return text;
}

} // namespace attendance
