#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>

namespace attendance {

// "?,?,?": one placeholder per value of an IN list (at least one, so an empty list matches nothing
// when bound with bindIdList).
QString idListMarks(qsizetype count);
// Binds the ids in order; an empty list binds one id no department has.
void bindIdList(QSqlQuery &q, const QList<int> &ids);

} // namespace attendance
