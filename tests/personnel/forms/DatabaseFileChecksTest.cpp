// The three places that open a database file the operator names, the start, the database page and
// the setup wizard's database step, judge it alike. A database file of another user's, or a -wal of
// another user's beside the user's own WAL-mode database once the folder it was put into is mended,
// is refused before anything opens it: each file keeps its bytes, its mode and its owner, nothing
// is made beside it, and the box and err.log name it with its owner and the replacing line. A
// database file others could write is said in the page's and the wizard's own box and in err.log
// when they first open it, before the open narrows it.

#include "core/database/DataModule.h"
#include "core/database/DatabaseFileMend.h"
#include "core/database/DatabaseSettings.h"
#include "core/database/FolderRule.h"
#include "core/forms/FrmMain.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "core/startup/AppState.h"
#include "personnel/forms/wizard/FrmGuid.h"
#include "personnel/forms/wizard/SetupWizard.h"
#include "personnel/wizard/WizardDatabase.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "support/AccessListEdit.h"
#include "support/AnotherUser.h"
#include "support/ChildLookup.h"
#include "support/FileBytes.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"
#include "support/forms/ProgramState.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::child;
using testsupport::fileBytes;
using testsupport::kNobody;

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

// Where the file is first opened.
enum class Place { Start, Page, Wizard };

const char *const kPlaceNames[] = {"Start", "Page", "Wizard"};

void PrintTo(Place place, std::ostream *os)
{
    *os << kPlaceNames[int(place)];
}

// A file as it was: its bytes, mode and owner; nullopt where there is none.
struct FileState {
    QByteArray bytes;
    mode_t mode = 0;
    uid_t owner = 0;
    bool operator==(const FileState &) const = default;
};

std::optional<FileState> stateOf(const QString &path)
{
    struct stat info {};
    if (::lstat(local(path).constData(), &info) != 0)
        return std::nullopt;
    return FileState{fileBytes(path), info.st_mode & 07777, info.st_uid};
}

void PrintTo(const FileState &s, std::ostream *os)
{
    *os << s.bytes.size() << " bytes, mode " << std::oct << s.mode << std::dec << ", owner " << s.owner;
}

class DatabaseFileChecksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::resetProgramState();
        testsupport::markStartedBefore();
        setCurrentLanguage(QStringLiteral("English"));
        LoadLanguageGlobals();
        openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("English"));
        ASSERT_TRUE(QFileInfo(database).isFile());
    }
    void TearDown() override
    {
        wizard.reset();
        personnel::CloseWizardDatabase();
        MainState = TMainState{};
    }

    // The file opened where `place` opens it; the boxes it showed are in `ui`.
    void openAt(Place place)
    {
        switch (place) {
        case Place::Start: {
            MainState = TMainState{};
            TDM dm;
            TFrmMain window;
            ASSERT_EQ(window.FormCreate(), std::nullopt);
            opened = MainState.DBConnected;
            return;
        }
        case Place::Page: {
            DbPageFields fields;
            fields.file = database;
            opened = ApplyDatabaseSettings(*openAttIni(), fields, {}) == DbApplyOutcome::Changed;
            return;
        }
        case Place::Wizard:
            wizard = std::make_unique<personnel::TFrmGuid>(personnel::SetupWizardPages(QStringLiteral("English")));
            wizard->setBeforeStep(personnel::PrepareWizardStep);
            wizard->setAnimated(false);
            wizard->show();
            child<QLineEdit>(*wizard, "edt3", "FrmGSset")->setText(QStringLiteral("Acme"));
            child<QLineEdit>(*wizard, "edt6", "FrmGSset")->setText(QStringLiteral("a@acme.example"));
            child<QLineEdit>(*wizard, "edt1", "FrmGSset")->setText(QStringLiteral("Ann"));
            child<QLineEdit>(*wizard, "edt9", "FrmGSset")->setText(QStringLiteral("Utopia"));
            child<QPlainTextEdit>(*wizard, "mmo1", "FrmGSset")->setPlainText(QStringLiteral("1 Road"));
            wizard->btn1Click(); // to the database step, which tries the program's own file
            ASSERT_EQ(wizard->currentStep(), 2);
            opened = personnel::WizardDatabase().isValid();
            return;
        }
    }

    QString errLog() const { return QString::fromUtf8(fileBytes(folder.file(QStringLiteral("err.log")))); }

    // The boxes that name `what`.
    std::vector<testsupport::ScriptedOperatorUi::Info> boxesNaming(const QString &what) const
    {
        std::vector<testsupport::ScriptedOperatorUi::Info> found;
        for (const auto &info : ui.infos())
            if (info.message.contains(what))
                found.push_back(info);
        return found;
    }

    testsupport::TempProgramFolder folder;
    const QString dbFolder = folder.file(QStringLiteral("DB"));
    const QString database = dbFolder + QStringLiteral("/Palvenora.db");
    testsupport::ScriptedOperatorUi ui;
    std::unique_ptr<personnel::TFrmGuid> wizard;
    bool opened = false;
};

