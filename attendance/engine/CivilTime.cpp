/*
 * Converts between day numbers counted from 1899-12-30 and civil dates, formats days and clock
 * times as fixed-width text, and parses that text back. Conversion passes through days from
 * 1970-01-01, using integer arithmetic over 400-year cycles, so negative days work too. Formatting
 * fills a preallocated QString digit by digit. Parsing accepts only exact widths and in-range
 * fields and returns nullopt for anything else.
 */
#include "attendance/engine/CivilTime.h"

namespace attendance {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back (exact integer arithmetic).
std::int64_t daysFromEpoch(std::int64_t y, unsigned m, unsigned d)
{
    // The year is counted from March, so January and February belong to the previous year and the
    // leap day falls at its end; for example, 2000-02-29 uses y = 1999.
    y -= m <= 2;
    // This is floor division for negative years; an era is one 400-year cycle of 146097 days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // This is the day of a year that starts on March 1: March 1 gives 0, and February (index 11)
    // gives (153*11+2)/5 = 337, plus d - 1.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era 4 gives 584388 and doe gives 135080, which sum to 719468, so the result
    // is 0.
    return era * 146097 + std::int64_t(doe) - 719468;
}

CivilDate civilFromEpoch(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // The month index counts from March, so January and February move into the next civil year.
    return {int(y + (m <= 2)), int(m), int(d)};
}

// 1899-12-30 is 25569 days before 1970-01-01.
constexpr std::int64_t kZeroToEpoch = 25569;

void put2(QChar *p, int v)
{
    // Only the last two digits are written; putDay and putClock pass values below 100.
    p[0] = QLatin1Char(char('0' + v / 10 % 10));
    p[1] = QLatin1Char(char('0' + v % 10));
}

void putDay(QChar *p, DayNumber day)
{
    const CivilDate c = civilFromDay(day);
    // The year is written as two two-digit halves, so years 0 to 9999 get four digits.
    put2(p, c.year / 100);
    put2(p + 2, c.year % 100);
    p[4] = QLatin1Char('-');
    put2(p + 5, c.month);
    p[7] = QLatin1Char('-');
    put2(p + 8, c.day);
}

void putClock(QChar *p, Seconds s, bool withSeconds)
{
    // Hours are not reduced modulo 24, so callers pass a value within one day.
    put2(p, int(s / 3600));
    p[2] = QLatin1Char(':');
    put2(p + 3, int(s / 60 % 60));
    if (withSeconds) {
        p[5] = QLatin1Char(':');
        put2(p + 6, int(s % 60));
    }
}

bool digits(const QString &t, int from, int count, int &value)
{
    value = 0;
    for (int i = from; i < from + count; ++i) {
        // The caller guarantees that from + count lies within t; both parsers check the length
        // first.
        const QChar c = t.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    return true;
}

} // namespace

DayNumber dayFromCivil(int year, int month, int day)
{
    return DayNumber(daysFromEpoch(year, unsigned(month), unsigned(day)) + kZeroToEpoch);
}

CivilDate civilFromDay(DayNumber day)
{
    return civilFromEpoch(std::int64_t(day) - kZeroToEpoch);
}

DayNumber dayFromDate(const QDate &date)
{
    return dayFromCivil(date.year(), date.month(), date.day());
}

QDate dateFromDay(DayNumber day)
{
    const CivilDate c = civilFromDay(day);
    return QDate(c.year, c.month, c.day);
}

// Adding 6 maps day 0, a Saturday, to 6, so Sunday is 0; the outer + 7 and % 7 keep negative days
// within 0 to 6.
int weekdayOf(DayNumber day)
{
    // Day zero (1899-12-30) was a Saturday.
    return int(((std::int64_t(day) + 6) % 7 + 7) % 7);
}

QString dayText(DayNumber day)
{
    QString s(10, Qt::Uninitialized);
    putDay(s.data(), day);
    return s;
}

QString minuteText(Seconds t)
{
    QString s(16, Qt::Uninitialized);
    putDay(s.data(), dayOf(t));
    s[10] = QLatin1Char(' ');
    putClock(s.data() + 11, secondsOfDay(t), false);
    return s;
}

QString secondText(Seconds t)
{
    QString s(19, Qt::Uninitialized);
    putDay(s.data(), dayOf(t));
    s[10] = QLatin1Char(' ');
    putClock(s.data() + 11, secondsOfDay(t), true);
    return s;
}

QString clockMinuteText(Seconds secondsOfDay)
{
    QString s(5, Qt::Uninitialized);
    // Negative values wrap into the day: -60 becomes 86340 and is shown as 23:59.
    putClock(s.data(), ((secondsOfDay % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay, false);
    return s;
}

QString clockText(Seconds duration)
{
    QString s(8, Qt::Uninitialized);
    // The sign is dropped and whole days are removed: 90000 seconds shows as 01:00:00.
    putClock(s.data(), (duration < 0 ? -duration : duration) % kSecondsPerDay, true);
    return s;
}

std::optional<DayNumber> parseDayText(const QString &text)
{
    const QString t = text.trimmed();
    int y, m, d;
    if (t.size() != 10 || t.at(4) != QLatin1Char('-') || t.at(7) != QLatin1Char('-') || !digits(t, 0, 4, y)
        || !digits(t, 5, 2, m) || !digits(t, 8, 2, d))
        return std::nullopt;
    if (!QDate::isValid(y, m, d))
        return std::nullopt;
    return dayFromCivil(y, m, d);
}

std::optional<Seconds> parseClockText(const QString &text)
{
    const QString t = text.trimmed();
    const int colon = t.indexOf(QLatin1Char(':'));
    // The hour has one or two digits, so the colon must be at index 1 or 2.
    if (colon < 1 || colon > 2)
        return std::nullopt;
    int h, m, s = 0;
    if (!digits(t, 0, colon, h))
        return std::nullopt;
    const int rest = int(t.size()) - colon - 1;
    // Two characters after the colon mean H:MM or HH:MM; five characters with a second colon add
    // seconds.
    if (rest == 2) {
        if (!digits(t, colon + 1, 2, m))
            return std::nullopt;
    } else if (rest == 5 && t.at(colon + 3) == QLatin1Char(':')) {
        if (!digits(t, colon + 1, 2, m) || !digits(t, colon + 4, 2, s))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (h > 23 || m > 59 || s > 59)
        return std::nullopt;
    return Seconds(h) * 3600 + Seconds(m) * 60 + s;
}

std::optional<Seconds> parseDateTimeText(const QString &text)
{
    const QString t = text.trimmed();
    const auto day = parseDayText(t.left(10));
    if (!day)
        return std::nullopt;
    // A date on its own means midnight; otherwise position 10 must be a space or a T.
    if (t.size() == 10)
        return startOfDay(*day);
    if (t.at(10) != QLatin1Char(' ') && t.at(10) != QLatin1Char('T'))
        return std::nullopt;
    const auto clock = parseClockText(t.mid(11));
    if (!clock)
        return std::nullopt;
    return startOfDay(*day) + *clock;
}

ClockDuration clockDuration(Seconds duration)
{
    // Like clockText, this keeps the magnitude modulo one day: -3700 becomes 3700.
    return std::int32_t((duration < 0 ? -duration : duration) % kSecondsPerDay);
}

QString clockDurationText(const ClockDuration &d)
{
    return d ? clockText(*d) : QString();
}

ClockDuration parseClockDuration(const QString &text)
{
    // Blank text and unparsable text both give nullopt.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const auto s = parseClockText(text);
    if (!s)
        return std::nullopt;
    return std::int32_t(*s);
}

} // namespace attendance
