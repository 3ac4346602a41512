#include "attendance/exceptions/SqlLists.h"

#include <QStringList>

namespace attendance {

QString idListMarks(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < std::max<qsizetype>(count, 1); ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

void bindIdList(QSqlQuery &q, const QList<int> &ids)
{
    if (ids.isEmpty())
        q.addBindValue(-2); // no department: -1 stands for the people who have left
    for (int id : ids)
        q.addBindValue(id);
}

} // namespace attendance
