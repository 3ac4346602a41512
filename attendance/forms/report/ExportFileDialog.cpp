/*
 * Provides the file dialogs used for exporting and importing. A caller may pass its own chooser,
 * and an empty chooser falls back to the standard save or open dialog. The filter passes through
 * qtFileFilter first. A chosen export name is given the required extension and checked for an
 * existing file before it is returned.
 */
#include "attendance/forms/report/ExportFileDialog.h"

#include "attendance/reports/GridExport.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FileChooser.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"

#include <QFileInfo>

namespace attendance {

QString chooseSaveFile(QWidget *parent, const QString &filter)
{
    return core::ChooseSaveFileName(parent, filter);
}

QString chooseOpenFile(QWidget *parent, const QString &filter)
{
    return core::ChooseOpenFileName(parent, filter);
}

QString askExportPath(QWidget *parent, const FileChooser &chooser, const QString &filter, const QString &extension)
{
    // An empty chooser is replaced by chooseSaveFile. An empty name from the chooser means Cancel,
    // so no extension is added and no overwrite question is asked.
    const QString chosen = (chooser ? chooser : FileChooser(chooseSaveFile))(parent, qtFileFilter(filter));
    if (chosen.isEmpty())
        return QString();
    const QString path = forceExtension(chosen, extension);
    if (QFileInfo::exists(path)) {
        const QString question = core::FormatLangText(
            core::GetLangText("Resource", "FileExist", "此文件夹中已包含一个名为\" %s \"的文件,\r\n是否替换现有文件?"),
            {QFileInfo(path).fileName()});
        // Any answer other than 1 counts as a refusal and returns empty, just as a cancelled
        // dialog does.
        if (core::AskSure(core::MsgCaption2, question) != 1)
            return QString();
    }
    return path;
}

QString askOpenPath(QWidget *parent, const FileChooser &chooser, const QString &filter)
{
    return (chooser ? chooser : FileChooser(chooseOpenFile))(parent, qtFileFilter(filter));
}

} // namespace attendance
