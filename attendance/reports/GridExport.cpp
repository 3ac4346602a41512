/*
 * Prepares an analysis grid for .xlsx export. AbsenceTexts reads the two absence texts from the
 * attendance ini, and fillNoworkReport writes the matching one into each schedule row.
 * exportColumns points the columns at the text fields, and writeGridXlsx passes the visible ones
 * to the spreadsheet writer. When exportColumns is given custom texts, fillNoworkReport must run
 * before writing; otherwise the NoworkReport column is exported with whatever it held before.
 */
#include "attendance/reports/GridExport.h"

#include "platform/IniFile.h"
#include "platform/memtable/MemTable.h"
#include "platform/spreadsheet/TableSheet.h"

#include <QFileInfo>

namespace attendance {

AbsenceTexts AbsenceTexts::read(const platform::IniFile &attIni)
{
    AbsenceTexts t;
    // Each member's default is passed as the fallback, so a missing key keeps "True" or "False"
    // and custom() stays false.
    t.yes = attIni.readString(QStringLiteral("Customization"), QStringLiteral("AbbsentTrue"), t.yes);
    t.no = attIni.readString(QStringLiteral("Customization"), QStringLiteral("AbbsentFalse"), t.no);
    return t;
}

void fillNoworkReport(TMemUClass &table, const AbsenceTexts &texts)
{
    // The edits are bracketed by disableControls and enableControls, and these two calls must stay
    // paired, even when the table has zero rows.
    table.disableControls();
    for (int row = 0; row < table.rowCount(); ++row)
        table.edit(row, [&](TMemUClassRow &r) { r.NoworkReport = r.IsNowork ? texts.yes : texts.no; });
    table.enableControls();
}

std::vector<GridColumn> exportColumns(std::vector<GridColumn> columns, bool customAbsenceTexts)
{
    // Only the first Uid column is changed, because the loop breaks after it. Every IsNowork
    // column in the second loop is changed.
    for (GridColumn &c : columns)
        if (c.field == QLatin1String("Uid")) {
            c.field = QStringLiteral("UidS");
            c.type = platform::FieldType::Text;
            break;
        }
    if (customAbsenceTexts)
        for (GridColumn &c : columns)
            if (c.field == QLatin1String("IsNowork")) {
                c.field = QStringLiteral("NoworkReport");
                c.type = platform::FieldType::Text;
            }
    return columns;
}

bool writeGridXlsx(const platform::AbstractMemTable &table, const std::vector<GridColumn> &columns,
                   const QString &path, const QString &sheetName, QString *error)
{
    std::vector<platform::spreadsheet::SheetColumn> sheetColumns;
    // Hidden columns are dropped here, so the sheet holds only the visible columns, in grid order.
    for (const GridColumn &c : columns)
        if (c.visible)
            sheetColumns.push_back({c.field, -1, c.caption, c.width});
    return platform::spreadsheet::writeTableXlsx(platform::spreadsheet::MemTableSheet(table, sheetColumns), path,
                                                 sheetName, error);
}

} // namespace attendance
