// What the start says about the files it runs: an update script in a folder others may write is
// not run and the start names the folder once, then goes on to the log-on; a program folder or an
// executable others may write is said once too (the program runs on), as are the settings file,
// the language file, the updater and the database file when another user could write them. A
// private program folder gets no word at all. A file another process could hold open is replaced by
// its printed line, not narrowed: the updater removed, the language file put back by copy and
// rename; the language file's notice is in the program's built-in words.

#include "core/database/DataModule.h"
#include "core/database/FolderRule.h"
#include "core/forms/FrmMain.h"
#include "core/language/LanguageTexts.h"
#include "core/language/ShellLine.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "core/settings/AttIni.h"
#include "core/settings/ConnectionString.h"
#include "core/startup/AppState.h"
#include "core/startup/ProgramFiles.h"
#include "core/startup/StartupHooks.h"
#include "core/update/UpdateOffer.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/AccessListEdit.h"
#include "support/AnotherUser.h"
#include "support/HeldOpen.h"
#include "support/PrintedLine.h"
#include "support/QueryRows.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"
#include "support/forms/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace core;

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

class ScriptsAndProgramFilesStartTest : public ::testing::Test {
public:
    void SetUp() override
    {
        testsupport::resetProgramState();
        testsupport::markStartedBefore();
        openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("English"));
        // A private copy of the executable, as the build lays it out.
        ASSERT_TRUE(QFile::copy(QStringLiteral("/proc/self/exe"), executable()));
        ASSERT_TRUE(setMode(executable(), 0755));
        folder.writeFile(QStringLiteral("UpSql/sqlite/09_planted.sql"), "create table Planted (a int);");
        ASSERT_TRUE(setMode(script(), 0644));
    }
    void TearDown() override
    {
        startupHooks() = StartupHooks{};
        setOpLogTarget({});
    }

    QString path(const QString &relative) const { return QDir::cleanPath(folder.file(relative)); }
    QString script() const { return path(QStringLiteral("UpSql/sqlite/09_planted.sql")); }
    QString executable() const { return elsewhere.filePath(QStringLiteral("palvenora")); }

    // The program's start up to its log-on.
    void start()
    {
        MainState = TMainState{};
        LoginUser = TLoginUser{};
        const ExecutableForTests running(executable());
        TDM dm;
        TFrmMain window;
        ASSERT_EQ(window.FormCreate(), std::nullopt);
        EXPECT_TRUE(MainState.DBConnected);
        EXPECT_TRUE(MainState.LoggedOn);
        planted = testsupport::queryRows(DM->ADOConnection1(),
                                         QStringLiteral("select count(*) from sqlite_master where name = 'Planted'"))
            == QStringList{QStringLiteral("1")};
    }

    testsupport::TempProgramFolder folder;
    QTemporaryDir elsewhere;
    platform::ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
    bool planted = false; // the planted script ran
};

// The boxes of `ui` that name `what`.
int boxesNaming(const testsupport::ScriptedOperatorUi &ui, const QString &what)
{
    int count = 0;
    for (const auto &info : ui.infos())
        count += info.message.contains(what) ? 1 : 0;
    return count;
}

TEST_F(ScriptsAndProgramFilesStartTest, APrivateProgramFolderRunsItsScriptsWithoutAWord)
{
    // A private updater waiting to be swapped in, readable by all as shipped.
    folder.writeFile(QStringLiteral("Update.exe.tmp"), "updater");
    ASSERT_TRUE(setMode(path(QStringLiteral("Update.exe.tmp")), 0755));
    const testsupport::ScriptedOperatorUi ui;
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(planted);
    EXPECT_FALSE(QFileInfo::exists(script()));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Update.exe"))).isFile()) << "the swap ran before the check";
    EXPECT_TRUE(ui.infoMessages().isEmpty()) << ui.infoMessages().join("\n").toStdString();
}

