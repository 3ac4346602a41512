#pragma once

#include "personnel/schedule/CycleModel.h"

#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <vector>

class QTableWidget;
class QWidget;

namespace personnel {

// The day grids of the shifts page (B_List) and the staff-schedule view (B_List2): one row per
// day, column 0 its label, columns 1-4 the names of its periods.
QTableWidget *makeDayGrid(const char *name, QWidget *parent);
// Header texts in the current language ([Resource] Date, TimeTable1-4).
void setDayGridHeader(QTableWidget *grid);
// One row per label, the period columns empty.
void setDayRows(QTableWidget *grid, const QStringList &labels);
// The rows' labels in place, their periods kept (rows beyond the labels keep theirs).
void setDayLabels(QTableWidget *grid, const QStringList &labels);
QStringList dayLabels(const QTableWidget *grid);
std::vector<DayPeriods> dayPeriods(const QTableWidget *grid);
// The rows' periods (rows beyond the grid ignored, missing ones emptied).
void setDayPeriods(QTableWidget *grid, const std::vector<DayPeriods> &days);
void clearDayPeriods(QTableWidget *grid);
// Empties the current period cell (not a label).
void clearCurrentPeriod(QTableWidget *grid);
// Selecting a cell shows the description of the period named in it as the grid's tooltip; an
// empty cell clears it, a name that is no period keeps it.
void showPeriodHints(QTableWidget *grid, std::function<QSqlDatabase()> database);

} // namespace personnel
