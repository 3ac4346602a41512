#include "core/forms/FileChooser.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <utility>

namespace core {

namespace {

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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QStringList nameFiltersOf(const QString &dialogFilter)
{
    const QStringList parts = dialogFilter.split(QLatin1Char('|'));
    QStringList filters;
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

QString ChooseFile(const FileChoice &choice)
{
    if (installedChooser())
        return installedChooser()(choice);
    QFileDialog dialog(choice.parent);
    dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(choice.mayBeNew || choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!choice.title.isEmpty())
        dialog.setWindowTitle(choice.title);
    dialog.setNameFilters(nameFiltersOf(choice.filter));
    dialog.setDirectory(choice.folder);
    return run(dialog);
}

QString ChooseSaveFileName(QWidget *parent, const QString &qtFilter)
{
    QFileDialog dialog(parent, QString(), QString(), qtFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return run(dialog);
}

QString ChooseOpenFileName(QWidget *parent, const QString &qtFilter)
{
    QFileDialog dialog(parent, QString(), QString(), qtFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog);
}

QString ChooseFolder(QWidget *parent, const QString &title, const QString &start)
{
    QFileDialog dialog(parent, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return run(dialog);
}

void setFileChooser(std::function<QString(const FileChoice &)> chooser)
{
    installedChooser() = std::move(chooser);
}

} // namespace core
