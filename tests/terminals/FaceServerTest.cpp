/*
 * Checks the two face servers behind IFaceServer. The unavailable one refuses each request and
 * stays silent. The fake one answers by queueing events, which reach QSignalSpy only once the
 * event loop runs. Each fake test connects device SN1 first, then makes requests, pumps events and
 * reads the spied signals, whose first argument is a FaceEventHeader and whose second carries the
 * item. The fake's scripting calls shape its later answers, so they are made before the requests
 * they are meant to affect.
 */
#include "support/face/FakeFaceServer.h"
#include "terminals/face/UnavailableFaceServer.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace terminals;
using testsupport::FakeFaceServer;

namespace {

// The fake posts its events instead of emitting them inside the request, so a test must run the
// event loop before counting. Several passes also deliver events that were posted while earlier
// ones were being handled.
void pumpEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(UnavailableFaceServer, EveryRequestFailsAndNoEventComes)
{
    UnavailableFaceServer server;
    QSignalSpy connects(&server, &IFaceServer::OnEventCConnect);
    QSignalSpy records(&server, &IFaceServer::OnEventCGetAllUsersAccess);
    EXPECT_FALSE(server.isAvailable());
    EXPECT_NE(server.start(33302), kFaceQueued);
    EXPECT_TRUE(server.connectDevice("10.0.0.5", 33302, "admin", "pw").isEmpty());
    EXPECT_FALSE(server.isConnected("SN1"));
    EXPECT_NE(server.readRecords("SN1", "0000-00-00 00:00:00", "0000-00-00 00:00:00", false), kFaceQueued);
    EXPECT_NE(server.setDeviceTime("SN1", 8, "2024-05-06 07:08:09", 3, ""), kFaceQueued);
    pumpEvents();
    EXPECT_EQ(connects.count(), 0);
    EXPECT_EQ(records.count(), 0);
}

class FakeFace : public ::testing::Test {
protected:
    FakeFace()
    {
        FakeFaceServer::Device &d = server.addDevice("SN1", "10.0.0.5");
        // Two records are flagged true and the one from 2010 false. A read with the zero start
        // date returns only the first two, while the later 2010-01-01 read returns all three.
        d.records = {{7, "2024-05-06 07:00:00", 0, 0, true}, {8, "2024-05-06 07:01:00", 1, 1, true},
                     {9, "2010-03-04 08:00:00", 0, 0, false}};
        d.users = {FaceUser{7, "0000100002", "张三", 1, 1, 0, {}}};
    }
    FakeFaceServer server;
};

TEST_F(FakeFace, ConnectAnswersWithTheSerialAndAQueuedEvent)
{
    QSignalSpy connects(&server, &IFaceServer::OnEventCConnect);
    EXPECT_EQ(server.connectDevice("10.0.0.5", 33302, "admin", "secret"), QStringLiteral("SN1"));
    EXPECT_EQ(connects.count(), 0) << "never delivered inside the request";
    pumpEvents();
    ASSERT_EQ(connects.count(), 1);
    EXPECT_EQ(connects[0][0].value<FaceEventHeader>().devSn, QStringLiteral("SN1"));
    EXPECT_TRUE(server.isConnected("SN1"));
    EXPECT_TRUE(server.connectDevice("10.9.9.9", 33302, "admin", "x").isEmpty());
    EXPECT_FALSE(server.calls()[0].args.contains("secret")) << "passwords stay out of the call log";
}

TEST_F(FakeFace, RecordListsItemByItemAndEmptyListsByLastError)
{
    server.connectDevice("SN1", 0, "admin", "");
    QSignalSpy records(&server, &IFaceServer::OnEventCGetAllUsersAccess);
    ASSERT_EQ(server.readRecords("SN1", "0000-00-00 00:00:00", "0000-00-00 00:00:00", false), kFaceQueued);
    pumpEvents();
    // One event per record comes back, and the last reports item 2 of 2.
    ASSERT_EQ(records.count(), 2);
    const auto last = records[1][1].value<FaceRecordItem>();
    EXPECT_EQ(last.currentItem, 2);
    EXPECT_EQ(last.totalItems, 2);
    EXPECT_EQ(last.status, 1);

    // The new records were read: a second read of new records finds nothing and sends no event.
    records.clear();
    server.readRecords("SN1", "0000-00-00 00:00:00", "0000-00-00 00:00:00", false);
    pumpEvents();
    EXPECT_EQ(records.count(), 0);
    // An empty record list is signalled through lastError, with no event. The user list below
    // behaves differently and sends one empty item instead.
    EXPECT_EQ(server.lastError("SN1"), kFaceNoRecords);

    server.readRecords("SN1", "2010-01-01 00:00:00", "0000-00-00 00:00:00", false);
    pumpEvents();
    // All three records arrive, including the two already read, so having been read does not hide
    // a record from a dated read.
    EXPECT_EQ(records.count(), 3);
}

TEST_F(FakeFace, UserListsIncludingTheEmptyOne)
{
    server.connectDevice("SN1", 0, "admin", "");
    QSignalSpy users(&server, &IFaceServer::OnEventCGetAllUsersInfo);
    server.listUsers("SN1");
    pumpEvents();
    ASSERT_EQ(users.count(), 1);
    EXPECT_EQ(users[0][1].value<FaceUserItem>().user.userName, QStringLiteral("张三"));

    users.clear();
    server.deleteAllUsers("SN1");
    server.listUsers("SN1");
    pumpEvents();
    ASSERT_EQ(users.count(), 1);
    EXPECT_TRUE(users[0][0].value<FaceEventHeader>().ok());
    // After deleteAllUsers the list still arrives as exactly one event, with an ok header and
    // totalItems 0, so an empty list can be told apart from silence.
    EXPECT_EQ(users[0][1].value<FaceUserItem>().totalItems, 0);
}

TEST_F(FakeFace, ScriptedFailuresSilenceAndDisconnects)
{
    server.connectDevice("SN1", 0, "admin", "");
    QSignalSpy timeSet(&server, &IFaceServer::OnEventCSetDeviceTime);
    QSignalSpy deleted(&server, &IFaceServer::OnEventCDelSingleUser);
    QSignalSpy disconnects(&server, &IFaceServer::OnEventCDisconnect);
    QSignalSpy records(&server, &IFaceServer::OnEventCGetAllUsersAccess);

    // Each script is set just before the request it is checked against. The time event then
    // carries op code 5 and leaves lastTimeSet empty, the delete sends no event, getUserFeature
    // returns 3 directly, and the record read stops after one item with a disconnect.
    server.setEventOpCode(50, 5);
    server.setDeviceTime("SN1", 8, "2024-05-06 07:08:09", 3, "pool.example");
    server.suppressEvent(57);
    server.deleteUser("SN1", 7, 0);
    server.setCallResult(30, 3);
    EXPECT_EQ(server.getUserFeature("SN1", 7, 0), 3);
    server.disconnectAfterItems(268, 1);
    server.readRecords("SN1", "2010-01-01 00:00:00", "0000-00-00 00:00:00", false);
    pumpEvents();

    ASSERT_EQ(timeSet.count(), 1);
    EXPECT_EQ(timeSet[0][0].value<FaceEventHeader>().opCode, 5);
    EXPECT_TRUE(server.device("SN1")->lastTimeSet.isEmpty()) << "a failed request changes nothing";
    EXPECT_EQ(deleted.count(), 0);
    EXPECT_EQ(records.count(), 1);
    ASSERT_EQ(disconnects.count(), 1);
    EXPECT_FALSE(server.isConnected("SN1"));
}

TEST_F(FakeFace, UserAndSettingRequests)
{
    server.connectDevice("SN1", 0, "admin", "");
    QSignalSpy feature(&server, &IFaceServer::OnEventCGetSingleUserFeature);
    QSignalSpy threshold(&server, &IFaceServer::OnEventGetRecogThreshold);
    QSignalSpy trap(&server, &IFaceServer::OnEventCTrapAccess);

    // The feature is passed as base64: 10280 bytes encode to 13708 characters, yet the event
    // reports 10280, the decoded length.
    server.addUserWithFeature("SN1", FaceUser{12, "", "Li", 1, 0, 0, {}}, QByteArray(10280, 'f').toBase64());
    server.getUserFeature("SN1", 12, 0);
    server.setRecogThreshold("SN1", 80, 50, 90);
    server.getRecogThreshold("SN1");
    server.deleteUser("SN1", 999, 0);
    FaceLiveRecord live;
    live.userId = 7;
    live.status = 1;
    // trapAccess does not check the serial against the added devices, so the event carries UNKNOWN
    // unchanged.
    server.trapAccess("UNKNOWN", live);
    pumpEvents();

    ASSERT_EQ(feature.count(), 1);
    EXPECT_EQ(feature[0][1].value<FaceUserFeature>().featureLen, 10280);
    ASSERT_EQ(threshold.count(), 1);
    EXPECT_EQ(threshold[0][1].value<FaceThreshold>().identifyValue, 80);
    EXPECT_EQ(server.lastError("SN1"), kFaceUserAbsent);
    ASSERT_EQ(trap.count(), 1);
    EXPECT_EQ(trap[0][0].value<FaceEventHeader>().devSn, QStringLiteral("UNKNOWN"));
}

} // namespace
