// The update check against a small HTTP server on 127.0.0.1 with canned answers: ten seconds on
// the program's clock after the start it asks "Upgrade.html?v=<number>" (unless told never to, or
// before the prompt date), and offers an update only for a greater 64-bit number; anything odd
// (an error status, an answer too large, a version that is no number) offers nothing.

#include "core/update/UpdateCheck.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/SettingsNotSaved.h"
#include "core/update/UpdateOffer.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/QtPrinters.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"
#include "support/WritableByOthers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

using namespace core;

// Answers every request with one canned HTTP response and records the request lines.
class CannedHttpServer : public QObject {
public:
    // Port 0 lets the system choose a free port; url() reads it back from serverPort().
    CannedHttpServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several pending sockets, so the loop drains
            // them all.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                // A request can arrive in pieces, so bytes collect in a per-socket buffer until
                // the blank line that ends the headers. The buffer is deleted in the disconnected
                // handler.
                auto *received = new QByteArray;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                    *received += socket->readAll();
                    if (!received->contains("\r\n\r\n"))
                        return;
                    // Only the request line is kept, for example "GET /update/Upgrade.html?v=9
                    // HTTP/1.1".
                    requests << QString::fromLatin1(received->left(received->indexOf("\r\n")));
                    received->clear();
                    // status and body are read when the request arrives, so a test can set them
                    // after construction. Content-Length follows body.size().
                    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                // Using the socket as the context ties this handler's lifetime to the socket,
                // which is freed later through deleteLater.
                connect(socket, &QTcpSocket::disconnected, socket, [socket, received] {
                    delete received;
                    socket->deleteLater();
                });
            }
        });
    }
    // The trailing slash matters: the check appends "Upgrade.html?v=<number>" to it, as the
    // expected request line shows.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/update/").arg(server.serverPort()); }

    QTcpServer server;
    QByteArray status = "200 OK";
    QByteArray body;
    QStringList requests;
};

// asks tells whether one request to the server is expected; offers is the expected result of the
// check.
struct CheckCase {
    const char *name;
    const char *neverPrompt;   // nullptr: not in the file
    const char *promptDate;    // nullptr: not in the file
    const char *localNumber;
    QByteArray status;
    QByteArray body;
    bool asks;
    bool offers;
};

// Builds the answer body, a [NewVersion] section with VerNumber on CRLF lines, for example
// answer("10").
QByteArray answer(const char *number)
{
    return QByteArray("[NewVersion]\r\nVerNumber=") + number + "\r\n";
}

class UpdateCheckTest : public ::testing::TestWithParam<CheckCase> {
protected:
    testsupport::TempProgramFolder folder;
    // The test moves this clock by hand instead of waiting. Its date, 2026-03-04, is the "today"
    // that the PromptDate cases compare against.
    platform::ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0, 0))};
    CannedHttpServer http;
};

TEST_P(UpdateCheckTest, AsksTenSecondsAfterTheStartAndOffersOnlyANewerNumber)
{
    const CheckCase &c = GetParam();
    ASSERT_TRUE(http.server.isListening());
    {
        // The scope ends the IniFile before the check starts reading the file.
        platform::IniFile ini(folder.file(QStringLiteral("UpdateClient.ini")));
        ini.writeString(QStringLiteral("Server"), QStringLiteral("URL"), http.url());
        // A null pointer leaves the key out of the file instead of writing an empty value.
        if (c.neverPrompt)
            ini.writeString(QStringLiteral("Server"), QStringLiteral("NeverPrompt"), QLatin1String(c.neverPrompt));
        if (c.promptDate)
            ini.writeString(QStringLiteral("Server"), QStringLiteral("PromptDate"), QLatin1String(c.promptDate));
        ini.writeString(QStringLiteral("CurrentVer"), QStringLiteral("VerNumber"), QLatin1String(c.localNumber));
    }
    http.status = c.status;
    http.body = c.body;

    TUpdateCheck check;
    QSignalSpy asked(&check, &TUpdateCheck::requestStarted);
    QSignalSpy finished(&check, &TUpdateCheck::finished);
    check.start();
    // Nine seconds and a tick must ask nothing. The next single second reaches exactly ten, which
    // fixes the boundary on both sides.
    clock.advanceSeconds(9);
    check.tick();
    EXPECT_TRUE(asked.isEmpty()) << "nothing before ten seconds";
    EXPECT_TRUE(finished.isEmpty());

    clock.advanceSeconds(1);
    check.tick();
    // Cases that ask nothing finish inside tick itself, so the test waits only when no finished
    // signal has come yet.
    if (finished.isEmpty()) {
        const bool got = finished.wait(10000);
        ASSERT_TRUE(got) << "asked " << asked.size() << " requests " << http.requests.size() << " finished " << finished.size();
    }
    ASSERT_EQ(finished.size(), 1);
    // The first argument of finished is the offer flag, and it must agree with updateAvailable().
    EXPECT_EQ(finished.at(0).at(0).toBool(), c.offers);
    EXPECT_EQ(check.updateAvailable(), c.offers);
    EXPECT_EQ(asked.size(), c.asks ? 1 : 0);
    if (c.asks) {
        ASSERT_EQ(http.requests.size(), 1);
        // The local number goes into the query as written, so "9" gives "?v=9".
        EXPECT_EQ(http.requests[0], QStringLiteral("GET /update/Upgrade.html?v=%1 HTTP/1.1").arg(QLatin1String(c.localNumber)));
    } else {
        EXPECT_TRUE(http.requests.isEmpty());
    }
    if (c.offers) {
        QFile page(folder.file(QStringLiteral("Upgrade.html")));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        EXPECT_EQ(page.readAll(), c.body) << "the answer is kept as Upgrade.html";
    }
}

