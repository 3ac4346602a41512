/*
 * Reads the sixteen status texts in one query into a list pre-filled with empty strings, so
 * missing rows stay empty, and so does every row when the query fails.
 */
#include "terminals/params/StatusTexts.h"

#include "terminals/params/StatusList.h"

#include <QSqlQuery>

namespace terminals {

QStringList ReadStatusTexts(QSqlDatabase db)
{
    QStringList texts;
    for (int i = 0; i < kStatusCount; ++i)
        texts << QString();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("Select Statusid, StatusText from Status where Statusid >= 0 and Statusid < :count"));
    q.bindValue(QStringLiteral(":count"), kStatusCount);
    if (!q.exec())
        return texts;
    while (q.next())
        texts[q.value(0).toInt()] = q.value(1).toString();
    return texts;
}

} // namespace terminals
