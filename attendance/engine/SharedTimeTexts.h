#pragma once

#include "attendance/engine/CivilTime.h"

#include <QHash>
#include <utility>

namespace attendance {

// The time texts of a run's result rows, each made once and shared by every row that shows it:
// the rows of one day repeat its date, nominal times and windows, and durations repeat too. A
// month of a thousand people would otherwise hold hundreds of thousands of equal small strings.
// Texts unique to a row (punch times) are not worth keeping here. Texts are given by value (a
// shared copy): a later look-up may move the stored ones.
class SharedTimeTexts {
public:
    QString day(DayNumber d);        // dayText
    QString minute(Seconds t);       // minuteText
    QString clock(Seconds duration); // clockText
    QString clockDuration(const ClockDuration &d) { return d ? clock(*d) : QString(); }
    // "HH:mm" of a minute text at 11 ("yyyy-MM-dd HH:mm"), and "HH:mm-HH:mm" of two.
    QString minuteClock(Seconds t);
    QString minuteSpan(Seconds from, Seconds to);

private:
    QHash<DayNumber, QString> m_days;
    QHash<Seconds, QString> m_minutes, m_clocks, m_minuteClocks;
    QHash<std::pair<Seconds, Seconds>, QString> m_spans;
};

} // namespace attendance
