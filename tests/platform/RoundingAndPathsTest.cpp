/*
 * Checks three platform helpers against fixed tables: rounding halves to the even neighbour,
 * forcing one file extension, and finding files under a temporary program folder whatever the
 * letter case of the name asked for.
 */
#include "platform/AppPaths.h"
#include "platform/FileNames.h"
#include "platform/Rounding.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    // Exact halves go to the even integer (2.5 → 2, 3.5 → 4, -2.5 → -2), and anything off the half
    // rounds as usual; 1e12 + 0.5 is still an exact half in a double, so it rounds down to the
    // even 1e12.
    const std::pair<double, std::int64_t> cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7.0, 7}, {1e12 + 0.5, 1000000000000},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(platform::roundHalfEven(in), out) << in;
}

TEST(FileNames, TheExtensionBecomesExactlyTheOneGiven)
{
    // Only the last suffix of the file name is replaced, whatever its case; dots in folder names
    // are left alone (/tmp/a.b/week gains .xlsx), and a leading dot as in .hidden is part of the
    // name, not an extension.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"week", "week.xlsx"},           {"week.XLSX", "week.xlsx"},         {"week.txt", "week.xlsx"},
        {"week.xls", "week.xlsx"},       {"/tmp/a.b/week", "/tmp/a.b/week.xlsx"}, {"/tmp/a.b/w.x.csv", "/tmp/a.b/w.x.xlsx"},
        {"week.xlsx", "week.xlsx"},      {"/tmp/.hidden", "/tmp/.hidden.xlsx"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(platform::forceExtension(QLatin1String(in), QStringLiteral(".xlsx")), QLatin1String(out)) << in;
}

TEST(AppPaths, FilesAreFoundWhateverTheirLetterCase)
{
    testsupport::TempProgramFolder folder;
    folder.writeFile("Images/BackGround_Blue.png", "x");
    EXPECT_EQ(platform::AppPath(), folder.path());
    EXPECT_TRUE(platform::AppPath().endsWith('/'));
    // Backslashes are accepted and each part is matched to its on-disk name ignoring case, so the
    // result carries the real spelling.
    EXPECT_EQ(platform::appFile("images\\background_blue.PNG"), folder.path() + "Images/BackGround_Blue.png");
    // The existing folder still takes its disk spelling while the missing file name is kept as
    // given.
    EXPECT_EQ(platform::appFile("IMAGES/missing.png"), folder.path() + "Images/missing.png");
    // A folder that does not exist keeps everything as given, and a trailing slash survives.
    EXPECT_EQ(platform::appFile("NoDir/x.txt"), folder.path() + "NoDir/x.txt");
    EXPECT_EQ(platform::appFile("Log/"), folder.path() + "Log/");
}

} // namespace
