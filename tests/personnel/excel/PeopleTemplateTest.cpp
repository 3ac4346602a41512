// The shipped employee templates (dist/ACMode/<language>.xlsx) carry the headings of their
// language file; when the texts change, tests/support/tools/acmode-templates remakes them.

#include "core/language/LanguageTexts.h"
#include "personnel/excel/PeopleWorkbook.h"
#include "platform/spreadsheet/SheetReader.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(PeopleTemplate, EveryLanguageShipsATemplateWithItsHeadings)
{
    testsupport::TempProgramFolder folder;
    const QDir dist(QStringLiteral(PALVENORA_DIST_DIR));
    // Each language file's complete base name picks its template, so Languages/English.lng is
    // checked against ACMode/English.xlsx.
    const auto languages = QDir(dist.filePath(QStringLiteral("Languages"))).entryInfoList({QStringLiteral("*.lng")}, QDir::Files);
    // Requiring at least two language files makes a missing or nearly empty Languages folder fail
    // instead of passing with no template checked.
    ASSERT_GE(languages.size(), 2);
    for (const QFileInfo &file : languages) {
        const QString language = file.completeBaseName();
        core::setCurrentLanguage(language);
        // The headings are read after the language switch, so they are that language's texts, and
        // only the first kPeopleTemplateColumns fixed headings are compared with the template's
        // first row.
        const QStringList expected = personnel::peopleSheetHeadings(QString()).fixed.mid(0, personnel::kPeopleTemplateColumns);
        QString error;
        const auto rows = platform::spreadsheet::readFirstSheet(dist.filePath(QStringLiteral("ACMode/%1.xlsx").arg(language)), error);
        ASSERT_TRUE(rows.has_value()) << language.toStdString() << ": " << error.toStdString()
                                      << " (remake with tests/support/tools/acmode-templates)";
        ASSERT_FALSE(rows->empty());
        EXPECT_EQ(rows->front(), expected) << language.toStdString() << ": remake with tests/support/tools/acmode-templates";
    }
    // The empty language is set again so later tests don't start in the last language of the loop.
    core::setCurrentLanguage(QString());
}

} // namespace
