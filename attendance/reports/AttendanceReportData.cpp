/*
 * Supplies the data sources and computed values that the report templates' bracketed names refer
 * to, beyond the catalog's fixed texts. ExceptionShiftsSource picks the exception shifts of the
 * analysis table once, at construction, and afterwards reads through to that table. RowsSource
 * hands over rows as given. Each add* function fills one report's extra values into a
 * ReportValues, either as one value per key or as a per-row list aligned with the source's rows.
 */
#include "attendance/reports/AttendanceReportData.h"

#include "attendance/engine/StatColumns.h"
#include "core/language/LanguageTexts.h"

#include <QDateTime>

namespace attendance {

namespace {

// ItemUnitLabel writes its result into an out parameter; this wrapper returns that result.
QString unitWord(int item, const StatRuleSet &rules)
{
    QString word;
    ItemUnitLabel(item, word, rules);
    return word;
}

// A field index of -1 means the source lacks the column, and its hours count as 0.
double hoursOf(const platform::report::ReportDataSource &rows, int row, int field)
{
    return field < 0 ? 0 : rows.value(row, field).toDouble();
}

// Accepts a date-time value or an ISO 8601 string; anything else yields an empty string. A valid
// result is a space followed by the yyyy-MM-dd HH:mm:ss text.
QVariant leaveTime(const QVariant &value)
{
    QDateTime time = value.toDateTime();
    if (!time.isValid())
        time = QDateTime::fromString(value.toString(), Qt::ISODate);
    if (!time.isValid())
        return QString();
    return QLatin1Char(' ') + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

bool isExceptionShift(const TMemUClassRow &shift)
{
    return !shift.TAdd.isEmpty() || !shift.TLate.isEmpty() || !shift.TEarly.isEmpty() || !shift.Memo.isEmpty()
           || shift.IsNoIn || shift.IsNoOut || shift.IsNowork;
}

ExceptionShiftsSource::ExceptionShiftsSource(const TMemUClass &table) : m_table(table)
{
    // Indexes are collected only here. The table must outlive this source, and rows changed or
    // added later do not change which rows are chosen.
    const auto &all = table.allRows();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (isExceptionShift(all[i]))
            m_rows.push_back(i);
}

QVariant ExceptionShiftsSource::value(int row, int field) const
{
    // Maps the report row to its stored table index, then reads the field through its getter. at()
    // throws for a row out of range.
    return m_table.fields().at(field).get(m_table.allRows()[m_rows.at(std::size_t(row))]);
}

void addWeekHours(const platform::report::ReportDataSource &rows, ReportValues &values)
{
    // Column indexes of Day1 to Day31 are looked up once. A missing column holds -1 and adds 0
    // through hoursOf.
    std::array<int, 31> day{};
    for (int n = 0; n < 31; ++n)
        day[std::size_t(n)] = rows.fieldIndex(QStringLiteral("Day%1").arg(n + 1));
    std::array<std::vector<QVariant>, 5> weeks;
    std::vector<QVariant> totals;
    for (int row = 0; row < rows.rowCount(); ++row) {
        double total = 0;
        for (int week = 0; week < 5; ++week) {
            double sum = 0;
            // Week 5 stops at day 31: n runs from 28 to 30, which is days 29 to 31. For example, 8
            // hours on days 1 to 5 and on day 29 give WeekHours1 40, WeekHours5 8 and TotalHours
            // 48.
            for (int n = week * 7; n < std::min(week * 7 + 7, 31); ++n)
                sum += hoursOf(rows, row, day[std::size_t(n)]);
            weeks[std::size_t(week)].push_back(sum);
            total += sum;
        }
        totals.push_back(total);
    }
    for (int week = 0; week < 5; ++week)
        values.setPerRow(QStringLiteral("WeekHours%1").arg(week + 1), std::move(weeks[std::size_t(week)]));
    values.setPerRow(QStringLiteral("TotalHours"), std::move(totals));
}

void addLeaveTimes(const platform::report::ReportDataSource &rows, ReportValues &values)
{
    const int begin = rows.fieldIndex(QStringLiteral("BeginTime"));
    const int end = rows.fieldIndex(QStringLiteral("EndTime"));
    std::vector<QVariant> begins, ends;
    for (int row = 0; row < rows.rowCount(); ++row) {
        // A missing BeginTime or EndTime column gives a blank for every row, so both lists stay as
        // long as the row count.
        begins.push_back(begin < 0 ? QVariant(QString()) : leaveTime(rows.value(row, begin)));
        ends.push_back(end < 0 ? QVariant(QString()) : leaveTime(rows.value(row, end)));
    }
    values.setPerRow(QStringLiteral("begintime"), std::move(begins));
    values.setPerRow(QStringLiteral("endtime"), std::move(ends));
}

void addDayDetailTexts(const StatRuleSet &rules, ReportValues &values)
{
    using namespace personnel;
    // These four unit words fill the lower cell under each of the Cell108 to Cell111 headings of
    // report 4's template.
    values.set(QStringLiteral("Cell120"), unitWord(ItemLate, rules));
    values.set(QStringLiteral("Cell121"), unitWord(ItemEarly, rules));
    values.set(QStringLiteral("Cell122"), unitWord(ItemOvertime, rules));
    values.set(QStringLiteral("Cell123"), unitWord(ItemAbsent, rules));
    values.set(QStringLiteral("Cell129"), core::GetLangText("Report_Day2", "Cell108", "迟到"));
    values.set(QStringLiteral("Cell131"), core::GetLangText("Report_Day2", "Cell109", "早退"));
}

void addStatisticsUnits(const StatRuleSet &rules, ReportValues &values)
{
    using namespace personnel;
    // ItemNormal appears twice, so Cell10 and Cell11 share one unit word. The ten entries match
    // the ten item columns under Cell103 to Cell112 of report 5.
    const int items[] = {ItemNormal, ItemNormal, ItemAbsent, ItemLate, ItemEarly,
                         ItemOvertime, ItemFreeOT, ItemOut, ItemBLeave, ItemLeave};
    for (int i = 0; i < 10; ++i)
        values.set(QStringLiteral("Cell%1").arg(10 + i), unitWord(items[i], rules));
}

void addSymbolLegend(const StatRuleSet &rules, const std::vector<LegendClass> &classes, ReportValues &values)
{
    QStringList symbols;
    // Symbols are collected in the rule set's order and passed, with the legend text, to
    // symbolLegend.
    for (const personnel::TRULE &rule : rules)
        symbols << rule.Showas;
    const QString text = core::GetLangText("Report_Day1", "Cell107",
                                           "备注： 正常：%s  迟到：%s  早退：%s  公出：%s  请假：%s  旷工：%s  外出：%s  加班：%s  自由加班：%s");
    values.set(QStringLiteral("Cell107"), symbolLegend(text, symbols, classes));
}

} // namespace attendance
