#include "core/forms/FileChooser.h"

#include <QFileDialog>

namespace core {

namespace {

std::function<QString(const FileChoice &)> &installedChooser()
{
    static std::function<QString(const FileChoice &)> f;
    return f;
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void setFileChooser(std::function<QString(const FileChoice &)> chooser)
{
    installedChooser() = std::move(chooser);
}

} // namespace core
