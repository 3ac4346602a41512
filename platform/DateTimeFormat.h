#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace platform {

// Process-wide format settings used by the pattern formatter below.
struct FormatSettings {
    QChar dateSeparator = QLatin1Char('-');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("yyyy-mm-dd");
    QString longDateFormat = QStringLiteral("yyyy-mm-dd");
    QString shortTimeFormat = QStringLiteral("hh:nn:ss");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QString timeAMString = QStringLiteral("AM");
    QString timePMString = QStringLiteral("PM");
    QStringList shortMonthNames; // 12 names; empty means the default locale's
    QStringList longMonthNames;
    QStringList shortDayNames; // 7 names, Sunday first
    QStringList longDayNames;
};

FormatSettings formatSettings();
void setFormatSettings(const FormatSettings &settings);

// Formats a date-time with the pattern notation that settings and language files use:
//   y/yy two-digit year, yyy/yyyy four digits; m/mm month (minutes when an h came before);
//   mmm/mmmm month names; d/dd day, ddd/dddd weekday names, ddddd/dddddd date formats;
//   h/hh hour (12-hour when am/pm, a/p or ampm follows); n/nn minutes; s/ss seconds; z/zzz ms;
//   t/tt time formats; c date and time; "/" and ":" the separators; '...' and "..." literal text.
// Letters are case-insensitive, so "HH:MM" still means hours and minutes.
QString formatDateTime(const QString &pattern, const QDateTime &value);
QString formatDateTime(const QString &pattern, const QDateTime &value, const FormatSettings &settings);

} // namespace platform
