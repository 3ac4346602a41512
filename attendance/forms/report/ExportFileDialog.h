#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace attendance {

// Asks for the name of a file to write or to open: (parent, Qt filter) -> the chosen name, empty
// on Cancel.
using FileChooser = std::function<QString(QWidget *parent, const QString &filter)>;

// The save dialog (no overwrite question of its own).
QString chooseSaveFile(QWidget *parent, const QString &filter);

// The open dialog.
QString chooseOpenFile(QWidget *parent, const QString &filter);

// The file to export to: the save dialog with the filter (language files' notation), the name
// given exactly `extension`, and when that file exists the [Resource] FileExist question.
// Empty when the operator cancels either.
QString askExportPath(QWidget *parent, const FileChooser &chooser, const QString &filter, const QString &extension);
// A file to open through `chooser` (the open dialog when it is empty); empty on Cancel.
QString askOpenPath(QWidget *parent, const FileChooser &chooser, const QString &filter);

} // namespace attendance
