// The first start of a fresh program folder takes the system locale's language when no installer
// chose one: the program runs as a child process from a copy of the program folder, without
// Att.ini and with no machine-wide language value, and is ended at its setup wizard.

#include "platform/IniFile.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString storedLanguage(const QString &attIni)
{
    return platform::IniFile(attIni).readString(QStringLiteral("System"), QStringLiteral("Language"));
}

struct LocaleCase {
    const char *lang;
    const char *expected;
};

void PrintTo(const LocaleCase &c, std::ostream *out)
{
    *out << c.lang;
}

class FirstRunLanguage : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(FirstRunLanguage, IsTheSystemLocalesShippedLanguage)
{
    testsupport::TempProgramFolder folder;
    const QString program = folder.file(QStringLiteral("palvenora"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PALVENORA_PROGRAM_DIR "/palvenora"), program));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    const QString attIni = folder.file(QStringLiteral("Att.ini"));
    ASSERT_FALSE(QFile::exists(attIni)) << "a fresh program folder";
    QTemporaryDir noRegistry; // no installer wrote a language

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), noRegistry.path());
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANGUAGE"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LANG"), QLatin1String(GetParam().lang));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {});
    ASSERT_TRUE(child.waitForStarted(10000));

    // The language is stored before the wizard opens; the wizard then waits for the operator.
    QDeadlineTimer deadline(60000);
    while (storedLanguage(attIni).isEmpty() && !deadline.hasExpired() && child.state() == QProcess::Running) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    EXPECT_EQ(storedLanguage(attIni), QLatin1String(GetParam().expected));
    child.kill();
    child.waitForFinished(30000);
}

INSTANTIATE_TEST_SUITE_P(Program, FirstRunLanguage,
                         ::testing::Values(LocaleCase{"zh_CN.UTF-8", "Chinese"}, LocaleCase{"en_US.UTF-8", "English"}),
                         [](const auto &info) { return std::string(info.param.expected); });

} // namespace
