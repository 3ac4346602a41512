#pragma once

#include "attendance/engine/MemoryTables.h"
#include "personnel/params/AttParams.h"
#include "terminals/params/StatusList.h"

#include <QStringList>
#include <array>
#include <vector>

namespace attendance {

// Positions of MemStat's fixed columns.
enum StatColumn {
    StatLsh = 0, StatUdept, StatUcode, StatUid, StatUname, StatNormal, StatActual, StatLatetime, StatEarlytime,
    StatAbsenttime, StatOvertime, StatOvertime1, StatOvertime2, StatOvertime3, StatFreeovertime, StatNoin,
    StatNoout, StatAwaytime, StatBusyleave, StatLeave, StatWorktime, StatUWorktime, StatAttrate,
    StatFixedColumnCount
};

// The names the run-time columns come from.
struct StatColumnSources {
    QStringList leaveClasses; // LeaveClass.Classname, table order
    QStringList periods;      // TimeTable.Timename, Timeid order
    QStringList workCodes;    // WorkCode.workname, table order
};

// Where the run-time columns of this run's MemStat are.
struct StatColumnLayout {
    int firstLeaveClass = StatFixedColumnCount, leaveClassCount = 0;
    int firstPeriod = StatFixedColumnCount, periodCount = 0;
    int firstWorkCode = StatFixedColumnCount, workCodeCount = 0;
    int firstStatus = StatFixedColumnCount, statusCount = 0; // statuses 4, 5, ... in order
    int uidS = StatFixedColumnCount;
    int columnCount() const { return uidS + 1; }
};

// A column of the statistics grid: the table column it shows, its caption and width; a column of
// a leave class, period, work code or status is headed by that data's name.
struct StatGridColumn {
    QString field;
    QString caption;
    int width = 120;
    bool namedByData = false;
};

struct StatColumns {
    StatColumnLayout layout;
    std::vector<StatGridColumn> grid; // table columns 1 .. last but one
};

// The unit word of a statistic item: [Resource] Times for an item counting occurrences, else the
// minute, hour or work-day word of the current language; any other Units leaves text unchanged.
void ItemUnitLabel(int item, QString &text, const std::array<personnel::TRULE, personnel::kStatItemCount> &rules);

// The statistics grid's columns for MemStat's columns in their order (every table column but the
// first and the last), captioned in the current language with the unit words of the rules.
std::vector<StatGridColumn> StatGridColumns(const QStringList &tableColumns,
                                            const std::array<personnel::TRULE, personnel::kStatItemCount> &rules);

// Redefines MemStat (emptied) with the fixed totals, one column per leave class, period, work code
// and named status from 4 up to the first unnamed one, then UidS, and gives the grid's columns.
// Column names compare without regard to case; an empty name or one that repeats another column's
// name throws EngineError naming it, and MemStat is left as it was.
StatColumns BuildStatColumns(TMemStat &memStat, const StatColumnSources &sources,
                             const std::array<terminals::TStatusEntry, terminals::kStatusCount> &statuses,
                             const std::array<personnel::TRULE, personnel::kStatItemCount> &rules);

} // namespace attendance
