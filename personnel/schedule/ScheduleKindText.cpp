/*
 * Picks the staff list's Schedule text from the person's class flag. The two fixed kinds come from
 * the language texts, and any other flag looks up the person's shift assignments.
 */
#include "personnel/schedule/ScheduleKindText.h"

#include "core/language/LanguageTexts.h"
#include "personnel/schedule/StaffSchedules.h"

namespace personnel {

QString ScheduleKindText(QSqlDatabase db, int classFlag, const QString &userid, const QDate &day)
{
    if (classFlag == classFlag::Auto)
        return core::GetLangText("Resource", "ScheduleType3", "智能排班");
    if (classFlag == classFlag::None)
        return core::GetLangText("Resource", "ScheduleType1", "不排班");
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    QString latest; // the rows come in order of their beginning
    // Dates compare as the first ten characters of their text. Each covering row overwrites
    // latest, so among overlapping rows the last in BeginDate-then-Schid order wins.
    for (const UserShiftRow &row : ReadUserShifts(db, userid))
        if (row.BeginDate.left(10) <= date && row.EndDate.left(10) >= date)
            latest = row.Schname;
    return latest;
}

} // namespace personnel
