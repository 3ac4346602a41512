// Opening a SQLite database rolls back the journal beside it. A journal that this program cannot
// have left there (another user's, a FIFO, a link, one that names a super-journal) is refused
// before SQLite opens anything, and the database, the journal and whatever it names keep their
// bytes; another user's journal is named with its owner, one of the user's own with what is wrong
// with it. Another program's file whose planted journal would not make
// it ours keeps its bytes, its header included.

#include "core/database/ConnectFailure.h"
#include "core/database/DbConnection.h"
#include "core/language/LanguageTexts.h"
#include "support/AliceDatabase.h"
#include "support/CraftedJournal.h"
#include "support/FileBytes.h"
#include "support/QueryRows.h"
#include "support/SqliteFileEdit.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::CraftedJournal;
using testsupport::fileBytes;

constexpr uid_t kNobody = 65534;

DbOpenResult openAt(const QString &path, const QString &connection = QStringLiteral("planted"))
{
    DbConnectionInfo info;
    info.database = path;
    DbOpenResult result = openDatabase(info, connection, MissingSqliteFile::Refuse);
    return result;
}

class PlantedJournal : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCurrentLanguage(QStringLiteral("English"));
        const testsupport::AliceDatabase alice = testsupport::makeAliceDatabase(database, folder.path());
        ours = alice.ours;
        renamed = alice.renamed;
    }
    void TearDown() override
    {
        closeDatabase(QStringLiteral("planted"));
        setCurrentLanguage(language);
    }

    QStringList name(const QString &connection = QStringLiteral("planted")) const
    {
        return testsupport::queryRows(QSqlDatabase::database(connection),
                                      QStringLiteral("select Name from Userinfo where Userid = '1'"));
    }

    // A journal whose rollback would rename person 1 to "Mallory".
    CraftedJournal renaming() const { return testsupport::journalTurning(database, renamed); }

    // The refusal of another user's journal: the journal and its owner named, nothing opened,
    // nothing beside the file made.
    void expectRefused(const DbOpenResult &r, const QString &owner) const
    {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, ConnectFailure::ForeignJournal) << r.error.toStdString();
        ASSERT_EQ(r.files.size(), 2);
        EXPECT_EQ(r.files[0], journal);
        EXPECT_TRUE(r.files[1].contains(owner)) << r.files[1].toStdString();
        const QString cause = connectFailureText(r.failure, r.files);
        EXPECT_TRUE(cause.contains(journal) && cause.contains(owner)) << cause.toStdString();
        expectNothingBeside();
    }

    // The refusal of a journal of the user's own: what is wrong with it, and no word of its owner
    // starting the program (that is the user).
    void expectUnusable(const DbOpenResult &r, const char *fault, const char *said) const
    {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, ConnectFailure::UnusableJournal) << r.error.toStdString();
        EXPECT_EQ(r.files, (QStringList{journal, QString::fromLatin1(fault)}));
        const QString cause = connectFailureText(r.failure, r.files);
        EXPECT_TRUE(cause.contains(journal) && cause.contains(QString::fromLatin1(said))) << cause.toStdString();
        EXPECT_FALSE(cause.contains(QStringLiteral("owner"))) << cause.toStdString();
        expectNothingBeside();
    }

    void expectNothingBeside() const
    {
        for (const char *side : {"-wal", "-shm"})
            EXPECT_FALSE(QFileInfo::exists(database + QLatin1String(side))) << side;
    }

    const QString language = currentLanguage();
    testsupport::TempProgramFolder folder;
    const QString database = folder.file(QStringLiteral("DB/Palvenora.db"));
    const QString journal = database + QStringLiteral("-journal");
    QString ours; // the database, in rollback mode
    QString renamed;
};

// Another user's journal beside root's database (which only root can have put in root's own folder
// now, see FolderRuleTest) is refused, though it would be rolled back as root's own.
TEST_F(PlantedJournal, AnotherUsersJournalIsRefusedAndTheOwnersOwnIsRolledBack)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to hand the journal to another user";
    renaming().writeTo(journal);
    ASSERT_EQ(::chown(QFile::encodeName(journal).constData(), kNobody, kNobody), 0);
    const QByteArray file = fileBytes(database);
    const QByteArray planted = fileBytes(journal);

    expectRefused(openAt(database), QString::number(kNobody));
    EXPECT_EQ(fileBytes(database), file);
    EXPECT_EQ(fileBytes(journal), planted);

    // The journal of the database's owner (here the user who starts) is rolled back: it was a real one.
    ASSERT_EQ(::chown(QFile::encodeName(journal).constData(), 0, 0), 0);
    const DbOpenResult r = openAt(database);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(name(), QStringList{QStringLiteral("Mallory")});
    EXPECT_FALSE(QFileInfo::exists(journal));
}