// A valid, newer "99" followed by kMaxReplyBytes + 1 filler bytes. Because nothing is offered, the
// size limit must win over a number that would otherwise qualify.
const QByteArray kLarge = answer("99") + QByteArray(TUpdateCheck::kMaxReplyBytes + 1, ';');

// "beyond32bits" compares 9223372036854775806 with 9223372036854775807, the largest signed 64-bit
// value, so the numbers must be compared as 64-bit values. NeverPrompt "1" stops the request. "2"
// asks only once the PromptDate (yyyyMMdd) is not after today. A local number like "v3" stops the
// request before anything is sent.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateCheckTest,
    ::testing::Values(CheckCase{"newer", nullptr, nullptr, "9", "200 OK", answer("10"), true, true},
                      CheckCase{"same", nullptr, nullptr, "10", "200 OK", answer("10"), true, false},
                      CheckCase{"older", nullptr, nullptr, "11", "200 OK", answer("10"), true, false},
                      CheckCase{"beyond32bits", nullptr, nullptr, "9223372036854775806", "200 OK", answer("9223372036854775807"), true, true},
                      CheckCase{"serverNumberNotANumber", nullptr, nullptr, "9", "200 OK", answer("1.2.0"), true, false},
                      CheckCase{"serverAnswerWithoutNumber", nullptr, nullptr, "9", "200 OK", "<html>maintenance</html>", true, false},
                      CheckCase{"serverError", nullptr, nullptr, "9", "500 Internal Server Error", answer("10"), true, false},
                      CheckCase{"answerTooLarge", nullptr, nullptr, "9", "200 OK", kLarge, true, false},
                      CheckCase{"localNumberNotANumber", nullptr, nullptr, "v3", "200 OK", answer("10"), false, false},
                      CheckCase{"neverPrompt", "1", nullptr, "9", "200 OK", answer("10"), false, false},
                      CheckCase{"promptDateToday", "2", "20260304", "9", "200 OK", answer("10"), true, true},
                      CheckCase{"promptDateTomorrow", "2", "20260305", "9", "200 OK", answer("10"), false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Upgrade.html is read back to decide the offer: another user that a default access list on the
// program folder would give write must not be able to change it.
TEST(UpdateCheckPage, UnderADefaultListGivingAnotherUserWriteThePageIsTheOwnersAlone)
{
    testsupport::TempProgramFolder folder;
    // GTEST_SKIP and FAIL both return from the test, so only Done goes on.
    switch (testsupport::giveNobodyDefaultWrite(folder.path())) {
    case testsupport::AclWrite::Done: break;
    case testsupport::AclWrite::NotSupported: GTEST_SKIP() << "the file system keeps no access lists";
    case testsupport::AclWrite::Failed: FAIL() << "cannot set the default access list";
    }
    platform::ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0, 0))};
    CannedHttpServer http;
    ASSERT_TRUE(http.server.isListening());
    http.body = answer("10");
    platform::IniFile(folder.file(QStringLiteral("UpdateClient.ini")))
        .writeString(QStringLiteral("Server"), QStringLiteral("URL"), http.url());
    // Only entries that differ from this snapshot are judged by madeWritableByOthers below.
    const QSet<QString> before = testsupport::entriesBelow(QDir::cleanPath(folder.path()));

    TUpdateCheck check;
    QSignalSpy finished(&check, &TUpdateCheck::finished);
    check.start();
    clock.advanceSeconds(10);
    check.tick();
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(10000));
    ASSERT_TRUE(QFile::exists(folder.file(QStringLiteral("Upgrade.html"))));
    // An empty list: the check left nothing writable by another user.
    EXPECT_EQ(testsupport::madeWritableByOthers(QDir::cleanPath(folder.path()), before), QStringList());
}

