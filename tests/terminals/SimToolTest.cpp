// The simulated terminal as a child process.

#include "TestLink.h"
#include "support/QtPrinters.h"

#include <QProcess>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace terminals;

namespace {

TEST(SimTool, AnswersADownloadAsAChildProcess)
{
#ifndef PALVENORA_SIMTERMINAL
    GTEST_SKIP() << "the simterminal tool is not built";
#else
    QProcess tool;
    tool.start(QStringLiteral(PALVENORA_SIMTERMINAL),
               {"--tcp", "--machine-no", "5", "--model", "LJ82", "--password", "77", "--records", "30"});
    // A sanitized build of the tool on a busy machine takes seconds to start: the waits end as soon
    // as it is up, so they are generous.
    ASSERT_TRUE(tool.waitForStarted(60000));
    ASSERT_TRUE(tool.waitForReadyRead(60000)) << tool.readAllStandardError().toStdString();
    const QByteArray line = tool.readLine().trimmed(); // "TCP 127.0.0.1:<port> 5"
    ASSERT_TRUE(line.startsWith("TCP 127.0.0.1:")) << line.toStdString();
    const quint16 port = quint16(line.mid(14, line.indexOf(' ', 14) - 14).toUInt());

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(socket.waitForConnected(3000));
    testlink::TestLink link(socket);
    const testlink::Download d = testlink::downloadNewRecords(link, 5, "77");
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.model, QStringLiteral("LJ82"));
    EXPECT_EQ(d.records.size(), 30u);

    tool.terminate();
    if (!tool.waitForFinished(3000))
        tool.kill();
#endif
}

} // namespace
