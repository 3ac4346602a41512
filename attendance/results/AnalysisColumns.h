#pragma once

#include <QString>
#include <vector>

// The columns of the record, schedule and leave analysis grids, in the order their stored layouts
// and the record grid's row key depend on.
namespace attendance {

struct AnalysisColumn {
    const char *field;
    const char *caption; // built-in text of [FrmMain] cxGridDBTableView<grid>Column<position + 1>.Caption
};

// grid 1: record analysis (MemRecord2), 2: schedule analysis (MemUClass), 3: away and leave (MemAbnor).
const std::vector<AnalysisColumn> &analysisColumns(int grid);

// The caption of a column in the current language.
QString analysisCaption(int grid, int position);

} // namespace attendance
