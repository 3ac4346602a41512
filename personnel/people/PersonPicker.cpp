/*
 * Builds the entries of a person picker for some departments and extracts the user id back from an
 * entry.
 */
#include "personnel/people/PersonPicker.h"

#include "core/database/Dialect.h"
#include "core/language/LanguageGlobals.h"

#include <QSqlQuery>

namespace personnel {

namespace {
const QString kGap = QStringLiteral("    ");
}

QStringList PersonPickerItems(QSqlDatabase db, const QList<int> &deptIds)
{
    QStringList items{core::SelAll};
    // With no departments there is no query and only the "all" entry is returned.
    if (deptIds.isEmpty())
        return items;
    QStringList marks;
    // One placeholder per department id, bound in the same order below.
    for (int i = 0; i < deptIds.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Userid, Name FROM Userinfo WHERE Deptid IN (") + marks.join(QLatin1Char(','))
              + QStringLiteral(") ORDER BY ") + core::Dialect::of(db).numeric(QStringLiteral("Userid"))
              + QStringLiteral(", Userid"));
    for (int id : deptIds)
        q.addBindValue(id);
    if (!q.exec())
        return items;
    while (q.next())
        items << q.value(0).toString() + kGap + q.value(1).toString();
    return items;
}

QString personIdOfItem(const QString &item)
{
    // Splits at the first four-blank gap. An entry without the gap, such as the "all" entry, is
    // returned whole.
    const int gap = item.indexOf(kGap);
    return gap < 0 ? item : item.left(gap);
}

} // namespace personnel
