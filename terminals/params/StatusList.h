#pragma once

#include <QSqlDatabase>
#include <QString>
#include <array>

// The names of the sixteen attendance statuses: a process-wide copy of the table Status. The
// terminal tab's live grid, the statistics run and the reports read it. User-interface thread only.
namespace terminals {

struct TStatusEntry {
    QString Number; // the status number in decimal
    QString StatusChar;
    QString StatusText;
};

inline constexpr int kStatusCount = 16;

extern std::array<TStatusEntry, kStatusCount> StatusList;

// Status rows 0-15 into StatusList; a missing row n is created as "In" (0), "Out" (1) or n, so a
// new database ends up with sixteen rows. A database error ends the loader with false and the
// error text; the rows read before stay.
bool LoadStatusTable(QSqlDatabase db, QString *error = nullptr);
// The same on the data module's connection.
bool LoadStatusTable(QString *error = nullptr);

} // namespace terminals
