// A new SQLite database is made from sql/createdb_sqlite.sql: where that script is missing, the
// refusal names it with the system's words, never as a script that others may change, alone or
// after the database's own folders that fail the folder rule.

#include "core/database/ConnectFailure.h"
#include "core/database/DbConnection.h"
#include "core/language/LanguageTexts.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace core;

// One missing-script case: whether the new database's folder is also opened to everybody, and the
// failure openDatabase must report then. With the open folder the failure becomes
// CannotMakeDatabase, yet the script's cause still ends the text.
struct MissingScriptCase {
    const char *name;
    bool databaseFolderOpen; // the new database's folder writable by everybody as well
    ConnectFailure failure;
};

// Lets gtest show a case by its name alone in messages and test names, instead of its raw bytes.
void PrintTo(const MissingScriptCase &c, std::ostream *os)
{
    *os << c.name;
}

class MissingCreationScriptTest : public ::testing::TestWithParam<MissingScriptCase> {
protected:
    // English is set so the expected sentences below match word for word; TearDown clears it so
    // later tests start with no language chosen.
    void SetUp() override { setCurrentLanguage(QStringLiteral("English")); }
    void TearDown() override { setCurrentLanguage(QString()); }

    testsupport::TempProgramFolder folder;
};

TEST_P(MissingCreationScriptTest, TheScriptIsNamedWithTheSystemsWordsAndNothingIsMade)
{
    const MissingScriptCase &c = GetParam();
    // The script is deleted before opening, so reading it fails with ENOENT, whose system text "No
    // such file or directory" the last line must quote.
    const QString script = creationScriptPath(true);
    ASSERT_TRUE(QFile::remove(script));
    const QString databaseFolder = QDir::cleanPath(folder.file(QStringLiteral("New")));
    ASSERT_TRUE(QDir().mkpath(databaseFolder));
    if (c.databaseFolderOpen) {
        ASSERT_EQ(::chmod(QFile::encodeName(databaseFolder).constData(), 0777), 0);
    }
    DbConnectionInfo info;
    info.database = databaseFolder + QStringLiteral("/New.db");
    const QString connection = QStringLiteral("missing-script-") + QUuid::createUuid().toString(QUuid::Id128);

    const DbOpenResult opening = openDatabase(info, connection, MissingSqliteFile::Create);
    // A wrong success still closes its connection, so the failed expectations leave nothing open
    // behind them.
    if (opening.ok)
        closeDatabase(connection);
    EXPECT_FALSE(opening.ok);
    EXPECT_EQ(opening.failure, c.failure);
    EXPECT_FALSE(QFileInfo::exists(info.database));

    const QString said = connectFailureText(opening.failure, opening.files);
    // Each cause is one line of the text: with the open folder there are two, the folder's first
    // and the script's last; alone, just one.
    const QStringList lines = said.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.back(),
              QStringLiteral("Cause: the script the database is made from, ") + script
                  + QStringLiteral(", cannot be read (No such file or directory), so no database was made."))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("may change the scripts"))) << said.toStdString();
    if (c.databaseFolderOpen) {
        // The database's folder first, with its mend.
        EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Cause: other users could put a file beside the database")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("chmod go-w -- ") + databaseFolder + QLatin1Char('.')))
            << said.toStdString();
    } else {
        EXPECT_EQ(lines.size(), 1) << said.toStdString();
    }
}

// The last argument names each instance after its case, so results read as
// Folders/MissingCreationScriptTest.…/ScriptAlone and …/AfterAnOpenDatabaseFolder.
INSTANTIATE_TEST_SUITE_P(
    Folders, MissingCreationScriptTest,
    ::testing::Values(MissingScriptCase{"ScriptAlone", false, ConnectFailure::ScriptUnreadable},
                      MissingScriptCase{"AfterAnOpenDatabaseFolder", true, ConnectFailure::CannotMakeDatabase}),
    [](const ::testing::TestParamInfo<MissingScriptCase> &info) { return std::string(info.param.name); });

} // namespace
