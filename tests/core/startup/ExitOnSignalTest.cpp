// The program ends cleanly when the system asks it to (shutdown, the end of the session, Ctrl+C):
// the exit sequence runs without questions, so Att.ini is written and the lock file goes. The
// program runs as a child process from a copy of the program folder.

#include "core/database/DbConnection.h"
#include "core/startup/ExitSignals.h"
#include "core/startup/SingleInstance.h"
#include "platform/IniFile.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>

namespace {

template <typename P>
bool waitUntil(P pred, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

QString iniValue(const QString &file, const char *section, const char *key)
{
    return platform::IniFile(file).readString(QString::fromLatin1(section), QString::fromLatin1(key));
}

TEST(ExitOnSignal, TheProgramRunsItsExitSequence)
{
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        testsupport::TempProgramFolder folder;
        const QString program = folder.file(QStringLiteral("palvenora"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PALVENORA_PROGRAM_DIR "/palvenora"), program));
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        folder.writeFile(QStringLiteral("Att.ini"), "[System]\nfirstTime=2026-01-01 00:00:00\n"); // no first-run wizard
        // A folder that has run before has its database: the start opens it and goes to the login.
        core::DbConnectionInfo database;
        database.database = folder.file(QStringLiteral("DB/Palvenora.db"));
        ASSERT_TRUE(core::openDatabase(database, QStringLiteral("made"), core::MissingSqliteFile::Create).ok);
        core::closeDatabase(QStringLiteral("made"));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, {});
        ASSERT_TRUE(child.waitForStarted(10000));
        const QString attIni = folder.file(QStringLiteral("Att.ini"));
        // The settings were read: the handlers were installed before that, and the program now
        // waits at its login.
        ASSERT_TRUE(waitUntil([&] { return !iniValue(attIni, "System", "Timezone").isEmpty(); }, 60000));
        EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Att_2010-04-28.lock"))));

        ::kill(pid_t(child.processId()), sig);
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        EXPECT_FALSE(iniValue(attIni, "System", "LastRunTime").isEmpty()) << "the settings were saved";
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Att_2010-04-28.lock"))));
    }
}

// In process: a signal becomes one call on this thread's event processing, and only one.
TEST(ExitOnSignal, TheSignalBecomesOneCallOnThisThread)
{
    int calls = 0;
    core::ExitSignals exitSignals([&] { ++calls; });
    ASSERT_TRUE(exitSignals.installed());
    ::raise(SIGHUP);
    EXPECT_TRUE(waitUntil([&] { return calls > 0; }, 10000));
    EXPECT_EQ(exitSignals.received(), SIGHUP);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

} // namespace
