/*
 * Parses the "HH:MM" texts of door time zones, picks what is stored for an edited time, and names
 * the fourteen weekday time columns in terminal order.
 */
#include "terminals/access/AccessTime.h"

namespace terminals {

std::optional<AccessClock> ParseAccessTime(const QString &text)
{
    // Only two digits, a colon and two digits pass, so "9:30" and "09:30:00" are refused; "24:00"
    // passes here but fails the range check below.
    if (text.size() != 5 || text[2] != QLatin1Char(':'))
        return std::nullopt;
    for (int i : {0, 1, 3, 4})
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    const AccessClock clock{text.left(2).toInt(), text.mid(3, 2).toInt()};
    if (clock.hour > 23 || clock.minute > 59)
        return std::nullopt;
    return clock;
}

QString StoredAccessTime(const QString &text)
{
    // E.g. "25:10" and an empty text are both stored as "00:00".
    return ParseAccessTime(text) ? text : QStringLiteral("00:00");
}

const std::array<QString, access::kTimesPerZone> &AccessTimeColumns()
{
    // A function-local static built on the first call. Its order is shared by zone reads, saves
    // and the request bytes sent to terminals.
    static const std::array<QString, access::kTimesPerZone> columns = {
        QStringLiteral("MonBeginTime"), QStringLiteral("MonEndTime"), QStringLiteral("TueBeginTime"),
        QStringLiteral("TueEndTime"),   QStringLiteral("WedBeginTime"), QStringLiteral("WedEndTime"),
        QStringLiteral("ThuBeginTime"), QStringLiteral("ThuEndTime"), QStringLiteral("FriBeginTime"),
        QStringLiteral("FriEndTime"),   QStringLiteral("SatBeginTime"), QStringLiteral("SatEndTime"),
        QStringLiteral("SunBeginTime"), QStringLiteral("SunEndTime")};
    return columns;
}

} // namespace terminals
