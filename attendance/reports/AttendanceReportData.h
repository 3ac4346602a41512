#pragma once

#include "attendance/reports/DayHeaders.h"
#include "attendance/reports/ReportVariables.h"
#include "attendance/engine/MemoryTables.h"
#include "personnel/params/AttParams.h"
#include "platform/report/ReportData.h"

#include <array>

namespace attendance {

using StatRuleSet = std::array<personnel::TRULE, personnel::kStatItemCount>;

// A shift the exception report prints: overtime, lateness, early leaving or a note, or a missing
// check-in or check-out, or an absence.
bool isExceptionShift(const TMemUClassRow &shift);

// The exception shifts of the schedule analysis, in table order, whatever the page's own filter
// shows: the report picks its rows itself and leaves the table's filter alone.
class ExceptionShiftsSource : public platform::report::ReportDataSource {
public:
    explicit ExceptionShiftsSource(const TMemUClass &table);
    int fieldCount() const override { return m_table.fields().size(); }
    QString fieldName(int field) const override { return m_table.fields().at(field).name; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override;

private:
    const TMemUClass &m_table;
    std::vector<std::size_t> m_rows; // indexes into allRows()
};

// Rows given as they are (the leave list's rows, fixtures).
class RowsSource : public platform::report::ReportDataSource {
public:
    RowsSource(QStringList names, std::vector<QVariantList> rows) : m_names(std::move(names)), m_rows(std::move(rows)) {}
    int fieldCount() const override { return int(m_names.size()); }
    QString fieldName(int field) const override { return m_names.at(field); }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override { return m_rows.at(std::size_t(row)).value(field); }

private:
    QStringList m_names;
    std::vector<QVariantList> m_rows;
};

// Report 9: per row the hours of days 1-7, 8-14, 15-21, 22-28 and 29-31 (WeekHours1 ... 5) and of
// days 1-31 (TotalHours).
void addWeekHours(const platform::report::ReportDataSource &rows, ReportValues &values);

// Report 7: begintime and endtime of each row as a blank and "yyyy-MM-dd HH:mm:ss".
void addLeaveTimes(const platform::report::ReportDataSource &rows, ReportValues &values);

// Report 4: the unit words under lateness, early leaving, overtime and absence (Cell120 ... 123)
// and the labels of the total lateness and early leaving (Cell129, Cell131: the texts of Cell108
// and Cell109).
void addDayDetailTexts(const StatRuleSet &rules, ReportValues &values);

// Report 5: the unit words under the item headings (Cell10 ... Cell19).
void addStatisticsUnits(const StatRuleSet &rules, ReportValues &values);

// Report 3: the symbol legend (Cell107) from its language text, the items' symbols and the leave classes.
void addSymbolLegend(const StatRuleSet &rules, const std::vector<LegendClass> &classes, ReportValues &values);

} // namespace attendance