TEST_F(ScriptsAndProgramFilesStartTest, AnUpdateScriptsFolderOthersMayWriteIsNamedOnceAndNothingRuns)
{
    for (const char *name : {"UpSql/sqlite", "UpSql"}) {
        SCOPED_TRACE(name);
        const QString opened = path(QString::fromLatin1(name));
        const testsupport::ScriptedOperatorUi ui;
        ASSERT_TRUE(setMode(opened, 0777));
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_FALSE(planted);
        EXPECT_TRUE(QFileInfo(script()).isFile());
        EXPECT_FALSE(QFileInfo::exists(script() + QStringLiteral(".failed")));
        ASSERT_EQ(ui.infos().size(), 1u) << ui.infoMessages().join("\n").toStdString();
        const QString said = ui.infos()[0].message;
        EXPECT_EQ(boxesNaming(ui, opened), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("None of the update scripts"))) << said.toStdString();
        EXPECT_EQ(ui.infos()[0].icon, 1) << "the start goes on: a notice";
        QFile errLog(path(QStringLiteral("err.log")));
        ASSERT_TRUE(errLog.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(errLog.readAll()).contains(opened));
        ASSERT_TRUE(setMode(opened, 0755));
    }
}

using StartStep = std::function<bool(ScriptsAndProgramFilesStartTest &)>;

// A program folder or executable opened to others, how it is mended, and the path the box names.
struct OpenProgramFile {
    const char *what;
    StartStep open;
    StartStep mend;
    std::function<QString(ScriptsAndProgramFilesStartTest &)> named;
};

// One box names it, with the program folder's mend, as a notice.
void expectSaidOnce(ScriptsAndProgramFilesStartTest &t, const OpenProgramFile &c)
{
    SCOPED_TRACE(c.what);
    const testsupport::ScriptedOperatorUi ui;
    ASSERT_TRUE(c.open(t));
    ASSERT_NO_FATAL_FAILURE(t.start()); // it refuses nothing
    ASSERT_TRUE(c.mend(t));
    ASSERT_EQ(ui.infos().size(), 1u) << ui.infoMessages().join("\n").toStdString();
    const QString said = ui.infos()[0].message;
    EXPECT_EQ(boxesNaming(ui, c.named(t)), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("chmod -R go-w -- ") + t.path(QString()))) << said.toStdString();
    EXPECT_EQ(ui.infos()[0].icon, 1) << "the program runs on: a notice";
}

TEST_F(ScriptsAndProgramFilesStartTest, AProgramFolderOrExecutableOthersMayWriteIsSaidOnce)
{
    const std::vector<OpenProgramFile> cases{
        // With the database in it, the start refuses the database and names the folder; this is a
        // database kept elsewhere.
        {"the program folder open to everybody",
         [](auto &t) {
             DbConnectionInfo moved;
             moved.database = t.elsewhere.filePath(QStringLiteral("Palvenora.db"));
             openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("DBConnection"),
                                       storedFromConnectionString(toConnectionString(moved)));
             return QFile::rename(t.path(QStringLiteral("DB/Palvenora.db")), moved.database)
                 && setMode(t.folder.path(), 0777);
         },
         [](auto &t) { return setMode(t.folder.path(), 0700); }, [](auto &t) { return t.path(QString()); }},
        {"the executable open to everybody", [](auto &t) { return setMode(t.executable(), 0757); },
         [](auto &t) { return setMode(t.executable(), 0755); }, [](auto &t) { return t.executable(); }},
    };
    for (const OpenProgramFile &c : cases)
        ASSERT_NO_FATAL_FAILURE(expectSaidOnce(*this, c));
}

TEST_F(ScriptsAndProgramFilesStartTest, AnExecutableWritableByAGroupWithAnotherMemberIsSaidOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another group";
    // "nogroup" has a member besides the file's owner: nobody, whose primary group it is.
    expectSaidOnce(*this,
                   {"the executable writable by a group with another member",
                    [](auto &t) {
                        return ::chown(QFile::encodeName(t.executable()).constData(), ::geteuid(), testsupport::kNobody)
                            == 0
                            && setMode(t.executable(), 0775);
                    },
                    [](auto &t) { return setMode(t.executable(), 0755); }, [](auto &t) { return t.executable(); }});
}

mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

// The lines of `text` that name `what`.
QStringList linesNaming(const QString &text, const QString &what)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeIf([&](const QString &line) { return !line.contains(what); });
    return lines;
}

// A file that chooses what the program does, and how another user was let write it.
struct OpenFile {
    const char *what;
    const char *relative; // below the program folder, as judged
    const char *placed;   // what the test opens ("" for `relative`)
    const char *says;     // in the file's line
    bool ownerOnlyAfter;  // the start narrowed it
};

