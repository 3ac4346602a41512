// The program's file chooser: the language files' filter notation as Qt filters, the export
// path's own rules (the extension forced, an existing file replaced only after the operator's
// yes), and Qt's own dialog with its lists labelled for screen readers.

#include "core/forms/FileChooser.h"
#include "support/ScriptedOperatorUi.h"
#include "support/forms/WhenShown.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <map>

namespace {


TEST(FileChooser, FiltersInTheLanguageFilesNotationBecomeQtFilters)
{
    // A bar separates a description from its patterns, and further pairs become Qt's
    // ";;"-separated filters. Semicolons inside a pattern become spaces, and an empty pattern
    // becomes "*".
    const std::pair<const char *, const char *> cases[] = {
        {"Excel文件 (*.xlsx)|*.xlsx", "Excel文件 (*.xlsx)"},
        {"Excel|*.xlsx|All|*.*", "Excel (*.xlsx);;All (*.*)"},
        {"Text|*.txt;*.csv", "Text (*.txt *.csv)"},
        {"Everything|", "Everything (*)"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(core::qtNameFilter(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(FileChooser, AnExportPathGetsItsExtensionAndReplacesAFileOnlyWhenTheOperatorSaysSo)
{
    QTemporaryDir dir;
    testsupport::ScriptedOperatorUi ui;
    QString shownFilter;
    // Stands in for the dialog. It records the filter it was shown and always returns week.xls,
    // whose extension is wrong.
    const core::PathChooser chooser = [&](QWidget *, const QString &filter) {
        shownFilter = filter;
        return dir.filePath(QStringLiteral("week.xls"));
    };
    const QString filter = QStringLiteral("Excel|*.xlsx");
    // The chosen path comes back with its extension replaced by .xlsx. No question is asked,
    // because no file exists there yet.
    EXPECT_EQ(core::askExportPath(nullptr, chooser, filter, QStringLiteral(".xlsx")), dir.filePath(QStringLiteral("week.xlsx")));
    EXPECT_EQ(shownFilter, QStringLiteral("Excel (*.xlsx)"));
    EXPECT_TRUE(ui.questions().empty());

    QFile existing(dir.filePath(QStringLiteral("week.xlsx")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // Once a file exists at the path, the operator is asked. A no answer yields an empty path.
    ui.setNextAnswer(false);
    EXPECT_EQ(core::askExportPath(nullptr, chooser, filter, QStringLiteral(".xlsx")), QString());
    ui.setNextAnswer(true);
    EXPECT_EQ(core::askExportPath(nullptr, chooser, filter, QStringLiteral(".xlsx")), dir.filePath(QStringLiteral("week.xlsx")));
    // One question for each of the two calls made after the file existed.
    EXPECT_EQ(ui.questions().size(), 2u);
}

// The caption a screen reader reads for a field: the text of its label.
QString labelledBy(QWidget *field)
{
    // Guards a null field, since the caller passes the result of findChild, which can be null.
    QAccessibleInterface *accessible = field ? QAccessible::queryAccessibleInterface(field) : nullptr;
    if (!accessible)
        return QString();
    // Returns the name of the first non-null label relation, or an empty string when the field has
    // none.
    for (const auto &[other, relation] : accessible->relations(QAccessible::Label))
        if (other)
            return other->text(QAccessible::Name);
    return QString();
}

// The folder and file-type lists of every kind of file dialog are labelled by the captions beside them.
TEST(FileChooser, TheDialogsListsAreLabelledByTheirCaptions)
{
    // Each entry opens one kind of file dialog. Passing an empty chooser lets askExportPath and
    // askOpenPath fall back to Qt's QFileDialog.
    const std::pair<const char *, std::function<QString()>> dialogs[] = {
        {"a file", [] {
             core::FileChoice choice;
             choice.filter = QStringLiteral("Firmware file (*.zip)|*.zip");
             return core::ChooseFile(choice);
         }},
        {"a file to write", [] { return core::askExportPath(nullptr, {}, QStringLiteral("Excel|*.xlsx"), QStringLiteral(".xlsx")); }},
        {"a file to open", [] { return core::askOpenPath(nullptr, {}, QStringLiteral("Excel|*.xlsx")); }},
        {"a folder", [] {
             core::FileChoice choice;
             choice.folderOnly = true;
             choice.title = QStringLiteral("Folder");
             return core::ChooseFile(choice);
         }},
    };
    for (const auto &[what, choose] : dialogs) {
        SCOPED_TRACE(what);
        std::map<std::string, std::pair<QString, QString>> labelAndCaption;
        testsupport::whenShown<QFileDialog>([&](QFileDialog *dialog) {
            // These are object names of widgets in Qt's own widget-based file dialog. Each combo
            // box's accessible label is recorded next to the caption label's text.
            for (const auto &[list, caption] : {std::pair{"lookInCombo", "lookInLabel"}, std::pair{"fileTypeCombo", "fileTypeLabel"}}) {
                auto *label = dialog->findChild<QLabel *>(QLatin1String(caption));
                labelAndCaption[list] = {labelledBy(dialog->findChild<QComboBox *>(QLatin1String(list))),
                                         label ? label->text() : QString()};
            }
            // Rejecting the dialog makes every chooser return an empty string, which the next
            // lines check.
            dialog->reject();
        });
        EXPECT_EQ(choose(), QString());
        // Both entries are present only if the callback ran, which proves the dialog was actually
        // shown.
        ASSERT_EQ(labelAndCaption.size(), 2u) << "no dialog";
        for (const auto &[list, labelled] : labelAndCaption) {
            EXPECT_FALSE(labelled.first.isEmpty()) << list;
            EXPECT_EQ(labelled.first, labelled.second) << list;
        }
    }
}

} // namespace
