/*
 * Builds the MemStat statistics table for a run and the grid that shows it. BuildStatColumns lays
 * out the fixed totals, then one column per leave class, period, work code and named status, then
 * UidS, and records each group's start and count in a StatColumnLayout. Every name is checked for
 * emptiness and for case-insensitive repeats before MemStat is redefined. StatGridColumns then
 * captions each column in the current language and appends the unit word that ItemUnitLabel picks
 * from the item rules.
 */
#include "attendance/engine/StatColumns.h"

#include "attendance/engine/EngineData.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "core/language/SectionTexts.h"
#include "core/language/Syshint.h"

#include <QSet>

namespace attendance {

using platform::FieldDef;
using platform::FieldType;

namespace {

// One fixed column's name, field type and width; in the table below the width is non-zero only for
// text columns.
struct ColumnSpec {
    const char *name;
    FieldType type;
    int width;
};

// Must follow StatColumn's order: enum positions index the memory row and choose grid captions,
// and the array's size is StatFixedColumnCount.
const ColumnSpec kFixed[StatFixedColumnCount] = {
    {"Lsh", FieldType::AutoInc, 0},        {"Udept", FieldType::Text, 50},      {"Ucode", FieldType::Text, 20},
    {"Uid", FieldType::Float, 0},          {"Uname", FieldType::Text, 50},      {"Normal", FieldType::Float, 0},
    {"Actual", FieldType::Float, 0},       {"Latetime", FieldType::Float, 0},   {"Earlytime", FieldType::Float, 0},
    {"Absenttime", FieldType::Float, 0},   {"Overtime", FieldType::Float, 0},   {"Overtime1", FieldType::Float, 0},
    {"Overtime2", FieldType::Float, 0},    {"Overtime3", FieldType::Float, 0},  {"Freeovertime", FieldType::Float, 0},
    {"Noin", FieldType::Integer, 0},       {"Noout", FieldType::Integer, 0},    {"Awaytime", FieldType::Float, 0},
    {"Busyleave", FieldType::Float, 0},    {"Leave", FieldType::Float, 0},      {"Worktime", FieldType::Float, 0},
    {"UWorktime", FieldType::Float, 0},    {"Attrate", FieldType::Float, 0},
};

// Returns an empty word when the item is out of range or its Units is not 0..2, because
// ItemUnitLabel then leaves the string untouched.
QString unitOf(int item, const std::array<personnel::TRULE, personnel::kStatItemCount> &rules)
{
    QString word;
    ItemUnitLabel(item, word, rules);
    return word;
}

QString suffix(const QString &word)
{
    // For example, a word "hour" becomes " [hour]".
    return QStringLiteral(" [") + word + QLatin1Char(']');
}

} // namespace

void ItemUnitLabel(int item, QString &text, const std::array<personnel::TRULE, personnel::kStatItemCount> &rules)
{
    if (item < 0 || item >= personnel::kStatItemCount)
        return;
    const personnel::TRULE &r = rules[std::size_t(item)];
    // Counting occurrences takes precedence over Units: such an item gets the times word, whatever
    // its unit.
    if (r.Istimes) {
        text = core::GetLangText(QStringLiteral("Resource"), QStringLiteral("Times"), QStringLiteral("次"));
        return;
    }
    switch (r.Units) {
    case 0:
        text = core::Syshint.MinuteText;
        break;
    case 1:
        text = core::Syshint.HourText;
        break;
    case 2:
        text = core::Syshint.DayText;
        break;
    default:
        break;
    }
}

std::vector<StatGridColumn> StatGridColumns(const QStringList &tableColumns,
                                            const std::array<personnel::TRULE, personnel::kStatItemCount> &rules)
{
    std::vector<StatGridColumn> grid;
    const QString hour = core::Syshint.HourText;
    const QString times = core::GetLangText(QStringLiteral("Resource"), QStringLiteral("Times"), QStringLiteral("次"));
    // Skips the first table column (Lsh) and the last (UidS); i is the table position, so for
    // fixed columns it equals the StatColumn value.
    for (int i = 1; i < int(tableColumns.size()) - 1; ++i) {
        const QString &name = tableColumns.at(i);
        // The language key is built from the column's table position, with the column name as
        // fallback caption.
        QString caption = core::GetLangText(QStringLiteral("FrmMain"),
                                            QStringLiteral("cxGridDBTableView4Column%1.Caption").arg(i), name);
        switch (i) {
        case StatNormal:
        // Normal and Actual both carry the Normal item's unit.
        case StatActual: caption += suffix(unitOf(personnel::ItemNormal, rules)); break;
        case StatLatetime: caption += suffix(unitOf(personnel::ItemLate, rules)); break;
        case StatEarlytime: caption += suffix(unitOf(personnel::ItemEarly, rules)); break;
        case StatAbsenttime: caption += suffix(unitOf(personnel::ItemAbsent, rules)); break;
        case StatOvertime: caption += suffix(unitOf(personnel::ItemOvertime, rules)); break;
        case StatOvertime1:
            // Overtime level columns replace the caption with the level text and do not append to
            // it.
            caption = core::resourceText("OTLevel1", "Overtime1") + suffix(unitOf(personnel::ItemOvertime, rules));
            break;
        case StatOvertime2:
            caption = core::resourceText("OTLevel2", "Overtime2") + suffix(unitOf(personnel::ItemOvertime, rules));
            break;
        case StatOvertime3:
            caption = core::resourceText("OTLevel3", "Overtime3") + suffix(unitOf(personnel::ItemOvertime, rules));
            break;
        case StatFreeovertime: caption += suffix(unitOf(personnel::ItemFreeOT, rules)); break;
        case StatNoin:
        case StatNoout: caption += suffix(times); break;
        case StatAwaytime: caption += suffix(unitOf(personnel::ItemOut, rules)); break;
        case StatBusyleave: caption += suffix(unitOf(personnel::ItemBLeave, rules)); break;
        case StatLeave: caption += suffix(unitOf(personnel::ItemLeave, rules)); break;
        case StatWorktime:
        // Worked-hours columns are always labelled in hours, whatever the rules say, matching
        // finishPersonStats which stores both in hours.
        case StatUWorktime: caption += suffix(hour); break;
        default: break;
        }
        // The grid is 0-based while i starts at 1, so grid[k] shows table column k+1; from
        // StatFixedColumnCount on, a column is marked as named by data.
        grid.push_back({name, caption, 120, i >= StatFixedColumnCount});
    }
    // The first four grid entries (Udept, Ucode, Uid, Uname) get their own widths; the size check
    // covers a grid shorter than four.
    static const int firstWidths[4] = {100, 80, 70, 100};
    for (std::size_t c = 0; c < 4 && c < grid.size(); ++c)
        grid[c].width = firstWidths[c];
    return grid;
}

StatColumns BuildStatColumns(TMemStat &memStat, const StatColumnSources &sources,
                             const std::array<terminals::TStatusEntry, terminals::kStatusCount> &statuses,
                             const std::array<personnel::TRULE, personnel::kStatItemCount> &rules)
{
    std::vector<FieldDef> defs;
    for (const ColumnSpec &c : kFixed)
        defs.push_back({QString::fromLatin1(c.name), c.type, c.width});

    StatColumns out;
    StatColumnLayout &l = out.layout;
    // Each group starts where defs ends, so an empty group's start equals the next group's: with 3
    // leave classes, firstLeaveClass is 23 and firstPeriod is 26.
    l.firstLeaveClass = int(defs.size());
    for (const QString &n : sources.leaveClasses)
        defs.push_back({n, FieldType::Float, 0});
    l.leaveClassCount = int(sources.leaveClasses.size());
    l.firstPeriod = int(defs.size());
    for (const QString &n : sources.periods)
        defs.push_back({n, FieldType::Integer, 0});
    l.periodCount = int(sources.periods.size());
    l.firstWorkCode = int(defs.size());
    for (const QString &n : sources.workCodes)
        defs.push_back({n, FieldType::Float, 0});
    l.workCodeCount = int(sources.workCodes.size());
    l.firstStatus = int(defs.size());
    // Statuses are read from index 4; the first entry whose text is just its own number ends the
    // scan, so named entries after it get no column.
    for (int s = 4; s < terminals::kStatusCount; ++s) {
        const terminals::TStatusEntry &e = statuses[std::size_t(s)];
        if (e.StatusText == QString::number(s))
            break; // an unnamed status ends the named ones
        defs.push_back({e.StatusText, FieldType::Float, 0});
        ++l.statusCount;
    }
    // UidS is always the last column, which is why columnCount() is uidS + 1.
    l.uidS = int(defs.size());
    defs.push_back({QStringLiteral("UidS"), FieldType::Text, 20});

    // Names come from the operator's data: refuse what a table cannot hold, before touching MemStat.
    QSet<QString> seen;
    for (const FieldDef &d : defs) {
        // Names are compared trimmed and lower-cased, so "Sick" and " sick" clash, and a data name
        // can also clash with a fixed column name.
        const QString key = d.name.trimmed().toLower();
        if (key.isEmpty())
            throw EngineError(core::resourceText("StatAttEmptyColumn",
                                           "假类、时间段、工作代码或考勤状态中有空名称，无法建立统计列，统计已停止。"));
        if (seen.contains(key))
            throw EngineError(core::FormatLangText(
                core::resourceText("StatAttDuplicateColumn",
                             "名称“%s”在统计列中重复（假类、时间段、工作代码、考勤状态和统计项目的名称不能相同），统计已停止。"),
                {d.name}));
        seen.insert(key);
    }

    platform::FieldList<platform::DynamicRow> fields;
    for (const FieldDef &d : defs)
        platform::addDynamicField(fields, d);
    // Reached only when every name has passed, so a throw above leaves MemStat's earlier
    // definition and rows in place.
    memStat.define(std::move(fields), {{QStringLiteral("PKey"), {QStringLiteral("Lsh")}},
                                       {QStringLiteral("PrimaryKey"), {QStringLiteral("Ucode")}}});

    QStringList names;
    for (const FieldDef &d : defs)
        names << d.name;
    // Captions are made from the final column names, run-time ones included.
    out.grid = StatGridColumns(names, rules);
    return out;
}

} // namespace attendance
