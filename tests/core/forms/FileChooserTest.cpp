// The program's file chooser: Qt's own dialog, with its lists labelled for screen readers.

#include "core/forms/FileChooser.h"

#include "support/forms/WhenShown.h"

#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <gtest/gtest.h>
#include <functional>
#include <map>

namespace {

// The caption a screen reader reads for a field: the text of its label.
QString labelledBy(QWidget *field)
{
    QAccessibleInterface *accessible = field ? QAccessible::queryAccessibleInterface(field) : nullptr;
    if (!accessible)
        return QString();
    for (const auto &[other, relation] : accessible->relations(QAccessible::Label))
        if (other)
            return other->text(QAccessible::Name);
    return QString();
}

// The folder and file-type lists of every kind of file dialog are labelled by the captions beside them.
TEST(FileChooserTest, TheDialogsListsAreLabelledByTheirCaptions)
{
    const std::pair<const char *, std::function<QString()>> dialogs[] = {
        {"a file", [] {
             core::FileChoice choice;
             choice.filter = QStringLiteral("Firmware file (*.zip)|*.zip");
             return core::ChooseFile(choice);
         }},
        {"a file to write", [] { return core::ChooseSaveFileName(nullptr, QStringLiteral("Excel (*.xlsx)")); }},
        {"a file to open", [] { return core::ChooseOpenFileName(nullptr, QStringLiteral("Excel (*.xlsx)")); }},
        {"a folder", [] { return core::ChooseFolder(nullptr, QStringLiteral("Folder"), QString()); }},
    };
    for (const auto &[what, choose] : dialogs) {
        SCOPED_TRACE(what);
        std::map<std::string, std::pair<QString, QString>> labelAndCaption;
        testsupport::whenShown<QFileDialog>([&](QFileDialog *dialog) {
            for (const auto &[list, caption] : {std::pair{"lookInCombo", "lookInLabel"}, std::pair{"fileTypeCombo", "fileTypeLabel"}}) {
                auto *label = dialog->findChild<QLabel *>(QLatin1String(caption));
                labelAndCaption[list] = {labelledBy(dialog->findChild<QComboBox *>(QLatin1String(list))),
                                         label ? label->text() : QString()};
            }
            dialog->reject();
        });
        EXPECT_EQ(choose(), QString());
        ASSERT_EQ(labelAndCaption.size(), 2u) << "no dialog";
        for (const auto &[list, labelled] : labelAndCaption) {
            EXPECT_FALSE(labelled.first.isEmpty()) << list;
            EXPECT_EQ(labelled.first, labelled.second) << list;
        }
    }
}

} // namespace
