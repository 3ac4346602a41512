#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace attendance {

// The weekday names of the day headers, Sunday first ([ReportSource] Week1 .. Week7).
QStringList reportWeekdayNames();

// The header of day n (1-based) of a month report: the date from + n - 1 as "dd", a line break and
// its weekday name; weekend days (Saturday, Sunday) are shaded in report 3.
struct DayHeader {
    QDate date;
    QString text;
    bool weekend = false;
};
DayHeader dayHeader(const QDate &from, int n, const QStringList &weekdayNames);

// The headers' shade on weekend days and the plain background otherwise.
inline constexpr int kWeekendGrey = 128;

// A leave class as the legend lists it.
struct LegendClass {
    QString name;
    QString symbol;
};

// The symbol legend of the month sheet: `text` with its placeholders filled by the nine items'
// symbols (a translation with fewer or more placeholders is filled as far as it goes), two blanks,
// then every leave class as name, separator and symbol followed by two blanks. The separator is the
// full-width colon when the filled text holds one, else ":".
QString symbolLegend(const QString &text, const QStringList &itemSymbols, const std::vector<LegendClass> &classes);

} // namespace attendance
