// A restore writes its own copies beside the database, in DB/, and SQLite reads what lies there as
// part of them: where another user may change DB/ by the time a copy is opened, nothing is
// restored, and the box names the folders in the operator's language (err.log keeps the technical
// words).

#include "core/database/BackupDatabase.h"
#include "core/database/DbConnection.h"
#include "core/database/RestoreDatabase.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/BackupRestoreRuns.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace core;
using testsupport::Backend;

const QDateTime kMorning(QDate(2026, 3, 4), QTime(8, 15, 0));

// The box's words for DB/ at fault, in each language.
struct Words {
    const char *language; // empty: Chinese, the built-in texts
    const char *lead;
};
constexpr Words kWords[] = {
    {"", "未恢复任何内容：数据库所在的以下文件夹可能被其他用户更改，他们可以在数据库旁放入自己的文件。"},
    {"English",
     "Nothing was restored: other users may be able to change the folders below, where the database "
     "lies, and put files of their own beside it."},
};

class RestoreFolderRuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCurrentLanguage(QString());
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        ini = openAttIni();
    }
    void TearDown() override
    {
        setMode(0700);
        closeDatabase(kLogWriter);
        setCurrentLanguage(QString());
    }

    QString dbFolder() const { return QFileInfo(database.info().sqliteFilePath()).canonicalPath(); }
    bool setMode(mode_t mode) const { return ::chmod(QFile::encodeName(dbFolder()).constData(), mode) == 0; }
    QString backUp()
    {
        const BackupReport report =
            testsupport::backUpWaiting(*ini, {database.info(), [] { return false; }, QStringLiteral("Back up")});
        EXPECT_EQ(report.outcome, BackupOutcome::Done) << report.error.toStdString();
        return report.file;
    }
    // Writes into `backup` through a connection that keeps its writes in the "-wal" beside it.
    void writeIntoItsLog(const QString &backup)
    {
        testsupport::writeIntoItsLog(backup, kLogWriter, QStringLiteral("insert into Userinfo(Userid, Name) values('9', 'Nine')"));
    }
    RestoreOutcome restore(const QString &chosen, const std::function<void()> &onRelease = {})
    {
        RestoreEnvironment env;
        env.serverIsLocal = [] { return true; };
        env.chooseFile = [chosen](const QString &) { return chosen; };
        env.releaseDatabase = [this, onRelease] {
            ++released;
            closeDatabase(database.connectionName());
            if (onRelease)
                onRelease();
        };
        env.reopenDatabase = [this] { ++reopened; };
        return testsupport::restoreWaiting(database.info(), env);
    }
    QString box() const { return ui.infos().empty() ? QString() : ui.infos().back().message; }
    // The files in DB/ besides the database's own.
    QStringList strayFiles() const
    {
        QStringList files = QDir(dbFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        files.removeIf([](const QString &name) {
            return name.startsWith(QStringLiteral("Palvenora.db")) || name == QLatin1String(".keep");
        });
        return files;
    }

    const QString kLogWriter = QStringLiteral("restore-log-writer");
    testsupport::SchemaDatabase database{Backend::Sqlite};
    testsupport::ScriptedOperatorUi ui;
    platform::ManualClock clock{kMorning};
    std::unique_ptr<platform::IniFile> ini;
    int released = 0;
    int reopened = 0;
};

// The backup's log is folded into the restore's copy in DB/ before the database is let go: DB/
// open to others by then refuses the restore there, with the database kept open.
TEST_F(RestoreFolderRuleTest, DbOpenToOthersBeforeTheLogIsFoldedRefusesTheRestore)
{
    const QString backup = backUp();
    ASSERT_NO_FATAL_FAILURE(writeIntoItsLog(backup));
    for (const Words &words : kWords) {
        SCOPED_TRACE(words.language);
        setCurrentLanguage(QString::fromLatin1(words.language));
        released = 0;
        ASSERT_TRUE(setMode(0777));
        const RestoreOutcome outcome = restore(backup);
        ASSERT_TRUE(setMode(0700));
        EXPECT_EQ(outcome, RestoreOutcome::Failed);
        EXPECT_EQ(released, 0) << "refused before the database is let go";
        const QString lead = QString::fromUtf8(words.lead) + QLatin1Char('\n');
        EXPECT_TRUE(box().contains(lead)) << box().toStdString();
        EXPECT_TRUE(box().section(lead, 1).contains(dbFolder())) << box().toStdString();
        EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(QLatin1Char(' ')).toStdString();
    }
}

// The safety copy of the database ("<database>.dat") is written once the database was let go:
// DB/ open to others by then fails the restore with the folder named, the data as it was.
TEST_F(RestoreFolderRuleTest, DbOpenToOthersAtTheSafetyCopyFailsTheRestore)
{
    const QString backup = backUp();
    for (const Words &words : kWords) {
        SCOPED_TRACE(words.language);
        setCurrentLanguage(QString::fromLatin1(words.language));
        reopened = 0;
        const RestoreOutcome outcome = restore(backup, [this] { setMode(0777); });
        ASSERT_TRUE(setMode(0700));
        EXPECT_EQ(outcome, RestoreOutcome::Failed);
        EXPECT_EQ(reopened, 1);
        const QString lead = QString::fromUtf8(words.lead) + QLatin1Char('\n');
        EXPECT_TRUE(box().contains(lead)) << box().toStdString();
        EXPECT_TRUE(box().section(lead, 1).contains(dbFolder())) << box().toStdString();
        EXPECT_FALSE(box().contains(QStringLiteral("other users may write"))) << "err.log's words stay there";
        EXPECT_FALSE(QFileInfo::exists(database.info().sqliteFilePath() + QStringLiteral(".dat")));
    }
}

} // namespace