const OpenFile kOpenFiles[] = {
    {"the settings file", "Att.ini", "", "check DBConnection and [System] InitialPassword", true},
    {"the language file in use", "Languages/English.lng", "", "by copy and rename: cp -- NEW ", false},
    {"the updater swapped in at the start", "Update.exe", "Update.exe.tmp", "remove it: rm -- ", false},
    {"the database file", "DB/Palvenora.db", "", "(plain cp, not cp -p)", true},
};

// How the file was opened: by its mode, or by an access-list entry for nobody.
enum class Opening { Mode0666, NobodysEntry };

void PrintTo(const OpenFile &f, std::ostream *os)
{
    *os << f.what;
}

void PrintTo(Opening opening, std::ostream *os)
{
    *os << (opening == Opening::Mode0666 ? "mode 0666" : "u:65534:rw-");
}

class OpenStartFileTest : public ScriptsAndProgramFilesStartTest,
                          public ::testing::WithParamInterface<std::tuple<OpenFile, Opening>> {
protected:
    // The file placed and opened; false when it could not be (skipped for a file system without
    // access lists: `*skip` set).
    bool open(const OpenFile &f, Opening opening, bool *skip)
    {
        QString placed = path(QString::fromLatin1(f.relative));
        if (*f.placed) {
            placed = path(QString::fromLatin1(f.placed));
            folder.writeFile(QString::fromLatin1(f.placed), "updater");
        }
        if (opening == Opening::Mode0666)
            return setMode(placed, 0666);
        const testsupport::AclWrite wrote = testsupport::setAccessList(placed, "u::rw-,g::---,o::---,u:65534:rw-");
        *skip = wrote == testsupport::AclWrite::NotSupported;
        return wrote == testsupport::AclWrite::Done;
    }
};

// The one notice names the file in one line, with what it means, and err.log has it; the
// settings file is judged before the start rewrites it owner-only, the database file before the
// open narrows it.
TEST_P(OpenStartFileTest, IsNamedOnceInTheStartsNoticeAndInErrLog)
{
    const auto &[f, opening] = GetParam();
    const QString named = path(QString::fromLatin1(f.relative));
    bool skip = false;
    const bool opened = open(f, opening, &skip);
    if (skip)
        GTEST_SKIP() << "this file system keeps no access lists";
    ASSERT_TRUE(opened);
    const testsupport::ScriptedOperatorUi ui;
    ASSERT_NO_FATAL_FAILURE(start()); // it refuses nothing
    EXPECT_TRUE(planted);
    ASSERT_EQ(ui.infos().size(), 1u) << ui.infoMessages().join("\n").toStdString();
    EXPECT_EQ(ui.infos()[0].icon, 1) << "the program runs on: a notice";
    const QStringList lines = linesNaming(ui.infos()[0].message, named);
    ASSERT_EQ(lines.size(), 1) << ui.infos()[0].message.toStdString();
    EXPECT_TRUE(lines[0].contains(QString::fromLatin1(f.says))) << lines[0].toStdString();
    const passwd *nobody = ::getpwuid(testsupport::kNobody);
    const QString how = opening == Opening::Mode0666 ? QStringLiteral("mode 0666")
                                                     : QStringLiteral("u:") + QString::fromLocal8Bit(nobody->pw_name);
    EXPECT_TRUE(lines[0].contains(how)) << "as found, before any narrowing: " << lines[0].toStdString();
    if (f.ownerOnlyAfter) {
        EXPECT_EQ(modeOf(named), mode_t(0600));
    }
    QFile errLog(path(QStringLiteral("err.log")));
    ASSERT_TRUE(errLog.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(errLog.readAll());
    EXPECT_EQ(linesNaming(logged, named).size(), 1) << logged.toStdString();
}

INSTANTIATE_TEST_SUITE_P(FilesThatChooseWhatTheProgramDoes, OpenStartFileTest,
                         ::testing::Combine(::testing::ValuesIn(kOpenFiles),
                                            ::testing::Values(Opening::Mode0666, Opening::NobodysEntry)),
                         [](const auto &info) {
                             QString name = QString::fromLatin1(std::get<0>(info.param).what);
                             name.replace(QLatin1Char(' '), QLatin1Char('_'));
                             return (name
                                     + (std::get<1>(info.param) == Opening::Mode0666
                                            ? QStringLiteral("_0666")
                                            : QStringLiteral("_nobodys_entry")))
                                 .toStdString();
                         });

// A start refused later (its database cannot be opened) still leaves the settings file's finding
// in err.log, and the file is owner-only all the same.
TEST_F(ScriptsAndProgramFilesStartTest, ASettingsFileOthersCouldWriteIsLoggedWhenTheStartIsRefused)
{
    const QString attIni = path(QStringLiteral("Att.ini"));
    DbConnectionInfo gone;
    gone.database = path(QStringLiteral("DB/Palvenora.db"));
    ASSERT_TRUE(QFile::remove(gone.database));
    openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("DBConnection"),
                              storedFromConnectionString(toConnectionString(gone)));
    ASSERT_TRUE(setMode(attIni, 0666));
    const testsupport::ScriptedOperatorUi ui;
    MainState = TMainState{};
    {
        const ExecutableForTests running(executable());
        TDM dm;
        TFrmMain window;
        ASSERT_EQ(window.FormCreate(), std::nullopt);
    }
    EXPECT_FALSE(MainState.DBConnected);
    EXPECT_EQ(modeOf(attIni), mode_t(0600));
    QFile errLog(path(QStringLiteral("err.log")));
    ASSERT_TRUE(errLog.open(QIODevice::ReadOnly));
    const QStringList logged = linesNaming(QString::fromUtf8(errLog.readAll()), attIni);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("mode 0666"))) << logged[0].toStdString();
}