// No UpdateClient.ini at all, so there is neither an address nor a current version.
TEST(UpdateCheckWithoutServer, NoAddressOrNoFileAsksNothing)
{
    testsupport::TempProgramFolder folder;
    platform::ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0, 0))};
    TUpdateCheck check;
    QSignalSpy asked(&check, &TUpdateCheck::requestStarted);
    QSignalSpy finished(&check, &TUpdateCheck::finished);
    check.start();
    clock.advanceSeconds(10);
    check.tick();
    // No wait is needed: the result must come within tick itself.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(asked.isEmpty());
    // With no file, GetCurrentVersion is expected to report 1.0.0.0.
    EXPECT_EQ(GetCurrentVersion(), QStringLiteral("1.0.0.0"));
}

class UpdateOfferTest : public ::testing::Test {
protected:
    // Resets the language to empty before each test; the Chinese texts checked below are what that
    // setting yields.
    void SetUp() override { setCurrentLanguage(QString()); }
    QString setting(const char *key) const
    {
        return platform::IniFile(folder.file(QStringLiteral("UpdateClient.ini")))
            .readString(QStringLiteral("Server"), QLatin1String(key), QStringLiteral("<none>"));
    }
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedOperatorUi ui;
    // Ten seconds after 10:00 on the date that PromptDate must record as 20260304.
    platform::ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0, 10))};
    int updaterRuns = 0;
};

TEST_F(UpdateOfferTest, TheAnswerAndTheCheckBoxAreRemembered)
{
    const struct {
        const char *name;
        bool ok;
        bool neverAgain;
        int runs;
        const char *neverPrompt;
    } cases[] = {{"update now", true, false, 1, "2"}, {"cancel, do not remind me", false, true, 0, "1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        updaterRuns = 0;
        // Scripts the reply to the next question: the button pressed and the check box state.
        ui.setNextAnswer(c.ok, c.neverAgain);
        // true means a newer version was found. The callable counts updater runs instead of
        // starting a program.
        UpdateThreadDone(true, [this] { ++updaterRuns; });
        EXPECT_EQ(updaterRuns, c.runs);
        EXPECT_EQ(setting("NeverPrompt"), QLatin1String(c.neverPrompt));
        EXPECT_EQ(setting("PromptDate"), QStringLiteral("20260304"));
        ASSERT_FALSE(ui.questions().empty());
        EXPECT_EQ(ui.questions().back().message, QStringLiteral("是否现在升级?"));
        EXPECT_EQ(ui.questions().back().checkCaption, QStringLiteral("不再提醒"));
        EXPECT_TRUE(ui.questions().back().showCheckBox);
    }
}

// "Do not remind me" that cannot be stored would ask again at the next start unannounced: said once.
TEST_F(UpdateOfferTest, AnAnswerThatCannotBeStoredIsSaidOnce)
{
    // A directory in the file's place: no writer can replace it, whoever runs the test.
    const QString file = folder.file(QStringLiteral("UpdateClient.ini"));
    // With a directory at the file's path, the write of the answer must fail.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkdir(file));
    ui.setNextAnswer(false, true);
    UpdateThreadDone(true, [this] { ++updaterRuns; });
    // Exactly one notice: the unsaved answer is reported once, with the text SettingsNotSavedText
    // gives for that path.
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, SettingsNotSavedText(file));
    EXPECT_EQ(ui.infos()[0].icon, 2);
}

TEST_F(UpdateOfferTest, NoNewerVersionAsksNothing)
{
    UpdateThreadDone(false, [this] { ++updaterRuns; });
    EXPECT_TRUE(ui.questions().empty());
    EXPECT_EQ(updaterRuns, 0);
    EXPECT_EQ(setting("NeverPrompt"), QStringLiteral("<none>"));
}

TEST_F(UpdateOfferTest, TheUpdaterStartsFromTheProgramFolderOrItsAbsenceIsSaid)
{
    QString started, where;
    // Records the program and folder instead of launching anything, and reports success.
    const ProgramStarter starter = [&](const QString &program, const QString &folderPath) {
        started = program;
        where = folderPath;
        return true;
    };
    // With no Update.exe, the click returns false without calling the starter, and one notice
    // names the missing path.
    EXPECT_FALSE(S_UpdateProgClick(starter));
    EXPECT_TRUE(started.isEmpty());
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("本安装没有升级程序（%1）。升级时请按安装本版本的方法把新版本安装到同一个软件目录（见 README）。")
                                         .arg(folder.file(QStringLiteral("Update.exe"))));
    EXPECT_EQ(ui.infos()[0].icon, 1) << "a notice of how to update, under the information caption";

    // Any file at the name is enough. The starter then receives its full path, with the program
    // folder as the folder argument.
    folder.writeFile(QStringLiteral("Update.exe"), "#!/bin/sh\n");
    EXPECT_TRUE(S_UpdateProgClick(starter));
    EXPECT_EQ(started, folder.file(QStringLiteral("Update.exe")));
    EXPECT_EQ(where, folder.path());
}

} // namespace
