#pragma once

#include "attendance/reports/GridPrint.h"
#include "attendance/engine/MemoryTables.h"

namespace platform {
class IniFile;
}

namespace attendance {

// [Customization] AbbsentTrue / AbbsentFalse: what page 1's absence column exports instead of the
// Boolean when either differs from its default ("True", "False"; read only, never written).
struct AbsenceTexts {
    QString yes = QStringLiteral("True");
    QString no = QStringLiteral("False");

    bool custom() const { return yes != QLatin1String("True") || no != QLatin1String("False"); }
    static AbsenceTexts read(const platform::IniFile &attIni);
};

// Gives every row of the schedule analysis its exported absence text (`NoworkReport`).
void fillNoworkReport(TMemUClass &table, const AbsenceTexts &texts);

// The columns as they are exported: the first column showing `Uid` shows the id text `UidS`
// instead (so "00123" keeps its zeros), and with custom absence texts the column showing
// `IsNowork` shows `NoworkReport`. The grid itself keeps its columns.
std::vector<GridColumn> exportColumns(std::vector<GridColumn> columns, bool customAbsenceTexts);

// Writes the visible rows of the table over the visible columns into a new .xlsx file: a caption
// row, then each cell of its field's type (numbers, Booleans, texts).
bool writeGridXlsx(const platform::AbstractMemTable &table, const std::vector<GridColumn> &columns,
                   const QString &path, const QString &sheetName, QString *error);

} // namespace attendance
