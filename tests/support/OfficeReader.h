#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace testsupport {

// Reads files back with outside programs, as another program would: LibreOffice (headless) for
// .xlsx, poppler for PDF. A missing program skips the test, except under CI (CI=true), where it
// fails: scripts/install-deps installs them.
//
// LibreOffice's first start in a new profile builds that profile, which takes longer than the
// conversion itself. The profile is built once per run, in PALVENORA_OFFICE_PROFILE (scripts/test
// sets it, and builds the profile there as here before any test runs) or else in a folder of this
// user's under the temporary folder, and each start gets a copy of it: instances running at the same
// time never share one. A start that does not end in time is said as a time-out, with its limit
// and the time it took.

// One cell of a sheet as LibreOffice read it: its type ("string", "float", "boolean", "date",
// "" for empty) and the text it shows.
struct OfficeCell {
    QString type;
    QString text;
};
using OfficeSheet = std::vector<std::vector<OfficeCell>>;

// The first sheet of a workbook, read by LibreOffice (converted to flat ODF). nullopt with the
// reason in `error` when it could not be read.
std::optional<OfficeSheet> readSheetWithOffice(const QString &xlsxPath, QString &error);

// The first sheet of each workbook, in the order given, read by one LibreOffice start (each start
// costs seconds, far more on a loaded machine). The files' base names must differ.
std::optional<std::vector<OfficeSheet>> readSheetsWithOffice(const QStringList &xlsxPaths, QString &error);

// Converts a file with LibreOffice (headless) to `filter` (e.g. "xls:MS Excel 97", "xlsx") into
// `outDir`; the new file's path, or nullopt with the reason in `error`.
std::optional<QString> convertWithOffice(const QString &path, const QString &filter, const QString &outDir,
                                         QString &error);

// `pdfinfo`'s "Page size" and "Pages" lines and `pdftotext -layout`'s text.
struct PdfFacts {
    double widthPt = 0, heightPt = 0;
    int pages = 0;
    QString text;
};
std::optional<PdfFacts> readPdf(const QString &pdfPath, QString &error);

// Whether the tools are there; when not, the reason to skip with (or to fail with under CI).
bool officeAvailable();
bool popplerAvailable();

} // namespace testsupport

// Skips (or under CI fails) a test when a reader program is missing.
#define PALVENORA_REQUIRE_TOOL(available, name)                                                                        \
    do {                                                                                                               \
        if (!(available)) {                                                                                            \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                   \
                FAIL() << (name) << " is not installed (scripts/install-deps installs it)";                            \
            GTEST_SKIP() << (name) << " is not installed";                                                             \
        }                                                                                                              \
    } while (false)