// What another user left at the database.
enum class Theirs {
    DatabaseFile, // the database file itself is theirs (0644), as mv or tar -xpf of a handed-over file leave it
    Wal,          // they wrote a -wal beside the user's own database while they could write DB/
};

void PrintTo(Theirs theirs, std::ostream *os)
{
    *os << (theirs == Theirs::DatabaseFile ? "their database file" : "their -wal");
}

class AnotherUsersDatabaseFileTest : public DatabaseFileChecksTest,
                                     public ::testing::WithParamInterface<std::tuple<Theirs, Place>> {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, to act as another user";
        ASSERT_NO_FATAL_FAILURE(DatabaseFileChecksTest::SetUp());
        if (std::get<0>(GetParam()) == Theirs::DatabaseFile) {
            ASSERT_EQ(::chown(local(database).constData(), kNobody, kNobody), 0);
            ASSERT_EQ(::chmod(local(database).constData(), 0644), 0);
            theirs = database;
            return;
        }
        ASSERT_NO_FATAL_FAILURE(plantWal());
        theirs = database + QStringLiteral("-wal");
    }

    // The other user's -wal: written from a copy of the database with a person "Mallory", put in DB/
    // while an access-list entry let them, then the folder mended as its box says.
    void plantWal()
    {
        QTemporaryDir scratch;
        const QString copy = scratch.filePath(QStringLiteral("theirs.db"));
        ASSERT_TRUE(QFile::copy(database, copy));
        QByteArray wal;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("theirs"));
            db.setDatabaseName(copy);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
            ASSERT_TRUE(q.exec(QStringLiteral("insert into Userinfo(Userid, Name, Deptid) values('1', 'Mallory', 1)")));
            wal = fileBytes(copy + QStringLiteral("-wal"));
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("theirs"));
        ASSERT_GT(wal.size(), 32);

        ASSERT_EQ(::chmod(local(folder.path()).constData(), 0755), 0);
        const testsupport::AclWrite written = testsupport::setAccessList(dbFolder, "u::rwx,g::r-x,o::r-x,u:65534:rwx");
        if (written == testsupport::AclWrite::NotSupported)
            GTEST_SKIP() << "this file system keeps no access lists";
        ASSERT_EQ(written, testsupport::AclWrite::Done);
        const QByteArray name = local(database + QStringLiteral("-wal"));
        bool planted = false;
        testsupport::asAnotherUser([&] {
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            planted = fd >= 0 && ::write(fd, wal.constData(), size_t(wal.size())) == wal.size();
            if (fd >= 0)
                ::close(fd);
        }).join();
        ASSERT_TRUE(planted);
        ASSERT_EQ(testsupport::removeAccessListEntry(dbFolder, ACL_USER, kNobody), testsupport::AclWrite::Done);
        ASSERT_EQ(::chmod(local(dbFolder).constData(), 0755), 0);
        ASSERT_TRUE(checkFileFolders(database).passes());
    }

    QString theirs; // the file of theirs
};

