#pragma once

#include "core/database/DbDateTime.h"
#include "platform/spreadsheet/SheetReader.h"

#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace personnel {

// A date cell as typed or as the reader gives it ("yyyy-mm-dd", "yyyy/m/d", with or without a
// time, or the system's short date) as a date-time column value; empty gives a NULL value,
// anything else nullopt.
std::optional<core::DbDateTime> importDateText(const QString &text);

// Whether any person of the sheet (Userids of column 2, from row 2 to the first empty one) is
// stored already: the overwrite question is asked once, before the import starts.
bool sheetHasExistingPeople(const QSqlDatabase &db, const platform::spreadsheet::SheetRows &rows);

struct PeopleImportOptions {
    bool overwrite = false;          // the operator's answer to the overwrite question
    QString operatorDeptList;        // "0,1,5": existing people outside these are never overwritten
    QStringList customFieldNames;    // the columns from 13 on
    // The setup wizard's import: every row is a new person (an existing Userid is a problem of its
    // row) and the terminal column is not read.
    bool newPeopleOnly = false;
};

struct ImportRowProblem {
    int sheetRow = 0; // 1-based, as the operator sees the sheet
    QString userid;   // as in the sheet, cut to kImportQuoteLength characters
    QString cause;    // a cell quoted in it is cut so too
};

// How much of a cell a problem quotes; a longer one is cut and ends with "…".
inline constexpr int kImportQuoteLength = 40;
// How many problems an import keeps to list; the ones after are only counted.
inline constexpr int kImportListedProblems = 200;

struct PeopleImportResult {
    int total = 0;    // rows read (ImportTotal)
    int imported = 0; // people stored (ImportedCount)
    QStringList keptExisting;               // existing people left alone (overwrite refused)
    std::vector<ImportRowProblem> problems; // rows not stored, with their cause: the first kImportListedProblems
    int unlistedProblems = 0;               // rows not stored beyond those
    bool stopped = false;
    int problemCount() const { return int(problems.size()) + unlistedProblems; }
};

// The text quoted in a problem: at most kImportQuoteLength characters of it without its surrounding
// blanks, then "…".
QString importQuote(QStringView text);

// Imports the personnel sheet: each row is checked first (each cell against the longest text its
// column can go to before it is copied, then the editor's Userid, name, card and personnel-number
// rules, department by name or 1, dates, custom values), then the person and
// the rights on the registered terminals of column 12 are stored in one transaction, so that a
// bad row leaves nothing behind and the rows after it go on. `progress` gets the rows read so
// far and returns false to stop. Texts of problems come from the language file.
PeopleImportResult importPeopleSheet(const QSqlDatabase &db, const platform::spreadsheet::SheetRows &rows,
                                     const PeopleImportOptions &options,
                                     const std::function<bool(int rowsRead)> &progress = {});

} // namespace personnel
