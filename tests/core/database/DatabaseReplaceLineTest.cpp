// The notice's line for a database file others could write, run as printed by sh with the program
// closed: a second process that holds the database file, its -wal and its -shm open for writing
// (opened while they were 0666) writes another user's data through its descriptors after the
// line, and the program still reads its own. The same line with no -wal left ends well.

#include "core/database/DatabaseFileMend.h"
#include "core/database/DbConnection.h"
#include "core/database/FileFaultAt.h"
#include "core/language/LanguageTexts.h"
#include "support/AliceDatabase.h"
#include "support/FileBytes.h"
#include "support/QueryRows.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace core;
using testsupport::fileBytes;

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

// The second process: it opens the files there are, then, told to, writes `theirs` (the same
// files of another database) through the descriptors it holds and ends 0 when every write took.
class Holder {
public:
    Holder(const QStringList &files, const std::vector<QByteArray> &theirs)
    {
        int ready[2];
        int go[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0)
            return;
        std::vector<QByteArray> names;
        names.reserve(size_t(files.size()));
        for (const QString &f : files)
            names.push_back(local(f));
        m_pid = ::fork();
        if (m_pid == 0) {
            std::vector<int> held;
            held.reserve(names.size());
            for (const QByteArray &name : names)
                held.push_back(::open(name.constData(), O_RDWR | O_CLOEXEC));
            char c = 'r';
            (void)!::write(ready[1], &c, 1);
            if (::read(go[0], &c, 1) != 1)
                ::_exit(2);
            bool wrote = true;
            for (size_t i = 0; i < held.size(); ++i)
                wrote = wrote && held[i] >= 0 && ::ftruncate(held[i], 0) == 0
                    && ::pwrite(held[i], theirs[i].constData(), size_t(theirs[i].size()), 0) == theirs[i].size();
            ::_exit(wrote ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(go[0]);
        m_go = go[1];
        char c = 0;
        m_ready = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~Holder()
    {
        if (m_go >= 0)
            ::close(m_go);
        if (m_pid > 0 && !m_waited)
            ::waitpid(m_pid, nullptr, 0);
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    bool ready() const { return m_pid > 0 && m_ready; }

    // Its writes, once made; whether each took.
    bool write()
    {
        const char c = 'w';
        int status = 0;
        const bool told = ::write(m_go, &c, 1) == 1;
        m_waited = ::waitpid(m_pid, &status, 0) == m_pid;
        return told && m_waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t m_pid = -1;
    int m_go = -1;
    bool m_ready = false;
    bool m_waited = false;
};

// The line the notice prints for `database`: what it says to run, up to its parenthesis.
QString printedLine(const QString &notice)
{
    const QString lead = QStringLiteral("run as the user who runs the program: ");
    const qsizetype from = notice.indexOf(lead);
    const qsizetype to = notice.indexOf(QStringLiteral(" (plain cp"), from);
    if (from < 0 || to < 0)
        return {};
    return notice.mid(from + lead.size(), to - from - lead.size());
}

// Whether a killed run left a -wal and -shm beside the file.
enum class Left { WalAndShm, Nothing };

void PrintTo(Left left, std::ostream *os)
{
    *os << (left == Left::WalAndShm ? "a -wal and -shm left by a killed run" : "no -wal left");
}

class DatabaseReplaceLineTest : public ::testing::TestWithParam<Left> {
protected:
    void SetUp() override
    {
        setCurrentLanguage(QStringLiteral("English"));
        ASSERT_TRUE(scratch.isValid());
        const testsupport::AliceDatabase alice = testsupport::makeAliceDatabase(database, scratch.path());
        ASSERT_NO_FATAL_FAILURE(makeTheirs());
    }
    void TearDown() override { setCurrentLanguage(language); }

    // Another user's version of the database: its file with person 1 renamed "Mallory", and a -wal
    // that renames her so, each written from a copy of the program's file.
    void makeTheirs()
    {
        const QString copy = scratch.filePath(QStringLiteral("theirs.db"));
        ASSERT_TRUE(QFile::copy(database, copy));
        sqlite3 *db = nullptr;
        ASSERT_EQ(::sqlite3_open(local(copy).constData(), &db), SQLITE_OK);
        ASSERT_EQ(::sqlite3_exec(db,
                                 "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                                 "update Userinfo set Name = 'Mallory' where Userid = '1'",
                                 nullptr, nullptr, nullptr),
                  SQLITE_OK);
        theirWal = fileBytes(copy + QStringLiteral("-wal"));
        ::sqlite3_close(db);
        theirFile = fileBytes(copy);
        ASSERT_GT(theirWal.size(), 32);
        ASSERT_FALSE(theirFile.isEmpty());
    }

    // What a run killed while it wrote leaves: a -wal with its frames, and the -shm.
    void killedRun()
    {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            sqlite3 *db = nullptr;
            if (::sqlite3_open(local(database).constData(), &db) != SQLITE_OK
                || ::sqlite3_exec(db,
                                  "PRAGMA wal_autocheckpoint=0; "
                                  "insert into Userinfo(Userid, Name, Deptid) values('2', 'Bob', 1)",
                                  nullptr, nullptr, nullptr)
                    != SQLITE_OK)
                ::_exit(1);
            ::raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer failed: " << status;
        ASSERT_TRUE(QFileInfo(wal).size() > 0);
    }

    // The names the program reads, as its next start opens the database.
    QStringList names()
    {
        DbConnectionInfo info;
        info.database = database;
        const DbOpenResult r = openDatabase(info, QStringLiteral("replaced"), MissingSqliteFile::Refuse);
        if (!r.ok)
            return {r.error};
        QStringList rows = testsupport::queryRows(QSqlDatabase::database(QStringLiteral("replaced")),
                                                  QStringLiteral("select Name from Userinfo order by Userid"));
        closeDatabase(QStringLiteral("replaced"));
        return rows;
    }

    const QString language = currentLanguage();
    testsupport::TempProgramFolder folder;
    QTemporaryDir scratch; // the user's home while the line runs
    const QString database = folder.file(QStringLiteral("DB/Palvenora.db"));
    const QString wal = database + QStringLiteral("-wal");
    const QString shm = database + QStringLiteral("-shm");
    QByteArray theirFile;
    QByteArray theirWal;
};

// The program's own data after the line: with a killed run's -wal, what it held too.
TEST_P(DatabaseReplaceLineTest, AfterThePrintedLineNoHeldDescriptorChangesWhatTheProgramReads)
{
    const bool walLeft = GetParam() == Left::WalAndShm;
    if (walLeft) {
        ASSERT_NO_FATAL_FAILURE(killedRun());
    }
    QStringList held{database};
    std::vector<QByteArray> theirs{theirFile};
    if (walLeft) {
        held << wal << shm;
        theirs.push_back(theirWal);
        // An index that says nothing: SQLite builds it anew from the -wal.
        theirs.emplace_back(QFileInfo(shm).size(), '\0');
    }
    for (const QString &f : held)
        ASSERT_EQ(::chmod(local(f).constData(), 0666), 0) << f.toStdString();
    ASSERT_EQ(QFileInfo::exists(wal), walLeft);

    Holder holder(held, theirs);
    ASSERT_TRUE(holder.ready());
    const std::optional<FileFault> open = fileFaultAt(database);
    ASSERT_TRUE(open);
    const QString notice = databaseFileText({*open, true});
    const QString line = printedLine(notice);
    ASSERT_FALSE(line.isEmpty()) << notice.toStdString();

    QProcess sh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), scratch.path());
    sh.setProcessEnvironment(env);
    sh.setWorkingDirectory(scratch.path());
    sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), line});
    ASSERT_TRUE(sh.waitForFinished(60000));
    EXPECT_EQ(sh.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sh.exitCode(), 0) << line.toStdString() << ": " << sh.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(shm));

    ASSERT_TRUE(holder.write()) << "the second process could not write through what it holds";
    const QStringList read =
        walLeft ? QStringList{QStringLiteral("Alice"), QStringLiteral("Bob")} : QStringList{QStringLiteral("Alice")};
    EXPECT_EQ(names(), read) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Left, DatabaseReplaceLineTest, ::testing::Values(Left::WalAndShm, Left::Nothing),
                         [](const auto &info) {
                             return std::string(info.param == Left::WalAndShm ? "WalAndShmLeft" : "NothingLeft");
                         });

} // namespace
