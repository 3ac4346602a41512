/*
 * Each getter memoizes one kind of text in its own hash: on a miss the maker runs and its result
 * is inserted. minuteClock is built from the cached minute text, and minuteSpan from two cached
 * minuteClocks, so one look-up can fill the caches below it.
 */
#include "attendance/engine/SharedTimeTexts.h"

namespace attendance {

namespace {

template <class Key, class Make>
QString cached(QHash<Key, QString> &texts, const Key &key, Make make)
{
    auto it = texts.find(key);
    if (it == texts.end())
        it = texts.insert(key, make());
    return *it;
}

} // namespace

QString SharedTimeTexts::day(DayNumber d)
{
    return cached(m_days, d, [d] { return dayText(d); });
}

QString SharedTimeTexts::minute(Seconds t)
{
    return cached(m_minutes, t, [t] { return minuteText(t); });
}

QString SharedTimeTexts::clock(Seconds duration)
{
    return cached(m_clocks, duration, [duration] { return clockText(duration); });
}

QString SharedTimeTexts::minuteClock(Seconds t)
{
    // A cached "yyyy-MM-dd HH:mm" text keeps only its hours and minutes.
    return cached(m_minuteClocks, t, [this, t] { return minute(t).mid(11, 5); });
}

QString SharedTimeTexts::minuteSpan(Seconds from, Seconds to)
{
    return cached(m_spans, std::pair(from, to),
                  [this, from, to] { return minuteClock(from) + QLatin1Char('-') + minuteClock(to); });
}

} // namespace attendance