// Update.exe others could write, held open for writing by a second process: this build ships no
// updater, so the line removes it, and what the second process writes later is in no file the
// program starts.
TEST_F(ScriptsAndProgramFilesStartTest, AnUpdaterHeldOpenIsRemovedByThePrintedLine)
{
    const QString updater = path(QStringLiteral("Update.exe"));
    folder.writeFile(QStringLiteral("Update.exe"), "#!/bin/sh\nexit 0\n");
    ASSERT_TRUE(setMode(updater, 0777));
    testsupport::HeldOpen writer(updater);
    ASSERT_TRUE(writer.held());
    const testsupport::ScriptedOperatorUi ui;
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ui.infos().size(), 1u) << ui.infoMessages().join("\n").toStdString();
    const QString box = ui.infos()[0].message;
    const std::optional<QString> line = testsupport::printedLine(box, QStringLiteral("rm -- "));
    ASSERT_TRUE(line) << box.toStdString();
    QFile errLog(path(QStringLiteral("err.log")));
    ASSERT_TRUE(errLog.open(QIODevice::ReadOnly));
    const QStringList logged = linesNaming(QString::fromUtf8(errLog.readAll()), updater);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(*line)) << "err.log carries the box's mend: " << logged[0].toStdString();
    EXPECT_EQ(testsupport::runPrinted(*line, elsewhere.path()), 0) << line->toStdString();
    ASSERT_TRUE(writer.write("#!/bin/sh\ntouch \"$HOME/PWNED\"\n"));

    const testsupport::ScriptedOperatorUi help;
    bool started = false;
    EXPECT_FALSE(S_UpdateProgClick([&](const QString &, const QString &) { return started = true; }));
    EXPECT_FALSE(started);
    ASSERT_EQ(help.infos().size(), 1u);
    EXPECT_TRUE(help.infos()[0].message.startsWith(QStringLiteral("This installation has no updater program")))
        << help.infos()[0].message.toStdString();
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The language file in use, open to others and held open for writing, its words changed: the
// notice about it is in the program's own words, and its printed line, with NEW the shipped file,
// leaves the second process writing into a file the program no longer reads.
TEST_F(ScriptsAndProgramFilesStartTest, ALanguageFileHeldOpenIsSaidInBuiltInWordsAndReplacedByThePrintedLine)
{
    const QString language = path(QStringLiteral("Languages/English.lng"));
    const QString shipped = QStringLiteral(PALVENORA_DIST_DIR "/Languages/English.lng");
    QString own = QString::fromUtf8(bytesOf(language));
    own.replace(QRegularExpression(QStringLiteral("^([A-Za-z][^=\\n]*)=.*$"), QRegularExpression::MultilineOption),
                QStringLiteral("\\1=All is well."));
    folder.writeFile(QStringLiteral("Languages/English.lng"), own.toUtf8());
    ASSERT_TRUE(setMode(language, 0666));
    testsupport::HeldOpen writer(language);
    ASSERT_TRUE(writer.held());
    const testsupport::ScriptedOperatorUi ui;
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ui.infos().size(), 1u) << ui.infoMessages().join("\n").toStdString();
    const QStringList lines = linesNaming(ui.infos()[0].message, language);
    ASSERT_EQ(lines.size(), 1) << ui.infos()[0].message.toStdString();
    EXPECT_EQ(lines[0],
              QStringLiteral("The language file in use, %1 (mode 0666, owner %2), may be written by other "
                             "users, and the program's words are read from it. A process that holds it "
                             "open could still write it after a chmod: put back the same file of the "
                             "package or of the source's dist/Languages/ (NEW below) by copy and rename: "
                             "cp -- NEW %1.new && mv -- %1.new %1.")
                  .arg(language, userLabel(::geteuid())));

    std::optional<QString> line = testsupport::printedLine(lines[0], QStringLiteral("cp -- NEW "));
    ASSERT_TRUE(line);
    line->replace(QStringLiteral("cp -- NEW "), QStringLiteral("cp -- ") + shellWord(shipped) + QLatin1Char(' '));
    EXPECT_EQ(testsupport::runPrinted(*line, elsewhere.path()), 0) << line->toStdString();
    ASSERT_TRUE(writer.write("[Resource]\nProgramFilesOpen=Pwned\n"));
    EXPECT_EQ(bytesOf(language), bytesOf(shipped));
    ReloadLanguageTexts();
    EXPECT_EQ(GetLangText(QStringLiteral("Resource"), QStringLiteral("ProgramFilesOpen"), QString()),
              QStringLiteral("Other users may change the program's folders or files below, and so change what "
                             "this program runs:"));
}

