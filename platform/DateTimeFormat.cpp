/*
 * Formats date-times by scanning a pattern left to right, grouping each run of one letter in
 * either case, and emitting the run as a field, separator or literal text. Named formats inside a
 * pattern (ddddd, dddddd, t, tt, c) expand by recursing into append with the same settings, at
 * most two levels deep. The settings live in one mutex-guarded global, which the overload without
 * settings copies once per call.
 */
#include "platform/DateTimeFormat.h"

#include <QLocale>
#include <QMutex>

namespace platform {

namespace {

QMutex g_mutex;
FormatSettings g_settings;

// Zero-fills to the width but never truncates: pad(7, 2) gives "07", pad(2024, 2) stays "2024".
QString pad(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// An out-of-range index, including any index into an empty list, gives the locale fallback.
QString name(const QStringList &names, int index, QString fallback)
{
    return (index >= 0 && index < names.size()) ? names[index] : fallback;
}

// True when an am/pm marker follows position from (outside quotes): h then means a 12-hour clock.
bool twelveHourClockFrom(const QString &p, int from)
{
    // Quoted text is skipped, so an am/pm inside quotes does not switch the hour; an unclosed
    // quote hides the rest of the pattern.
    QChar quote;
    for (int i = from; i < p.size(); ++i) {
        const QChar c = p[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        const QStringView rest = QStringView(p).mid(i);
        if (rest.startsWith(u"am/pm", Qt::CaseInsensitive) || rest.startsWith(u"a/p", Qt::CaseInsensitive)
            || rest.startsWith(u"ampm", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void append(QString &out, const QString &pattern, const QDateTime &value, const FormatSettings &s, int depth)
{
    if (depth > 2)
        return; // nested date/time formats cannot recurse further
    const QDate date = value.date();
    const QTime time = value.time();
    const QLocale locale;
    QChar lastToken;
    int i = 0;
    const int n = pattern.size();
    while (i < n) {
        const QChar starter = pattern[i];
        QChar token = starter.toUpper();
        int count = 1;
        // A run counts the same letter in either case, so "yYyy" is four y's.
        while (i + count < n && pattern[i + count].toUpper() == token)
            ++count;
        if (token.isLetter() && token.unicode() < 128) {
            // lastToken only changes on ASCII letters, so in "hh:mm" it is still H when mm arrives
            // and the run becomes minutes.
            if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                token = QLatin1Char('N');
            lastToken = token;
        }
        switch (token.unicode()) {
        case 'Y':
            // Two or fewer y's give the last two digits (2024 gives "24"); three or more give
            // four.
            out += count <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            i += count;
            break;
        case 'M':
            if (count <= 2)
                out += pad(date.month(), count);
            else if (count == 3)
                out += name(s.shortMonthNames, date.month() - 1, locale.monthName(date.month(), QLocale::ShortFormat));
            else
                out += name(s.longMonthNames, date.month() - 1, locale.monthName(date.month(), QLocale::LongFormat));
            i += count;
            break;
        case 'D': {
            // dayOfWeek runs Monday 1 to Sunday 7; modulo 7 maps Sunday to 0 for the Sunday-first
            // settings lists, while the locale fallback takes the 1 to 7 number.
            const int dayIndex = date.dayOfWeek() % 7; // Sunday first
            if (count <= 2)
                out += pad(date.day(), count);
            else if (count == 3)
                out += name(s.shortDayNames, dayIndex, locale.dayName(date.dayOfWeek(), QLocale::ShortFormat));
            else if (count == 4)
                out += name(s.longDayNames, dayIndex, locale.dayName(date.dayOfWeek(), QLocale::LongFormat));
            else if (count == 5)
                append(out, s.shortDateFormat, value, s, depth + 1);
            else
                append(out, s.longDateFormat, value, s, depth + 1);
            i += count;
            break;
        }
        case 'H': {
            int hour = time.hour();
            // Only markers after this run count; at 13:05 the hour becomes 1, and 0 or 12 both
            // become 12.
            if (twelveHourClockFrom(pattern, i + count)) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += count == 1 ? QString::number(hour) : pad(hour, 2);
            i += count;
            break;
        }
        case 'N':
            out += count == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            i += count;
            break;
        case 'S':
            out += count == 1 ? QString::number(time.second()) : pad(time.second(), 2);
            i += count;
            break;
        case 'Z':
            out += count == 1 ? QString::number(time.msec()) : pad(time.msec(), 3);
            i += count;
            break;
        case 'T':
            append(out, count == 1 ? s.shortTimeFormat : s.longTimeFormat, value, s, depth + 1);
            i += count;
            break;
        case 'C':
            append(out, s.shortDateFormat, value, s, depth + 1);
            // The time is added only when it is not exactly midnight, so a pure date prints as the
            // short date alone.
            if (time != QTime(0, 0)) {
                out += QLatin1Char(' ');
                append(out, s.longTimeFormat, value, s, depth + 1);
            }
            // Only one character is consumed, so "cc" prints the date-time twice.
            i += 1;
            break;
        case 'A': {
            const QStringView rest = QStringView(pattern).mid(i);
            const bool pm = time.hour() >= 12;
            if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
                // The marker is copied from the pattern: characters 0-1 or 3-4, so "AM/PM" at
                // 15:00 gives "PM".
                out += pm ? rest.mid(3, 2) : rest.mid(0, 2); // keeps the letter case as written
                i += 5;
            } else if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
                out += pm ? rest.mid(2, 1) : rest.mid(0, 1);
                i += 3;
            } else if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) {
                out += pm ? s.timePMString : s.timeAMString;
                i += 4;
            } else {
                out += starter;
                i += 1;
            }
            break;
        }
        case '/':
            out += s.dateSeparator;
            i += 1;
            break;
        case ':':
            out += s.timeSeparator;
            i += 1;
            break;
        case '\'':
        case '"': {
            // An unclosed quote makes the rest of the pattern literal.
            const int close = pattern.indexOf(starter, i + 1);
            const int end = close < 0 ? n : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            break;
        }
        default:
            // Any other character, digits and non-ASCII letters included, is copied one at a time.
            out += starter;
            i += 1;
            break;
        }
    }
}

} // namespace

FormatSettings formatSettings()
{
    QMutexLocker lock(&g_mutex);
    return g_settings;
}

void setFormatSettings(const FormatSettings &settings)
{
    QMutexLocker lock(&g_mutex);
    g_settings = settings;
}

QString formatDateTime(const QString &pattern, const QDateTime &value, const FormatSettings &settings)
{
    QString out;
    append(out, pattern, value, settings, 0);
    return out;
}

QString formatDateTime(const QString &pattern, const QDateTime &value)
{
    return formatDateTime(pattern, value, formatSettings());
}

} // namespace platform
