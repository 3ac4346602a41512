/*
 * Derives the day rows and labels of a shift cycle, and places named periods into the four slots
 * of each day. Row counts come from CycleRowCount and labels from CycleDayLabel. The placing
 * functions work on a vector of DayPeriods indexed by row from 0, with dayLabels matching it index
 * for index.
 */
#include "personnel/schedule/CycleModel.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "platform/DateTimeFormat.h"

namespace personnel {

namespace {

QString weekdayName(int weekday) // 0 = Sunday
{
    // 0 is Sunday; 6 and any other value fall through to Saturday.
    switch (weekday) {
    case 0:
        return core::GetLangText("Resource", "ViewDate3", "星期日");
    case 1:
        return core::GetLangText("Resource", "ViewDate4", "星期一");
    case 2:
        return core::GetLangText("Resource", "ViewDate5", "星期二");
    case 3:
        return core::GetLangText("Resource", "ViewDate6", "星期三");
    case 4:
        return core::GetLangText("Resource", "ViewDate7", "星期四");
    case 5:
        return core::GetLangText("Resource", "ViewDate8", "星期五");
    default:
        return core::GetLangText("Resource", "ViewDate9", "星期六");
    }
}

} // namespace

int CycleRowCount(int units, int cycles)
{
    if (cycles < 1)
        return 0;
    switch (units) {
    case cycleUnit::Days:
        return cycles;
    case cycleUnit::Weeks:
        return cycles * 7;
    case cycleUnit::Months:
        // Every month cycle has 31 rows, whatever the actual length of a month.
        return cycles * 31;
    default:
        return 0;
    }
}

QString CycleDayLabel(int units, int row)
{
    switch (units) {
    case cycleUnit::Days:
        return core::FormatLangText(core::GetLangText("Resource", "ViewDate1", "第 %d 日"), {row});
    case cycleUnit::Weeks:
        // Row 1 is Sunday, and row 8 is Sunday again.
        return weekdayName((row - 1) % 7);
    default: {
        // Rows repeat every 31: rows 31 and 62 give 31, and row 32 gives 1.
        const int dayOfMonth = row % 31 == 0 ? 31 : row % 31;
        return QString::number(dayOfMonth) + QLatin1Char(' ') + core::GetLangText("Resource", "ViewDate2", "日");
    }
    }
}

QStringList CycleDayLabels(int units, int cycles)
{
    QStringList labels;
    const int rows = CycleRowCount(units, cycles);
    for (int r = 1; r <= rows; ++r)
        labels << CycleDayLabel(units, r);
    return labels;
}

QString ScheduleDayLabel(const QDate &day)
{
    // The weekday in the program's language: the system's names ("dddd") may be another's.
    return platform::formatDateTime(QStringLiteral("mm-dd"), day.startOfDay()) + QLatin1Char(' ')
        + weekdayName(day.dayOfWeek() % 7);
}

Placement AddDayPeriod(DayPeriods &day, const QString &name)
{
    // The scan stops at the first empty slot, so the slots after it are not checked for the name.
    for (QString &slot : day) {
        if (slot.isEmpty()) {
            slot = name;
            return Placement::Placed;
        }
        if (slot == name)
            return Placement::AlreadyThere;
    }
    return Placement::Full;
}

QStringList PlacePeriodOnDays(std::vector<DayPeriods> &days, const QStringList &dayLabels, const std::vector<int> &chosenDays,
                              const QString &name)
{
    QStringList already;
    for (int k : chosenDays) {
        // Indices outside the grid are skipped silently; a full day is not reported either.
        if (k < 0 || size_t(k) >= days.size())
            continue;
        if (AddDayPeriod(days[size_t(k)], name) == Placement::AlreadyThere)
            already << dayLabels.value(k);
    }
    return already;
}

QString DuplicatePlacementMessage(const QStringList &dayLabels, const QString &shownPeriod)
{
    if (dayLabels.isEmpty())
        return {};
    QString message = core::GetLangText("Resource", "InsertTimeErr1", "如下时间段未能加入：");
    for (const QString &label : dayLabels)
        message += QStringLiteral("\r\n\r\n") + label + QLatin1Char(':') + shownPeriod;
    // Each day gets its own paragraph, as "label:shownPeriod", between the two messages.
    return message + QStringLiteral("\r\n\r\n")
           + core::GetLangText("Resource", "InsertTimeErr2", "可能与该日已有的时间段重复，请检查！");
}

void PutPeriodInCells(std::vector<DayPeriods> &days, const std::vector<DayCell> &cells, const QString &name)
{
    for (const DayCell &cell : cells) {
        if (cell.day < 0 || size_t(cell.day) >= days.size() || cell.slot < 0 || cell.slot >= 4)
            continue;
        DayPeriods &day = days[size_t(cell.day)];
        bool elsewhere = false;
        // The name in the target slot itself does not count, so choosing a cell that already holds
        // the name changes nothing.
        for (int slot = 0; slot < 4; ++slot)
            elsewhere = elsewhere || (slot != cell.slot && day[size_t(slot)] == name);
        // The check runs against the day as already changed: cells (2,0) and (2,1) for one name
        // fill only slot 0 of day 2.
        if (!elsewhere)
            day[size_t(cell.slot)] = name;
    }
}

} // namespace personnel
