/*
 * Builds and reads the five-column day grids. Column 0 holds each day's label and columns 1-4 hold
 * the names of its periods, all as read-only text cells. Only setDayRows sets the row count; the
 * other setters write within the existing rows. dayPeriods turns the period columns back into one
 * DayPeriods per row. showPeriodHints links cell selection to a database lookup of the period
 * named in the cell.
 */
#include "personnel/forms/scheduling/DayGrid.h"

#include "core/forms/NamedWidgets.h"
#include "core/forms/TranslateForm.h"
#include "core/language/LanguageTexts.h"
#include "personnel/schedule/Periods.h"

#include <QHeaderView>
#include <QTableWidget>

namespace personnel {

namespace {

// Cells are selectable but not editable, in addition to the grid's NoEditTriggers.
QTableWidgetItem *textCell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

QTableWidget *makeDayGrid(const char *name, QWidget *parent)
{
    auto *grid = core::named<QTableWidget>(name, parent);
    grid->setColumnCount(5);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    // The period columns share whatever width is left after column 0 fits its labels.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A day's label ("12-16 Wednesday") is as wide as its weekday's name: the column takes it whole.
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setDayGridHeader(grid);
    return grid;
}

void setDayGridHeader(QTableWidget *grid)
{
    grid->setHorizontalHeaderLabels({core::GetLangText("Resource", "Date", "日期"), core::GetLangText("Resource", "TimeTable1", "上班时段一"),
                                     core::GetLangText("Resource", "TimeTable2", "上班时段二"),
                                     core::GetLangText("Resource", "TimeTable3", "上班时段三"),
                                     core::GetLangText("Resource", "TimeTable4", "上班时段四")});
}

void setDayRows(QTableWidget *grid, const QStringList &labels)
{
    // The old items are dropped first. Labels {"Mon","Tue"} then give two rows, each with a label
    // and four empty period cells.
    grid->clearContents();
    grid->setRowCount(int(labels.size()));
    for (int r = 0; r < labels.size(); ++r) {
        grid->setItem(r, 0, textCell(labels[r]));
        for (int c = 1; c <= 4; ++c)
            grid->setItem(r, c, textCell(QString()));
    }
}

void setDayLabels(QTableWidget *grid, const QStringList &labels)
{
    // Stops at the shorter of rows and labels: 7 rows and 5 labels rename rows 0-4 only.
    for (int r = 0; r < grid->rowCount() && r < labels.size(); ++r)
        grid->setItem(r, 0, textCell(labels[r]));
}

QStringList dayLabels(const QTableWidget *grid)
{
    QStringList labels;
    for (int r = 0; r < grid->rowCount(); ++r)
        labels << (grid->item(r, 0) ? grid->item(r, 0)->text() : QString());
    return labels;
}

std::vector<DayPeriods> dayPeriods(const QTableWidget *grid)
{
    // One entry per row: column c goes to index c-1, and cells without an item keep the entry's
    // default value.
    std::vector<DayPeriods> days(size_t(grid->rowCount()));
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 1; c <= 4; ++c)
            if (const QTableWidgetItem *item = grid->item(r, c))
                days[size_t(r)][size_t(c - 1)] = item->text();
    return days;
}

void setDayPeriods(QTableWidget *grid, const std::vector<DayPeriods> &days)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 1; c <= 4; ++c)
            grid->setItem(r, c, textCell(size_t(r) < days.size() ? days[size_t(r)][size_t(c - 1)] : QString()));
}

void clearDayPeriods(QTableWidget *grid)
{
    // An empty vector empties every period cell; the labels and the row count stay.
    setDayPeriods(grid, {});
}

void clearCurrentPeriod(QTableWidget *grid)
{
    const int row = grid->currentRow();
    const int column = grid->currentColumn();
    // currentRow and currentColumn are -1 when there is no current cell, and column 0 is the
    // label, so both cases are skipped.
    if (row >= 0 && column >= 1)
        grid->setItem(row, column, textCell(QString()));
}

void showPeriodHints(QTableWidget *grid, std::function<QSqlDatabase()> database)
{
    // The grid is the connection's context, so the handler ends with the grid. database is called
    // at each change, not once here.
    QObject::connect(grid, &QTableWidget::currentCellChanged, grid, [grid, database = std::move(database)](int row, int column) {
        const QTableWidgetItem *item = grid->item(row, column);
        if (column < 1 || !item || item->text().isEmpty()) {
            grid->setToolTip(QString());
            return;
        }
        // A name with no matching period leaves the previous tooltip in place.
        if (const auto period = FindPeriodByName(database(), item->text()))
            grid->setToolTip(PeriodDescription(*period));
    });
}

} // namespace personnel