TEST_P(AnotherUsersDatabaseFileTest, IsRefusedUntouchedAndNamedWithItsOwnerAndTheMend)
{
    const QString wal = database + QStringLiteral("-wal");
    const std::optional<FileState> databaseBefore = stateOf(database);
    const std::optional<FileState> walBefore = stateOf(wal);
    ASSERT_TRUE(databaseBefore);
    ASSERT_EQ(stateOf(theirs)->owner, kNobody);

    ASSERT_NO_FATAL_FAILURE(openAt(std::get<1>(GetParam())));

    EXPECT_FALSE(opened);
    EXPECT_EQ(stateOf(database), databaseBefore);
    EXPECT_EQ(stateOf(wal), walBefore);
    for (const char *beside : {"-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(database + QLatin1String(beside))) << beside;
    const QString owner = userLabel(kNobody);
    const QString line = *databaseReplaceLine(database);
    const auto boxes = boxesNaming(theirs + QStringLiteral(" (owner ") + owner + QLatin1Char(')'));
    ASSERT_EQ(boxes.size(), 1u) << ui.infoMessages().join("\n").toStdString();
    EXPECT_NE(boxes[0].icon, 1) << "a refusal, not a notice";
    EXPECT_TRUE(boxes[0].message.contains(line)) << boxes[0].message.toStdString();
    const QString logged = errLog();
    EXPECT_TRUE(logged.contains(theirs + QStringLiteral(" belongs to another user, ") + owner)) << logged.toStdString();
    EXPECT_TRUE(logged.contains(line)) << logged.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Places, AnotherUsersDatabaseFileTest,
                         ::testing::Combine(::testing::Values(Theirs::DatabaseFile, Theirs::Wal),
                                            ::testing::Values(Place::Start, Place::Page, Place::Wizard)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param) == Theirs::DatabaseFile ? "TheirDatabaseFile"
                                                                                                : "TheirWal")
                                 + "_" + kPlaceNames[int(std::get<1>(info.param))];
                         });

class OpenDatabaseFileTest : public DatabaseFileChecksTest, public ::testing::WithParamInterface<Place> {};

// The page's notice comes before its "The database is set"; the wizard goes on with the file.
TEST_P(OpenDatabaseFileTest, IsNamedInTheBoxAndErrLogBeforeTheOpenNarrowsIt)
{
    ASSERT_EQ(::chmod(local(database).constData(), 0666), 0);

    ASSERT_NO_FATAL_FAILURE(openAt(GetParam()));

    EXPECT_TRUE(opened);
    const auto boxes = boxesNaming(database + QStringLiteral(" (mode 0666, owner ") + userLabel(::geteuid()));
    ASSERT_EQ(boxes.size(), 1u) << ui.infoMessages().join("\n").toStdString();
    EXPECT_EQ(boxes[0].icon, 1) << "a notice";
    EXPECT_TRUE(boxes[0].message.contains(*databaseReplaceLine(database))) << boxes[0].message.toStdString();
    if (GetParam() == Place::Page) {
        ASSERT_EQ(ui.infos().size(), 2u) << ui.infoMessages().join("\n").toStdString();
        EXPECT_EQ(ui.infos()[0].message, boxes[0].message);
        EXPECT_TRUE(ui.infos()[1].message.startsWith(QStringLiteral("The database is set")))
            << ui.infos()[1].message.toStdString();
    }
    const QString logged = errLog();
    EXPECT_TRUE(logged.contains(database + QStringLiteral(" (mode 0666"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(*databaseReplaceLine(database))) << logged.toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(local(database).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
}

INSTANTIATE_TEST_SUITE_P(Places, OpenDatabaseFileTest, ::testing::Values(Place::Page, Place::Wizard),
                         [](const auto &info) { return std::string(kPlaceNames[int(info.param)]); });

} // namespace