// Where only its group could write the language file besides its owner, the line says so: a group
// whose members changed nothing needs no copy.
TEST_F(ScriptsAndProgramFilesStartTest, ALanguageFileOnlyItsGroupCouldWriteSaysSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another group";
    const QString language = path(QStringLiteral("Languages/English.lng"));
    // "nogroup" has a member besides the file's owner: nobody, whose primary group it is.
    ASSERT_EQ(::chown(QFile::encodeName(language).constData(), ::geteuid(), testsupport::kNobody), 0);
    ASSERT_TRUE(setMode(language, 0664));
    const testsupport::ScriptedOperatorUi ui;
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ui.infos().size(), 1u) << ui.infoMessages().join("\n").toStdString();
    const QStringList lines = linesNaming(ui.infos()[0].message, language);
    ASSERT_EQ(lines.size(), 1) << ui.infos()[0].message.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("cp -- NEW %1.new && mv -- %1.new %1.").arg(language)))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Besides its owner, only members of the group nogroup could write "
                                                 "it: if none of them changed it, chmod -R go-w -- %1 is enough.")
                                      .arg(path(QString()))))
        << lines[0].toStdString();
}

// A settings file open by its mode and by an access-list entry is said by both; Chinese sentences
// follow one another without a blank.
TEST_F(ScriptsAndProgramFilesStartTest, ASettingsFileOpenByItsModeAndAnEntryIsSaidByBoth)
{
    const QString attIni = path(QStringLiteral("Att.ini"));
    const passwd *nobody = ::getpwuid(testsupport::kNobody);
    ASSERT_NE(nobody, nullptr);
    for (const char *language : {"English", "Chinese"}) {
        SCOPED_TRACE(language);
        openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QLatin1String(language));
        const testsupport::AclWrite wrote = testsupport::setAccessList(attIni, "u::rw-,g::rw-,o::rw-,u:65534:rw-");
        if (wrote == testsupport::AclWrite::NotSupported)
            GTEST_SKIP() << "this file system keeps no access lists";
        ASSERT_EQ(wrote, testsupport::AclWrite::Done);
        // A second sentence joined after the first in the program files' lines too.
        folder.writeFile(QStringLiteral("Update.exe"), "#!/bin/sh\n");
        ASSERT_TRUE(setMode(path(QStringLiteral("Update.exe")), 0777));
        const testsupport::ScriptedOperatorUi ui;
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_EQ(ui.infos().size(), 1u) << ui.infoMessages().join("\n").toStdString();
        const QString said = ui.infos()[0].message;
        const QStringList lines = linesNaming(said, attIni);
        ASSERT_EQ(lines.size(), 1) << said.toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral(" 0666"))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("u:") + QString::fromLocal8Bit(nobody->pw_name)))
            << lines[0].toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("。 "))) << said.toStdString();
    }
}

} // namespace
