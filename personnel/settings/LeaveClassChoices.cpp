/*
 * Builds the leave pickers' parallel text and id lists from LeaveClass, and the forgotten-punch
 * page's list of statuses from a status table.
 */
#include "personnel/settings/LeaveClassChoices.h"

#include "core/language/LanguageTexts.h"

#include <QSqlQuery>

namespace personnel {

LeaveClassChoices ReadLeaveClassChoices(QSqlDatabase db)
{
    LeaveClassChoices choices;
    choices.texts << QString() << core::GetLangText("Resource", "Beaway", "公出");
    choices.ids << -1 << 0;
    QSqlQuery q(db);
    // If the query fails, only the two fixed items remain, and no error is reported.
    if (q.exec(QStringLiteral("SELECT Classid, Classname FROM LeaveClass ORDER BY Classid")))
        while (q.next()) {
            choices.ids << q.value(0).toInt();
            choices.texts << q.value(1).toString();
        }
    return choices;
}

QStringList NamedStatusTexts(const std::array<terminals::TStatusEntry, terminals::kStatusCount> &statuses)
{
    QStringList texts;
    for (int i = 0; i < terminals::kStatusCount; ++i) {
        const QString &text = statuses[std::size_t(i)].StatusText;
        // The first status whose text is still its own index ends the list, and any named statuses
        // after it are not offered. If status 3's text is "3", only statuses 0 to 2 are listed.
        if (text == QString::number(i))
            break;
        texts << text;
    }
    return texts;
}

} // namespace personnel
