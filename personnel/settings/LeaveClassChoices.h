#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

#include "terminals/params/StatusList.h"

namespace personnel {

// The leave choices of the leave pickers: item 0 empty (id -1), item 1 the business trip
// ([Resource] Beaway, class id 0), then every leave class in Classid order. The ids run beside
// the texts: class ids may have gaps, so an item's position never gives its class.
struct LeaveClassChoices {
    QStringList texts;
    QList<int> ids;
};
LeaveClassChoices ReadLeaveClassChoices(QSqlDatabase db);

// The status texts the forgotten-punch page offers: statuses 0, 1, 2 ... up to, not including,
// the first one still named by its own number.
QStringList NamedStatusTexts(const std::array<terminals::TStatusEntry, terminals::kStatusCount> &statuses);

} // namespace personnel
