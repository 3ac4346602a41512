/*
 * Builds the day columns and the symbol legend of the month report. reportWeekdayNames reads seven
 * weekday names, Sunday first, from the language texts. dayHeader turns a 1-based day number into
 * a date, its two-line caption from those names and a weekend flag. symbolLegend fills the legend
 * text with the item symbols and then appends each leave class.
 */
#include "attendance/reports/DayHeaders.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

namespace attendance {

QStringList reportWeekdayNames()
{
    // These are the fallbacks, indexed Sunday first, so i = 0 reads key Week1 and matches the
    // weekday index that dayHeader computes.
    static const char *const defaults[] = {"日", "一", "二", "三", "四", "五", "六"};
    QStringList names;
    for (int i = 0; i < 7; ++i)
        names << core::GetLangText(QStringLiteral("ReportSource"), QStringLiteral("Week%1").arg(i + 1),
                                   QString::fromUtf8(defaults[i]));
    return names;
}

DayHeader dayHeader(const QDate &from, int n, const QStringList &weekdayNames)
{
    DayHeader header;
    header.date = from.addDays(n - 1);
    // Qt numbers Monday 1 to Sunday 7, so % 7 gives Sunday 0 and leaves Monday to Saturday at 1 to
    // 6. For example, a Sunday gives 7 % 7 = 0, which selects the first name.
    const int weekday = header.date.dayOfWeek() % 7; // Sunday 0 ... Saturday 6
    header.text = header.date.toString(QStringLiteral("dd")) + QLatin1Char('\n') + weekdayNames.value(weekday);
    header.weekend = weekday == 0 || weekday == 6;
    return header;
}

QString symbolLegend(const QString &text, const QStringList &itemSymbols, const std::vector<LegendClass> &classes)
{
    const auto symbol = [&itemSymbols](int i) { return itemSymbols.value(i); };
    // Exactly nine arguments are always passed. value() gives an empty text for a missing index,
    // so a shorter symbol list fills the remaining placeholders with nothing.
    QString legend = core::FormatLangText(text, {symbol(0), symbol(1), symbol(2), symbol(3), symbol(4), symbol(5),
                                                 symbol(6), symbol(7), symbol(8)});
    legend += QStringLiteral("  ");
    // The separator follows the translation: if the filled text holds the full-width colon, every
    // class uses it too.
    const QString separator = legend.contains(QChar(0xFF1A)) ? QString(QChar(0xFF1A)) : QStringLiteral(":");
    for (const LegendClass &c : classes)
        legend += c.name + separator + c.symbol + QStringLiteral("  ");
    return legend;
}

} // namespace attendance