// Journals of the user's own that no start of this program can have left.
TEST_F(PlantedJournal, AJournalThisProgramCannotHaveMadeIsRefusedAndKept)
{
    const QString super = folder.file(QStringLiteral("super-journal"));
    const QString elsewhere = folder.file(QStringLiteral("elsewhere-journal"));
    struct Case {
        const char *name;
        std::function<void()> plant;
        const char *fault;
        const char *said;
    };
    const Case cases[] = {
        {"naming a super-journal of the test's own",
         [&] {
             CraftedJournal j = renaming();
             j.superJournal = QFile::encodeName(super);
             j.writeTo(journal);
         },
         "super-journal", "names a super-journal"},
        {"naming a super-journal that is not there",
         [&] {
             CraftedJournal j = renaming();
             j.superJournal = QFile::encodeName(folder.file(QStringLiteral("gone")));
             j.writeTo(journal);
         },
         "super-journal", "names a super-journal"},
        {"a symbolic link to a journal",
         [&] {
             renaming().writeTo(elsewhere);
             ASSERT_TRUE(QFile::link(elsewhere, journal));
         },
         "link", "is a symbolic link"},
        {"a second link of a journal",
         [&] {
             renaming().writeTo(elsewhere);
             ASSERT_EQ(::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(journal).constData()), 0);
         },
         "second-name", "has more than one name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(journal);
        QFile::remove(elsewhere);
        {
            QFile file(super);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QFile::encodeName(journal) + '\0');
        }
        c.plant();
        const QByteArray file = fileBytes(database);
        const QByteArray planted = fileBytes(journal);
        const QByteArray superBefore = fileBytes(super);
        const bool link = QFileInfo(journal).isSymLink();

        expectUnusable(openAt(database), c.fault, c.said);
        EXPECT_EQ(fileBytes(database), file);
        EXPECT_EQ(fileBytes(journal), planted);
        EXPECT_EQ(QFileInfo(journal).isSymLink(), link);
        EXPECT_EQ(fileBytes(super), superBefore);
    }
}

// A FIFO where the journal goes: the open would wait for a writer for good.
TEST_F(PlantedJournal, AFifoInPlaceOfTheJournalIsRefusedWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
    const QByteArray file = fileBytes(database);
    auto opened = std::async(std::launch::async, [&] {
        DbOpenResult r = openAt(database, QStringLiteral("planted-fifo"));
        closeDatabase(QStringLiteral("planted-fifo"));
        return r;
    });
    // Far above any honest refusal, which reads nothing; a hung open is let go so the test ends.
    if (opened.wait_for(std::chrono::minutes(5)) != std::future_status::ready) {
        ADD_FAILURE() << "the open waits on the FIFO";
        ::close(::open(QFile::encodeName(journal).constData(), O_WRONLY | O_NONBLOCK));
    }
    expectUnusable(opened.get(), "not-a-file", "is not a regular file");
    EXPECT_EQ(fileBytes(database), file);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(journal).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Another program's file with a journal that the look through the journal took for one making it
// ours, where SQLite's rollback does not: nothing is rolled back, and no journal mode is written.
TEST_F(PlantedJournal, AnotherProgramsFileKeepsItsBytesWhenItsJournalDoesNotMakeItOurs)
{
    // Another program's file, with more pages than ours.
    const QString theirs = testsupport::sqliteFileWith(
        folder.file(QStringLiteral("theirs.db")),
        {QStringLiteral("create table Visitors(Userid text, Name text)"),
         QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                        "insert into Visitors select i, printf('%0400d', i) from n")});
    struct Case {
        const char *name;
        QString file; // the file as it stands
        CraftedJournal planted;
        ConnectFailure cause;
    };
    CraftedJournal trailer = testsupport::journalTurning(theirs, ours);
    trailer.superJournal = QFile::encodeName(folder.file(QStringLiteral("gone")));
    CraftedJournal badPastCount = testsupport::journalTurning(ours, theirs);
    badPastCount.badRecordPastCount = true;
    const Case cases[] = {
        // Not played, as its super-journal is not there.
        {"a super-journal trailer", theirs, trailer, ConnectFailure::UnusableJournal},
        // The rollback skips the bad record and puts back the other program's pages.
        {"a bad record past the page count before page 1", ours, badPastCount, ConnectFailure::NotOurs},
    };
    const QString path = folder.file(QStringLiteral("DB/planted.db"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(c.file, path));
        c.planted.writeTo(path + QStringLiteral("-journal"));
        const QByteArray file = fileBytes(path);
        const QByteArray planted = fileBytes(path + QStringLiteral("-journal"));

        const DbOpenResult r = openAt(path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, c.cause) << r.error.toStdString();
        EXPECT_EQ(fileBytes(path).left(100).toHex().toStdString(), file.left(100).toHex().toStdString())
            << "the header, its journal mode included";
        EXPECT_EQ(fileBytes(path), file);
        EXPECT_EQ(fileBytes(path + QStringLiteral("-journal")), planted);
    }
}

} // namespace
