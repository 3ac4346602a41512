// Picking files: the language files' filter notation as Qt filters, and the export path's own
// rules (the extension forced, an existing file replaced only after the operator's yes).

#include "core/forms/FileChooser.h"
#include "support/ScriptedOperatorUi.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FileChooser, FiltersInTheLanguageFilesNotationBecomeQtFilters)
{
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
    const core::PathChooser chooser = [&](QWidget *, const QString &filter) {
        shownFilter = filter;
        return dir.filePath(QStringLiteral("week.xls"));
    };
    const QString filter = QStringLiteral("Excel|*.xlsx");
    EXPECT_EQ(core::askExportPath(nullptr, chooser, filter, QStringLiteral(".xlsx")), dir.filePath(QStringLiteral("week.xlsx")));
    EXPECT_EQ(shownFilter, QStringLiteral("Excel (*.xlsx)"));
    EXPECT_TRUE(ui.questions().empty());

    QFile existing(dir.filePath(QStringLiteral("week.xlsx")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    ui.setNextAnswer(false);
    EXPECT_EQ(core::askExportPath(nullptr, chooser, filter, QStringLiteral(".xlsx")), QString());
    ui.setNextAnswer(true);
    EXPECT_EQ(core::askExportPath(nullptr, chooser, filter, QStringLiteral(".xlsx")), dir.filePath(QStringLiteral("week.xlsx")));
    EXPECT_EQ(ui.questions().size(), 2u);
}

} // namespace
