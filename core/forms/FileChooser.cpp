/*
 * Lets the operator pick a file or folder through QFileDialog, turning the language files'
 * pipe-separated filter notation into Qt name filters. ChooseFile builds the dialog from a
 * FileChoice and hands it to run. run first gives the folder and type lists their captions as
 * buddies and fits the detail columns, then shows the dialog. A chooser installed with
 * setFileChooser replaces the dialog entirely. askExportPath and askOpenPath also accept an
 * optional PathChooser, which gets the filter already in Qt's notation. askExportPath adds the
 * required extension and asks before replacing an existing file.
 */
#include "core/forms/FileChooser.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/HeaderFit.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "platform/FileNames.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <utility>

namespace core {

namespace {

// A function-local static, so the slot exists before its first use. While it holds an empty
// function, the real dialog is shown.
std::function<QString(const FileChoice &)> &installedChooser()
{
    static std::function<QString(const FileChoice &)> f;
    return f;
}

// Qt's own dialog leaves its folder and file-type lists without a label for screen readers: each
// takes the caption beside it ("Look in:", "Files of type:") as its buddy, as the program's own
// fields do.
void nameListsByTheirCaptions(QFileDialog &dialog)
{
    // Children are looked up by object name inside Qt's own dialog. If either one is missing, or
    // the label already has a buddy, nothing changes.
    for (const auto &[caption, list] : {std::pair{"lookInLabel", "lookInCombo"}, std::pair{"fileTypeLabel", "fileTypeCombo"}}) {
        auto *label = dialog.findChild<QLabel *>(QLatin1String(caption));
        auto *combo = dialog.findChild<QComboBox *>(QLatin1String(list));
        if (label && combo && !label->buddy())
            label->setBuddy(combo);
    }
}

QString run(QFileDialog &dialog)
{
    nameListsByTheirCaptions(dialog);
    // Qt's detail list cuts its date column: each column holds what it shows.
    if (auto *details = dialog.findChild<QAbstractItemView *>(QStringLiteral("treeView")))
        keepColumnsFitToContents(details);
    // Cancelling, or accepting with nothing selected, both give an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QStringList nameFiltersOf(const QString &dialogFilter)
{
    const QStringList parts = dialogFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Entries come as text and pattern pairs, so the index advances by two. "Text|*.a;*.b|Text2"
    // gives "Text (*.a *.b)" and "Text2 (*)", because a trailing text without patterns counts as
    // all files.
    for (int i = 0; i < parts.size(); i += 2) {
        const QString text = parts[i].trimmed();
        QString patterns = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        if (patterns.isEmpty())
            patterns = QStringLiteral("*");
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A text that already shows its patterns ("Database (*.db)") keeps them once.
        const QString shown = text.contains(QLatin1Char('(')) ? text.left(text.indexOf(QLatin1Char('('))).trimmed() : text;
        filters << (shown.isEmpty() ? QString() : shown + QLatin1Char(' ')) + QLatin1Char('(') + patterns + QLatin1Char(')');
    }
    return filters;
}

QString qtNameFilter(const QString &dialogFilter)
{
    return nameFiltersOf(dialogFilter).join(QStringLiteral(";;"));
}

QString ChooseFile(const FileChoice &choice)
{
    // An installed chooser gets the whole choice, and its answer is returned unchanged.
    if (installedChooser())
        return installedChooser()(choice);
    QFileDialog dialog(choice.parent);
    dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (choice.folderOnly) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        // A save dialog always accepts a new name. Otherwise only mayBeNew lets through a file
        // that does not exist yet.
        dialog.setFileMode(choice.mayBeNew || choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setNameFilters(nameFiltersOf(choice.filter));
    }
    // The dialog asks about overwriting only when asksOverwrite is set. askExportPath clears it
    // because it asks the question itself below.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !choice.asksOverwrite);
    if (!choice.title.isEmpty())
        dialog.setWindowTitle(choice.title);
    dialog.setDirectory(choice.folder);
    return run(dialog);
}

void setFileChooser(std::function<QString(const FileChoice &)> chooser)
{
    installedChooser() = std::move(chooser);
}

QString askExportPath(QWidget *parent, const PathChooser &chooser, const QString &filter, const QString &extension)
{
    FileChoice choice;
    choice.parent = parent;
    choice.filter = filter;
    choice.save = true;
    choice.asksOverwrite = false;
    // A caller-supplied chooser receives the filter already converted to Qt's notation, not the
    // FileChoice.
    const QString chosen = chooser ? chooser(parent, qtNameFilter(filter)) : ChooseFile(choice);
    if (chosen.isEmpty())
        return QString();
    // The extension is forced before the existence check, so the question concerns the file that
    // will actually be written.
    QString path = platform::forceExtension(chosen, extension);
    if (QFileInfo::exists(path)) {
        const QString question = FormatLangText(
            GetLangText("Resource", "FileExist", "此文件夹中已包含一个名为\" %s \"的文件,\r\n是否替换现有文件?"),
            {QFileInfo(path).fileName()});
        // Any answer other than 1 declines the replacement and gives an empty path, the same as a
        // cancel.
        if (AskSure(MsgCaption2, question) != 1)
            return QString();
    }
    return path;
}

QString askOpenPath(QWidget *parent, const PathChooser &chooser, const QString &filter)
{
    FileChoice choice;
    choice.parent = parent;
    choice.filter = filter;
    return chooser ? chooser(parent, qtNameFilter(filter)) : ChooseFile(choice);
}

} // namespace core
