#pragma once

#include "core/forms/FileChooser.h"

#include <functional>

namespace core {
class JobProgressWindow;
class MainFrame;
}

namespace personnel {

// Where the Excel commands get their file names (tests answer them; unset: the file dialogs)
// and how the personnel list is read again after an import.
struct PeopleExcelSeams {
    core::PathChooser chooseSaveFile; // unset: the program's dialogs
    core::PathChooser chooseOpenFile;
    std::function<void()> requeryPeople;
};

// "导出人员" (S_ExportUser) writes the personnel grid's people, in its order (an empty grid: the
// people of the operator's departments), to an .xlsx workbook; "导入人员" (S_ImportUser) reads a
// workbook (.xlsx or .xls) into the people, asking about overwriting once, and names every row it
// could not store. Both run on the long-work runner with their own connection, Stop between rows.
void InstallPeopleExcelCommands(core::MainFrame &window, core::JobProgressWindow &jobs, const PeopleExcelSeams &seams = {});

} // namespace personnel
