// A mend printed in a box is run as printed: each path is one word of the shell after "--", so a
// name with a blank, a quote, "$(...)", a backquote, a leading "-" or a "%1" does what the line
// says and nothing else, in both languages. A name with a control character gets no line: it is
// shown with '?' and the box says to rename it first.

#include "core/language/ShellLine.h"
#include "core/database/FolderRuleText.h"
#include "core/database/TrustedScript.h"
#include "core/language/LanguageTexts.h"
#include "core/startup/ProgramFiles.h"
#include "support/PrintedLine.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace core;
using testsupport::printedLine;
using testsupport::runPrinted;

// Each would run a command of its own, or split into two words, or read as an option, or be filled
// in again, were it not one quoted word.
const char *const kNames[] = {
    "My Backups", "x$(touch PWNED).d", "x`touch PWNED`.d", "Carol's", "-R", "%1%s%2", "a;touch PWNED",
};

mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

class ShellLineTest : public ::testing::Test {
protected:
    void TearDown() override { setCurrentLanguage(m_language); }

    // What the line ran besides its own work: anything new in the folder it ran in, or in the
    // folder above the named one.
    QStringList madeBesides(const QString &folder, const QStringList &expected) const
    {
        QStringList made = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString &name : expected)
            made.removeAll(name);
        return made;
    }

    const QString m_language = currentLanguage();
    const testsupport::TempProgramFolder program; // the language files
    QTemporaryDir top;                            // the named folders and files
    QTemporaryDir runsIn;                         // where sh runs, its HOME
};

TEST_F(ShellLineTest, EachPathIsOneWordThatDoesWhatTheLineSays)
{
    for (const char *name : kNames) {
        SCOPED_TRACE(name);
        const QString file = QString::fromUtf8(name);
        const QString path = runsIn.filePath(file);
        QFile made(path);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.close();
        ASSERT_TRUE(setMode(path, 0666));
        // A relative name, so that a leading "-" reaches the command as it is.
        const std::optional<QString> line = shellLine(QStringLiteral("chmod go-w -- %1"), {file});
        ASSERT_TRUE(line);
        EXPECT_EQ(runPrinted(*line, runsIn.path()), 0) << line->toStdString();
        EXPECT_EQ(modeOf(path), mode_t(0644)) << line->toStdString();
        EXPECT_EQ(madeBesides(runsIn.path(), {file}), QStringList()) << line->toStdString();
        ASSERT_TRUE(QFile::remove(path));
    }
}

// The folder rule's mend and the program folder's, through the rule itself on folders of the test's
// own, as the box prints them in each language.
TEST_F(ShellLineTest, TheFolderAndProgramFolderMendsRunAsPrintedInBothLanguages)
{
    struct Printer {
        const char *what;
        const char *start; // where the line begins in the box
        std::function<QString(const QString &folder)> box;
    };
    const Printer printers[] = {
        {"a folder open to others", "chmod go-w -- ",
         [](const QString &folder) { return folderFaultLines(folderTrustFaults(folder).folders); }},
        {"the program folder open to others", "chmod -R go-w -- ",
         [](const QString &folder) { return programFilesText(folder, folderTrustFaults(folder)); }},
    };
    for (const char *language : {"English", "Chinese"}) {
        setCurrentLanguage(QLatin1String(language));
        for (const Printer &printer : printers) {
            for (const char *name : kNames) {
                SCOPED_TRACE(std::string(language) + ", " + printer.what + ", " + name);
                const QString folder = top.filePath(QString::fromUtf8(name));
                const QString inside = folder + QStringLiteral("/Att.ini");
                ASSERT_TRUE(QDir().mkdir(folder));
                QFile made(inside);
                ASSERT_TRUE(made.open(QIODevice::WriteOnly));
                made.close();
                ASSERT_TRUE(setMode(inside, 0666));
                ASSERT_TRUE(setMode(folder, 0777));

                const QString box = printer.box(folder);
                const std::optional<QString> line = printedLine(box, QString::fromLatin1(printer.start));
                ASSERT_TRUE(line) << box.toStdString();
                EXPECT_EQ(runPrinted(*line, runsIn.path()), 0) << line->toStdString();
                EXPECT_EQ(modeOf(folder), mode_t(0755)) << line->toStdString();
                EXPECT_TRUE(folderTrustFaults(folder).empty()) << line->toStdString();
                if (QLatin1String(printer.start).contains(QLatin1String("-R"))) {
                    EXPECT_EQ(modeOf(inside), mode_t(0644)) << line->toStdString();
                }
                EXPECT_EQ(madeBesides(runsIn.path(), {}), QStringList()) << line->toStdString();
                EXPECT_EQ(madeBesides(top.path(), {QString::fromUtf8(name)}), QStringList()) << line->toStdString();
                ASSERT_TRUE(QDir(folder).removeRecursively());
            }
        }
    }
}

TEST_F(ShellLineTest, ANameWithAControlCharacterGetsNoLineButTheWordToRenameItFirst)
{
    setCurrentLanguage(QStringLiteral("English"));
    for (const char *name : {"line\nbreak", "escape\x1b[2J"}) {
        const QString folder = top.filePath(QString::fromUtf8(name));
        SCOPED_TRACE(shownPath(folder).toStdString());
        EXPECT_FALSE(shellLine(QStringLiteral("chmod go-w -- %1"), {folder}));
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_TRUE(setMode(folder, 0777));
        const TrustFaults faults = folderTrustFaults(folder);
        ASSERT_EQ(faults.folders.size(), 1);
        for (const QString &box : {folderFaultLines(faults.folders), programFilesText(folder, faults)}) {
            EXPECT_FALSE(box.contains(QLatin1String("chmod"))) << box.toStdString();
            EXPECT_TRUE(box.contains(QStringLiteral("The name of %1 holds a control character (shown as ?), so no "
                                                    "line can be given to run: rename it first.")
                                         .arg(shownPath(folder))))
                << box.toStdString();
            EXPECT_FALSE(box.contains(QChar(u'\x1b'))) << box.toStdString();
        }
        ASSERT_TRUE(setMode(folder, 0755));
    }
}

} // namespace
