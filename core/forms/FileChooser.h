#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace core {

// A file the operator picks.
struct FileChoice {
    QWidget *parent = nullptr;
    QString filter;          // in the language files' notation: "Text|*.a;*.b|Text2|*.c"
    QString folder;          // where the dialog starts
    bool mayBeNew = false;   // a name that does not exist yet may be given (a new database)
    bool save = false;       // the file is written: a save dialog (a new name allowed)
    QString title = {};      // the dialog's caption; empty: the dialog's own
};

// The filter's entries as Qt name filters: "Text (*.a *.b)". An entry without a pattern counts
// as all files.
QStringList nameFiltersOf(const QString &dialogFilter);

// Shows the file dialog and returns the chosen file, empty when cancelled. Tests replace the
// dialog with setFileChooser (nullptr restores it).
QString ChooseFile(const FileChoice &choice);
void setFileChooser(std::function<QString(const FileChoice &)> chooser);

// The same dialog for a filter in Qt's notation ("Text (*.txt);;All (*)"): a file to write (no
// question about replacing it: the caller asks), a file to open, a folder. Empty when cancelled.
QString ChooseSaveFileName(QWidget *parent, const QString &qtFilter);
QString ChooseOpenFileName(QWidget *parent, const QString &qtFilter);
QString ChooseFolder(QWidget *parent, const QString &title, const QString &start);

} // namespace core
