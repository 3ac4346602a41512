#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace personnel {

// The entries of a person picker: the "all" entry SelAll, then one entry per person of the
// departments, "id" + four blanks + name, in numeric id order. Only SelAll when the query fails.
QStringList PersonPickerItems(QSqlDatabase db, const QList<int> &deptIds);

// The user id of a picker entry: its text up to the four blanks.
QString personIdOfItem(const QString &item);

} // namespace personnel
