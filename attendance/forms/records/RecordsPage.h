#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace core {
class MainFrame;
}
namespace personnel {
class MainDeptTrees;
}

namespace attendance {

// Where the records tab asks for files (tests answer without a dialog).
struct RecordsSeams {
    std::function<QString(QWidget *parent, const QString &filter)> chooseExportFile; // unset: the save dialog
};

// The records tab: the query bar's person list and record kinds, the record grid (cxGrid3) with
// the record query (S_Search), the export items with [ExportSetting] and the export (S_Export),
// and the import of a record file (S_ImportRecord). The department combo shows the records tree of
// `deptTrees`.
void InstallRecordsPage(core::MainFrame &window, personnel::MainDeptTrees &deptTrees, RecordsSeams seams = {});

} // namespace attendance
