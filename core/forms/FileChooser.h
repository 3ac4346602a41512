#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace core {

// A file or folder the operator picks.
struct FileChoice {
    QWidget *parent = nullptr;
    QString filter;          // in the language files' notation: "Text|*.a;*.b|Text2|*.c"
    QString folder;          // where the dialog starts
    bool mayBeNew = false;   // a name that does not exist yet may be given (a new database)
    bool save = false;       // the file is written: a save dialog (a new name allowed)
    QString title = {};      // the dialog's caption; empty: the dialog's own
    bool folderOnly = false; // a folder is picked, not a file
    bool asksOverwrite = true; // false: the caller asks itself before a file is replaced
};

// The filter's entries as Qt name filters: "Text (*.a *.b)". An entry without a pattern counts
// as all files.
QStringList nameFiltersOf(const QString &dialogFilter);
// The same joined as one Qt filter string: "Text (*.a *.b);;Text2 (*.c)".
QString qtNameFilter(const QString &dialogFilter);

// Shows the file dialog and returns the chosen file, empty when cancelled. Tests replace the
// dialog with setFileChooser (nullptr restores it).
QString ChooseFile(const FileChoice &choice);
void setFileChooser(std::function<QString(const FileChoice &)> chooser);

// A caller's own chooser: (parent, Qt filter) -> the chosen name, empty on Cancel. Pages keep one
// as a seam; empty means the program's dialog (ChooseFile).
using PathChooser = std::function<QString(QWidget *parent, const QString &qtFilter)>;

// The file to export to: the save dialog with the filter (language files' notation), the name
// given exactly `extension`, and when that file exists the [Resource] FileExist question.
// Empty when the operator cancels either.
QString askExportPath(QWidget *parent, const PathChooser &chooser, const QString &filter, const QString &extension);
// A file to open through `chooser` (the open dialog when it is empty); empty on Cancel.
QString askOpenPath(QWidget *parent, const PathChooser &chooser, const QString &filter);

} // namespace core
