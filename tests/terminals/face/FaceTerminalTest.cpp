// The face terminals against the fake face server: the request pattern and its bounded wait on a
// driven clock, record lists into Checkinout, the clock, clearing and parameter requests, people
// and templates both ways, live records, and the batch loop's face path.

#include "../CommandTestSupport.h"
#include "core/language/LangFormat.h"
#include "core/settings/BaseSet.h"
#include "platform/Clock.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/face/FakeFaceServer.h"
#include "terminals/drivers/BatchCodes.h"
#include "terminals/drivers/BatchOperations.h"
#include "terminals/face/FaceChannel.h"
#include "terminals/face/FaceControl.h"
#include "terminals/face/FaceLiveRecords.h"
#include "terminals/face/FaceOperations.h"
#include "terminals/face/FaceUsers.h"
#include "terminals/face/UnavailableFaceServer.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QVariant>
#include <gtest/gtest.h>

using namespace terminals;
using testsupport::Backend;
using testsupport::FakeFaceServer;

namespace {

// Serial of the fake device. Client 4's FingerClient row stores it in lower case as IPaddress.
const QString kSerial = QStringLiteral("FACE-SN-1");
constexpr int kClient = 4;

// Face terminals exchange no frames: any frame sent is a fault of the path under test.
class NoFrames : public IPacketExchanger {
public:
    bool ExchangePacket(const QByteArray &, QByteArray &) override
    {
        // ADD_FAILURE marks the test failed without stopping it. Returning false makes the caller
        // see a failed exchange.
        ADD_FAILURE() << "a frame was sent to a face terminal";
        return false;
    }
};

// ---- the request pattern ----

class FaceWait : public ::testing::Test {
protected:
    // Two devices are connected, so the disconnect test can tell a disconnect of the target from
    // another terminal's.
    FaceWait()
    {
        server.addDevice(kSerial, QStringLiteral("10.0.0.9")).connected = true;
        server.addDevice(QStringLiteral("OTHER")).connected = true;
    }
    // Binds the channel to kSerial. Stop reads cancel each time it is asked, so a timer can set it
    // during a wait.
    FaceTarget target() { return FaceTarget{&server, kSerial, [this] { return cancel; }}; }

    FakeFaceServer server;
    bool cancel = false;
};

// The same request gives Done when answered normally. It gives Failed once the server scripts an
// answer event with another code. It gives Refused once the call itself returns a scripted result.
TEST_F(FaceWait, AnswersEndTheWaitWithTheirStatus)
{
    FaceChannel channel(target());
    EXPECT_EQ(channel.request([](IFaceServer &s, const QString &sn) { return s.deleteRecords(sn, "0000-00-00 00:00:00"); }),
              FaceResult::Done);
    server.setEventOpCode(96, 7);
    EXPECT_EQ(channel.request([](IFaceServer &s, const QString &sn) { return s.deleteRecords(sn, "0000-00-00 00:00:00"); }),
              FaceResult::Failed);
    server.setCallResult(96, 3);
    EXPECT_EQ(channel.request([](IFaceServer &s, const QString &sn) { return s.deleteRecords(sn, "0000-00-00 00:00:00"); }),
              FaceResult::Refused);
    EXPECT_EQ(FaceChannel(FaceTarget{&server, QString(), {}}).request([](IFaceServer &, const QString &) { return 0; }),
              FaceResult::Refused)
        << "no serial: nothing is asked";
}

// Event 50 is suppressed, so the clock request is never answered. The timer moves the manual clock
// one second per pass of the event loop that the wait runs. The request times out once 30 s of
// program time have passed, and the bound check keeps the overshoot below 10 s.
TEST_F(FaceWait, AMissingAnswerEndsThirtySecondsAfterTheRequestOnTheProgramClock)
{
    const QDateTime start(QDate(2024, 5, 6), QTime(8, 0));
    platform::ManualClock clock(start);
    QTimer tick; // each look of the wait sees one more second pass
    QObject::connect(&tick, &QTimer::timeout, [&] { clock.advanceSeconds(1); });
    // An interval of 0 fires on every pass of the event loop.
    tick.start(0);
    server.suppressEvent(50);
    FaceChannel channel(target());
    EXPECT_EQ(channel.request([](IFaceServer &s, const QString &sn) { return s.setDeviceTime(sn, 8, "2024-05-06 08:00:00", 3, ""); }),
              FaceResult::TimedOut);
    EXPECT_GE(start.secsTo(clock.now()), 30);
    EXPECT_LT(start.secsTo(clock.now()), 40) << "the wait ends once its bound has passed";
}

// Four list items arrive 20 s apart, 80 s of program time in all, well past the 30 s bound. The
// request still ends Done, because each item starts the bound again.
TEST_F(FaceWait, EveryListItemRenewsTheBound)
{
    const QDateTime start(QDate(2024, 5, 6), QTime(8, 0));
    platform::ManualClock clock(start);
    server.suppressEvent(268); // the items come from the timer below, one per look of the wait
    int sent = 0;
    QTimer items;
    QObject::connect(&items, &QTimer::timeout, [&] {
        // After the fourth item the timer does nothing. Item 4 of 4 is the one that completes the
        // list.
        if (sent == 4)
            return;
        clock.advanceSeconds(20); // 20 s before every item: 80 s in all, never 30 s without one
        FaceEventHeader h;
        h.devSn = kSerial;
        FaceRecordItem item;
        item.currentItem = ++sent;
        item.totalItems = 4;
        item.userId = 100 + sent;
        emit server.OnEventCGetAllUsersAccess(h, item);
    });
    items.start(0);
    FaceChannel channel(target());
    int stored = 0;
    // onRecord runs once per item, and RecTotal reports the totalItems the items carried.
    channel.onRecord = [&](const FaceRecordItem &, int) { ++stored; };
    EXPECT_EQ(channel.request([](IFaceServer &s, const QString &sn) {
                  return s.readRecords(sn, "0000-00-00 00:00:00", "0000-00-00 00:00:00", false);
              }),
              FaceResult::Done);
    EXPECT_EQ(stored, 4);
    EXPECT_EQ(channel.RecTotal(), 4);
    EXPECT_EQ(start.secsTo(clock.now()), 80);
}

// Event 58 is suppressed, so only a disconnect can end the request. OTHER disconnects first. On
// the next pass kSerial disconnects, and waitedOn shows the request was still waiting after OTHER
// left.
TEST_F(FaceWait, DisconnectsFailOnlyTheirOwnTerminalsRequest)
{
    server.suppressEvent(58);
    FaceChannel channel(target());
    // Another terminal going away changes nothing; this one's going away fails the request at once.
    bool waitedOn = false;
    QTimer::singleShot(0, &server, [&] {
        server.emitDisconnect(QStringLiteral("OTHER"));
        QTimer::singleShot(0, &server, [&] {
            waitedOn = true;
            server.emitDisconnect(kSerial);
        });
    });
    // The spy exists before the request, since both disconnects fire inside its wait.
    QSignalSpy disconnects(&server, &IFaceServer::OnEventCDisconnect);
    EXPECT_EQ(channel.request([](IFaceServer &s, const QString &sn) { return s.deleteAllUsers(sn); }), FaceResult::Failed);
    EXPECT_EQ(disconnects.count(), 2);
    EXPECT_TRUE(waitedOn);
}

TEST_F(FaceWait, StopEndsTheWait)
{
    server.suppressEvent(58);
    // The single shot sets cancel while the request waits, and the result is Cancelled.
    QTimer::singleShot(0, &server, [this] { cancel = true; });
    FaceChannel channel(target());
    EXPECT_EQ(channel.request([](IFaceServer &s, const QString &sn) { return s.deleteAllUsers(sn); }), FaceResult::Cancelled);
}

TEST(FaceLevels, ThresholdsAndItemsBothWays)
{
    // Thresholds below 55 give item 0, 55 to 79 give item 1, and 80 and above give item 2.
    const std::pair<int, int> cases[] = {{0, 0}, {54, 0}, {55, 1}, {79, 1}, {80, 2}, {100, 2}};
    for (const auto &[threshold, item] : cases)
        EXPECT_EQ(FaceLevelItem(threshold), item) << threshold;
    // Going back, item 0 gives threshold 35, not 0, which still maps to item 0 in the loop below.
    EXPECT_EQ(FaceThresholdOfItem(0), 35);
    EXPECT_EQ(FaceThresholdOfItem(1), 55);
    EXPECT_EQ(FaceThresholdOfItem(2), 80);
    for (int item : {0, 1, 2})
        EXPECT_EQ(FaceLevelItem(FaceThresholdOfItem(item)), item);
}

TEST(FaceUserForm, CardsNamesAndPhotos)
{
    // The card number is split into two 16-bit halves, each written as five decimal digits.
    // 305419896 is 0x12345678: 0x1234 is 4660, written 04660, and 0x5678 is 22136, giving
    // "0466022136". A card gives verifyMode 2, and the name gets a full-width space appended.
    const FaceUser withCard = FaceUserOf(12, QStringLiteral("305419896"), QStringLiteral("张三"), {}); // 0x12345678
    EXPECT_EQ(withCard.cardNo, QStringLiteral("0466022136"));
    EXPECT_EQ(withCard.verifyMode, 2);
    EXPECT_EQ(withCard.userName, QStringLiteral("张三　"));
    EXPECT_EQ(CardOfFaceText(withCard.cardNo), QStringLiteral("305419896"));

    // A 40-character name is cut to 30 characters before the full-width space is added. The photo
    // is 40000 bytes, above 32768.
    const FaceUser noCard = FaceUserOf(13, QString(), QString(40, QLatin1Char('x')), QByteArray(40000, 'p'));
    // No card gives ten zeros and verifyMode 1. CardOfFaceText turns ten zeros, or an empty text,
    // back into an empty card.
    EXPECT_EQ(noCard.cardNo, QStringLiteral("0000000000"));
    EXPECT_EQ(noCard.verifyMode, 1);
    EXPECT_EQ(noCard.userName.size(), 31) << "30 characters and the full-width space";
    EXPECT_EQ(noCard.photoLen, 0) << "photos above 32 KiB stay behind";
    EXPECT_TRUE(CardOfFaceText(QStringLiteral("0000000000")).isEmpty());
    EXPECT_TRUE(CardOfFaceText(QString()).isEmpty());
}

TEST(FaceUserForm, BitmapPhotosBecomeJpegInMemory)
{
    // An 8×6 bitmap is saved as BMP in memory and passed as base64 with its byte length.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    const QByteArray jpeg = FacePhotoJpeg(QString::fromLatin1(bmp.toBase64()), int(bmp.size()));
    // A JPEG stream starts with the bytes FF D8, and the image keeps its size of 8×6.
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8")) << "a JPEG";
    EXPECT_EQ(QImage::fromData(jpeg).size(), QSize(8, 6));
    // Base64 that is not an image, and an empty text, both give an empty result.
    EXPECT_TRUE(FacePhotoJpeg(QStringLiteral("bm90IGFuIGltYWdl"), 12).isEmpty());
    EXPECT_TRUE(FacePhotoJpeg(QString(), 0).isEmpty());
}

// ---- operations on a database ----

class FaceOperationsDb : public ::testing::TestWithParam<Backend> {
protected:
    // Each backend gets a fresh schema and a connected device kSerial. The context's link is
    // NoFrames, so any packet exchange fails the test. The face target's stop follows the report's
    // stop request.
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        database = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(database->ok()) << database->error().toStdString();
        device = &server.addDevice(kSerial, QStringLiteral("10.0.0.9"));
        device->connected = true;
        machine.ClientNumber = kClient;
        machine.MachineNo = 4;
        machine.DeviceType = core::DeviceType::Face;
        ctx = std::make_unique<CommandContext>(CommandContext{link, machine, QStringLiteral("4[Face]"), &report});
        ctx->face = FaceTarget{&server, kSerial, [this] { return report.stopRequested(); }};
        // FingerClient registers client 4 as a face terminal, DeviceType 1, with the serial in
        // lower case as IPaddress and RecStatus 0.
        exec("INSERT INTO FingerClient (ClientNumber, Clientid, ClientName, LinkMode, IPaddress, DeviceType, RecStatus) "
             "VALUES (?, '4', 'Face', 1, ?, 1, 0)",
             {kClient, kSerial.toLower()});
    }
    void exec(const char *sql, const QVariantList &values = {})
    {
        QSqlQuery q(database->db());
        q.prepare(QString::fromUtf8(sql));
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql;
    }
    // Returns an invalid QVariant when the query fails or finds no row, so count() then reads 0.
    QVariant value(const char *sql, const QVariantList &values = {})
    {
        QSqlQuery q(database->db());
        q.prepare(QString::fromUtf8(sql));
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return {};
        return q.value(0);
    }
    int count(const char *sql, const QVariantList &values = {}) { return value(sql, values).toInt(); }
    // The sink stores for client 4 with the fixture's recStatus, so a test changes recStatus
    // before calling this.
    bool readNew()
    {
        RecordStore store(database->db());
        RecordSink sink(store, RecordStorageRules{QString(), recStatus, kClient, false});
        return FaceReadNewRecords(*ctx, sink);
    }
    // With right set, the person also gets a UserPower row for client 4. Without it they exist in
    // Userinfo only.
    void addPerson(const QString &id, const QString &name, bool right = true)
    {
        exec("INSERT INTO Userinfo (Userid, Name, Cardnum, Deptid, MgFlag) VALUES (?, ?, '', 1, 1)", {id, name});
        if (right)
            exec("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES (?, ?, 1)", {id, kClient});
    }

    std::unique_ptr<testsupport::SchemaDatabase> database;
    FakeFaceServer server;
    FakeFaceServer::Device *device = nullptr;
    NoFrames link;
    TMachineInfo machine;
    commandtest::RecordingReport report;
    std::unique_ptr<CommandContext> ctx;
    int recStatus = 0;
    TransferTexts texts = TransferTexts::builtIn();
};

TEST_P(FaceOperationsDb, NewRecordsAreStoredOnceWithTheFaceFlag)
{
    device->records = {{7, "2024-05-06 07:00:00", 0, 0, true},
                       {8, "2024-05-06 07:01:00", 1, 0, true},
                       {9, "2024-05-06 07:02:00", 0, 3, true}, // not an attendance record
                       {7, "2010-05-06 17:00:00", 1, 0, true}};
    // Msg16 is formatted with 4 and 3: four items came and three are stored, each with AttFlag 16
    // and Sensorid 4.
    ASSERT_TRUE(readNew());
    EXPECT_TRUE(report.hasLineEndingWith(core::FormatLangText(ctx->texts.Msg16, {4, 3})));
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout WHERE AttFlag = 16 AND Sensorid = ?", {kClient}), 3);
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout WHERE Userid = '7' AND Checktime = '2018-05-06 17:00:00' AND Checktype = 1"), 1)
        << "the lists' year 2010 is 2018";
    // The gauge maximum is the list length, 4, the skipped item included.
    EXPECT_EQ(report.gaugeMax, 4);

    // The same records again (all records): nothing twice.
    RecordStore store(database->db());
    // Reading all records with RecStatus 0 finds the same three already in Checkinout. They are
    // counted as duplicates and stored nothing new.
    RecordSink sink(store, RecordStorageRules{QString(), 0, kClient, false});
    ASSERT_TRUE(FaceReadAllRecords(*ctx, sink));
    EXPECT_EQ(sink.duplicates, 3);
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 3);
}

TEST_P(FaceOperationsDb, AListOfOtherStatusesCompletesWithNothingRead)
{
    // Both items carry statuses other than the attendance one (2 and 5). The list completes, Msg16
    // reads 2 and 0, and the read still succeeds.
    device->records = {{7, "2024-05-06 07:00:00", 0, 2, true}, {8, "2024-05-06 07:01:00", 0, 5, true}};
    ASSERT_TRUE(readNew());
    EXPECT_TRUE(report.hasLineEndingWith(core::FormatLangText(ctx->texts.Msg16, {2, 0})));
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 0);
}

TEST_P(FaceOperationsDb, AnEmptyListEndsOnTheDrivenClockAsNoNewRecords)
{
    // The device has no records, so no list item ever comes. The clock steps 5 s per pass, so the
    // wait's bound passes within a few passes.
    platform::ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { clock.advanceSeconds(5); });
    tick.start(0);
    EXPECT_TRUE(readNew()) << "no records is no failure";
    EXPECT_TRUE(report.hasLineEndingWith(ctx->texts.Msg47));
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 0);
}

TEST_P(FaceOperationsDb, ADisconnectMidListKeepsWhatCameAndFails)
{
    for (int i = 0; i < 5; ++i)
        device->records.push_back({20 + i, QStringLiteral("2024-05-06 09:0%1:00").arg(i), 0, 0, true});
    // The server disconnects after the second item of event 268. The two items already delivered
    // stay stored, and the read fails with Msg15.
    server.disconnectAfterItems(268, 2);
    EXPECT_FALSE(readNew());
    EXPECT_TRUE(report.hasLineEndingWith(ctx->texts.Msg15));
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 2);
}

TEST_P(FaceOperationsDb, RecStatusOverridesTheCheckTypeAndQdbListsShiftTheirSignType)
{
    // RecStatus 2 stores a record of type 0 as check type 1.
    recStatus = 2;
    server.useQdbRecordEvents(true);
    device->records = {{31, "2024-05-06 07:00:00", 0, 0, true}};
    ASSERT_TRUE(readNew());
    EXPECT_EQ(count("SELECT Checktype FROM Checkinout WHERE Userid = '31'"), 1);

    recStatus = 0;
    // Under Qdb events, type 4 travels as sign type 5 and is stored as check type 4.
    device->records = {{32, "2024-05-06 07:00:00", 4, 0, true}}; // sign type 5
    ASSERT_TRUE(readNew());
    EXPECT_EQ(count("SELECT Checktype FROM Checkinout WHERE Userid = '32'"), 4);
}

TEST_P(FaceOperationsDb, ClockInitClearAndParameters)
{
    const QDateTime now(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone(8 * 3600));
    // The time is sent as local wall time with the zone's offset in hours: the +8 h zone gives
    // "8". The address is passed last.
    ASSERT_TRUE(FaceSetTime(*ctx, now, QStringLiteral("192.0.2.1")));
    EXPECT_EQ(device->lastTimeSet, QStringLiteral("2024-05-06 07:08:09"));
    const FakeFaceServer::Call &timeCall = server.calls().back();
    EXPECT_EQ(timeCall.dispatch, 50);
    EXPECT_EQ(timeCall.args, (QStringList{kSerial, "8", "2024-05-06 07:08:09", "3", "192.0.2.1"}));

    device->records = {{7, "2024-05-06 07:00:00", 0, 0, true}};
    device->users = {FaceUser{7, "", "A", 1, 1, 0, {}}};
    // Initialising clears both the device's records and its users, and reports Msg4.
    ASSERT_TRUE(FaceInitMachine(*ctx));
    EXPECT_TRUE(device->records.empty());
    EXPECT_TRUE(device->users.empty());
    EXPECT_TRUE(report.hasLineEndingWith(ctx->texts.Msg4));

    // With the record deletion's answer failing, initialising stops there. ClearRecords then fails
    // too and reports Msg117.
    server.setEventOpCode(96, 1);
    EXPECT_FALSE(FaceInitMachine(*ctx));
    EXPECT_NE(server.calls().back().dispatch, 58) << "no user deletion after the records failed";
    EXPECT_FALSE(FaceClearRecords(*ctx));
    EXPECT_TRUE(report.hasLineEndingWith(ctx->texts.Msg117));
    server.clearScript();

    // Threshold 54 reads as item 0. Saving item 1 writes FaceThresholdOfItem(1), which is 55.
    device->identifyThreshold = 54;
    device->adminPassword = QStringLiteral("4321");
    FaceParams read;
    ASSERT_TRUE(LoadFaceParams(*ctx, read));
    EXPECT_EQ(read.levelItem, 0);
    EXPECT_EQ(read.adminPassword, QStringLiteral("4321"));
    ASSERT_TRUE(SaveFaceParams(*ctx, FaceParams{1, QStringLiteral("999")}));
    EXPECT_EQ(device->identifyThreshold, 55);
    EXPECT_EQ(device->adminPassword, QStringLiteral("999"));
    // Empty params are refused without a call, so the last recorded call is still the save above.
    EXPECT_FALSE(SaveFaceParams(*ctx, FaceParams{}));
    EXPECT_EQ(server.calls().back().dispatch, 163) << "nothing given: no request";

    TCountInfo counts;
    // The software version is trimmed of spaces. The serial comes from the target, and a template
    // count of 25 comes out as FingerCount 2.
    device->info.softwareVer = QStringLiteral(" V2.1 ");
    device->storage.templateCount = 25;
    ASSERT_TRUE(FaceReadDeviceInfo(*ctx, counts));
    EXPECT_EQ(counts.FirmwareVer, QStringLiteral("V2.1"));
    EXPECT_EQ(counts.SerialNo, kSerial);
    EXPECT_EQ(counts.FingerCount, 2);
}

TEST_P(FaceOperationsDb, BackupStoresPeopleKeepsNamesAndFetchesTemplates)
{
    addPerson(QStringLiteral("7"), QStringLiteral("Kept"));
    exec("UPDATE Userinfo SET Pwd = '1234', MgFlag = 3 WHERE Userid = '7'");
    const QByteArray feature(kFaceTemplateLength, 'f');
    // User 7 exists locally. User 8 has a name with a full-width space inside, and user 9 has an
    // empty card.
    device->users = {FaceUser{7, "0000100002", "Other", 1, 1, 0, {}},
                     FaceUser{8, "0000000000", QStringLiteral("李　四"), 1, 1, 0, {}},
                     FaceUser{9, "", "Nine", 1, 0, 0, {}}};
    device->features[7] = QString::fromLatin1(feature.toBase64()); // 8 has none: the terminal says so
    ASSERT_EQ(BackupFaceUsers(*ctx, database->db(), true, texts), OperationOutcome::Done);
    EXPECT_EQ(value("SELECT Name FROM Userinfo WHERE Userid = '7'").toString(), QStringLiteral("Kept"));
    // Card text "0000100002" is 00001 and 00002, the two 16-bit halves of 65538. Only the card
    // changes for person 7. The kept name, password and MgFlag are checked alongside.
    EXPECT_EQ(value("SELECT Cardnum FROM Userinfo WHERE Userid = '7'").toString(), QStringLiteral("65538"));
    EXPECT_EQ(value("SELECT Pwd FROM Userinfo WHERE Userid = '7'").toString(), QStringLiteral("1234"))
        << "a face terminal holds no password to take";
    EXPECT_EQ(value("SELECT MgFlag FROM Userinfo WHERE Userid = '7'").toInt(), 3);
    EXPECT_EQ(value("SELECT Name FROM Userinfo WHERE Userid = '8'").toString(), QStringLiteral("李四"));
    EXPECT_EQ(count("SELECT count(*) FROM UserPower WHERE ClientNumber = ?", {kClient}), 3);
    // All three people get a UserPower row for client 4, and only 7's template is stored, as
    // Fingerid 10.
    EXPECT_EQ(value("SELECT FPTemplate FROM UserFinger WHERE Userid = '7' AND Fingerid = 10").toByteArray(), feature);
    EXPECT_EQ(count("SELECT count(*) FROM UserFinger"), 1);
    EXPECT_TRUE(report.hasLineEndingWith(texts.Msg22));
}

TEST_P(FaceOperationsDb, BackupThatFailsOrIsStoppedReportsFailure)
{
    device->users = {FaceUser{7, "", "A", 1, 1, 0, {}}, FaceUser{8, "", "B", 1, 1, 0, {}}};
    device->features[7] = QStringLiteral("AAAA");
    server.setEventOpCode(30, 5); // the template request fails, though the terminal has it
    EXPECT_EQ(BackupFaceUsers(*ctx, database->db(), true, texts), OperationOutcome::Failed);
    EXPECT_EQ(count("SELECT count(*) FROM Userinfo"), 1) << "the loop ends at the failed template";
    server.clearScript();

    // Stopping after the first batch makes the backup fail.
    report.stopAfterBatches = 1;
    EXPECT_EQ(BackupFaceUsers(*ctx, database->db(), false, texts), OperationOutcome::Failed);
    report.stopAfterBatches = -1;

    // A failed answer to event 26 fails the backup and reports Msg17.
    server.setEventOpCode(26, 1);
    EXPECT_EQ(BackupFaceUsers(*ctx, database->db(), false, texts), OperationOutcome::Failed);
    EXPECT_TRUE(report.hasLineEndingWith(texts.Msg17));
    server.clearScript();

    device->users.clear();
    // No users on the device is Done, reported with Msg49.
    EXPECT_EQ(BackupFaceUsers(*ctx, database->db(), false, texts), OperationOutcome::Done);
    EXPECT_TRUE(report.hasLineEndingWith(texts.Msg49));
}

TEST_P(FaceOperationsDb, UploadRestoreAndDeleteOfTheSelection)
{
    addPerson(QStringLiteral("7"), QStringLiteral("Seven"));
    addPerson(QStringLiteral("8"), QStringLiteral("Eight"));
    addPerson(QStringLiteral("9"), QStringLiteral("No right"), false);
    exec("UPDATE Userinfo SET Cardnum = '65538' WHERE Userid = '7'");
    exec("INSERT INTO UserFinger (Userid, Fingerid, FPTemplate) VALUES ('7', 10, ?)", {QByteArray(kFaceTemplateLength, 't')});
    exec("INSERT INTO UserFinger (Userid, Fingerid, FPTemplate) VALUES ('8', 10, ?)", {QByteArray(100, 't')});
    // The selection lists three people and leaves the second part empty.
    const PeopleSelection all{{"7", "8", "9"}, std::nullopt};

    ASSERT_EQ(UploadFaceUsers(*ctx, database->db(), all, true, texts), OperationOutcome::Done);
    ASSERT_EQ(device->users.size(), 2u) << "only people with a right on the terminal";
    // Card 65538 is sent as "0000100002", and the name gains the full-width space.
    EXPECT_EQ(device->users[0].cardNo, QStringLiteral("0000100002"));
    EXPECT_EQ(device->users[0].userName, QStringLiteral("Seven　"));
    EXPECT_EQ(QByteArray::fromBase64(device->features.value(7).toLatin1()).size(), kFaceTemplateLength);
    EXPECT_TRUE(device->features.value(8).isEmpty()) << "a short template is not sent";
    EXPECT_TRUE(report.hasLineEndingWith("8" + texts.NoTemplate)) << "and its owner is named";
    EXPECT_FALSE(report.hasLineEndingWith("7" + texts.NoTemplate));

    device->users.clear();
    // Restore, with no selection, sends both people with a right on the terminal again.
    ASSERT_EQ(RestoreFaceUsers(*ctx, database->db(), texts), OperationOutcome::Done);
    EXPECT_EQ(device->users.size(), 2u);

    // With the user upload's answer failing, Msg121 names the first user, 7, in brackets.
    server.setEventOpCode(55, 9);
    EXPECT_EQ(UploadFaceUsers(*ctx, database->db(), all, false, texts), OperationOutcome::Failed);
    EXPECT_TRUE(report.hasLineEndingWith(texts.Msg121 + "(7)"));
    server.clearScript();

    // 8 is already gone from the terminal: "no such user" counts as deleted.
    device->users.erase(device->users.begin() + 1);
    ASSERT_EQ(DeleteFaceUsers(*ctx, database->db(), all, texts), OperationOutcome::Done);
    EXPECT_TRUE(device->users.empty());
    // Deleting also removes the people's UserPower rows.
    EXPECT_EQ(count("SELECT count(*) FROM UserPower"), 0);
    EXPECT_TRUE(report.hasLineEndingWith(texts.Msg27));
}

TEST_P(FaceOperationsDb, TemplateDownloadOfTheSelection)
{
    addPerson(QStringLiteral("7"), QStringLiteral("Seven"));
    addPerson(QStringLiteral("8"), QStringLiteral("Eight"));
    device->users = {FaceUser{7, "", "Seven", 1, 1, 0, {}}};
    device->features[7] = QString::fromLatin1(QByteArray(kFaceTemplateLength, 'g').toBase64());
    ASSERT_EQ(DownloadFaceTemplates(*ctx, database->db(), PeopleSelection{{"7", "8"}, std::nullopt}, texts),
              OperationOutcome::Done)
        << "8 has no template: the absent-template error counts as done";
    EXPECT_EQ(count("SELECT count(*) FROM UserFinger WHERE Fingerid = 10"), 1);
}

TEST_P(FaceOperationsDb, LiveRecordsOnlyFromRegisteredFaceTerminalsAndOnce)
{
    // Every registered face terminal gets RecStatus 2, which is applied to live records.
    exec("UPDATE FingerClient SET RecStatus = 2");
    FaceLiveRecords live(server, [this] { return database->db(); });
    QSignalSpy shown(&live, &FaceLiveRecords::punchStored);
    QSignalSpy dropped(&live, &FaceLiveRecords::recordDropped);
    QSignalSpy online(&live, &FaceLiveRecords::terminalOnline);
    FaceLiveRecord r;
    r.userId = 7;
    r.recTime = QStringLiteral("2024-05-06 07:00:00");
    r.recType = 0;
    r.status = 1;
    server.trapAccess(kSerial, r);
    // The identical repeat is stored once. The stranger's record is dropped, with its serial in
    // the signal text. The record with status 0 is neither stored nor dropped.
    server.trapAccess(kSerial, r);                 // the terminal repeats itself
    server.trapAccess(QStringLiteral("STRANGER"), r); // not registered
    FaceLiveRecord notLive = r;
    notLive.status = 0;
    notLive.userId = 8;
    server.trapAccess(kSerial, notLive);
    // The device is set disconnected so connectDevice raises the online signal for client 4 and
    // sets the last connected serial.
    device->connected = false;
    server.connectDevice(QStringLiteral("10.0.0.9"), 33302, QStringLiteral("admin"), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return online.count() == 1; }));
    EXPECT_EQ(online[0][0].toInt(), kClient);
    EXPECT_EQ(live.lastConnectedSerial(), kSerial);

    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout WHERE Userid = '7' AND Checktype = 1 AND AttFlag = 16 AND Sensorid = ?",
                    {kClient}),
              1)
        << "RecStatus 2 stores every live record as out";
    ASSERT_EQ(shown.count(), 1);
    // The single stored punch is flagged as pushed.
    EXPECT_TRUE(shown[0][0].value<LivePunch>().pushed);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_TRUE(dropped[0][0].toString().contains(QStringLiteral("STRANGER")));
}

INSTANTIATE_TEST_SUITE_P(, FaceOperationsDb, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

// ---- the program's face server ----

TEST(FaceControl, StartsOnTheFacePortStopsAndReachesEverySession)
{
    FakeFaceServer fake;
    // The face control starts and stops on the port given. A server that is not available cannot
    // start.
    EXPECT_TRUE(StartFaceControl(fake, 4370));
    EXPECT_TRUE(fake.started());
    EXPECT_EQ(fake.startedPort(), 4370);
    StopFaceControl(fake);
    EXPECT_FALSE(fake.started());

    UnavailableFaceServer none;
    EXPECT_FALSE(StartFaceControl(none, 33302));

    // The program's face server is what SessionOptions::standard puts into face, and setting
    // nullptr takes it out again.
    SetProgramFaceServer(&fake);
    EXPECT_EQ(SessionOptions::standard(core::TBaseSet{}, nullptr).face, &fake);
    SetProgramFaceServer(nullptr);
    EXPECT_EQ(SessionOptions::standard(core::TBaseSet{}, nullptr).face, nullptr);
}

// ---- the batch loop ----

class FaceBatchReport : public IBatchReport {
public:
    void line(const QString &memoLine) override { lines << memoLine; }
    void step(const QString &) override {}
    void gaugeStep() override {}
    void online(int clientNumber, bool on) override { marks.emplace_back(clientNumber, on); }
    void opLog(const QString &text) override { log << text; }
    void cacheFilled(int, const QString &, const QString &) override {}

    QStringList lines, log;
    std::vector<std::pair<int, bool>> marks;
};

// Two face terminals, 5 and 6, with the serial in Address and no database. The same server serves
// the whole plan.
BatchPlan facePlan(IFaceServer *server, int code)
{
    BatchPlan plan;
    plan.code = code;
    plan.title = QStringLiteral("T");
    plan.msg42 = QStringLiteral("Msg42");
    plan.operation = BatchOperationFor(code, {});
    plan.session.face = server;
    for (int n : {5, 6}) {
        BatchTerminal t;
        t.machine.ClientNumber = n;
        t.machine.DeviceType = core::DeviceType::Face;
        t.machine.Address = QStringLiteral("FACE-%1").arg(n); // a serial
        t.caption = QStringLiteral("%1[Face]").arg(n);
        plan.terminals.push_back(t);
    }
    return plan;
}

TEST(FaceBatch, WithoutAFaceServerEachTerminalGetsOneClearLine)
{
    // Both an unavailable server and no server at all give each terminal exactly one line ending
    // in FaceServerUnavailable, an offline mark and no log entry.
    UnavailableFaceServer unavailable;
    for (IFaceServer *server : {static_cast<IFaceServer *>(&unavailable), static_cast<IFaceServer *>(nullptr)}) {
        FaceBatchReport report;
        RunBatchLoop(facePlan(server, batch::ClearRecords), report);
        const QString text = CommandTexts::builtIn().FaceServerUnavailable;
        ASSERT_EQ(report.lines.size(), 2);
        EXPECT_TRUE(report.lines[0].endsWith(QStringLiteral("5[Face]") + text));
        EXPECT_TRUE(report.lines[1].endsWith(QStringLiteral("6[Face]") + text));
        EXPECT_EQ(report.marks, (std::vector<std::pair<int, bool>>{{5, false}, {6, false}}));
        EXPECT_TRUE(report.log.isEmpty());
    }
}

TEST(FaceBatch, FaceOperationsRunWithoutModelReadsAndOthersAreNotSupported)
{
    FakeFaceServer server;
    server.addDevice("FACE-5").connected = true;
    server.addDevice("FACE-6"); // never connected
    FaceBatchReport report;
    // FACE-5 is connected: it is cleared, marked online and logged as "T 5[Face]". FACE-6 never
    // connected, so it gets the msg42 line with its serial and port 33302 and is marked offline.
    RunBatchLoop(facePlan(&server, batch::ClearRecords), report);
    EXPECT_EQ(report.marks, (std::vector<std::pair<int, bool>>{{5, true}, {6, false}}));
    EXPECT_EQ(report.log, QStringList{QStringLiteral("T 5[Face]")});
    EXPECT_TRUE(report.lines.last().endsWith(QStringLiteral("6[Face] Msg42 (FACE-6:33302)"))) << report.lines.last().toStdString();

    EXPECT_FALSE(server.isConnected("FACE-5")) << "disconnected after its operation";
    server.device("FACE-5")->connected = true; // the terminal comes back
    FaceBatchReport bells;
    BatchPlan plan = facePlan(&server, batch::UpdateStatusNames);
    plan.terminals.pop_back();
    BatchInputs inputs;
    // An empty status list makes UpdateStatusNames report Msg99 for the face terminal instead of
    // sending anything.
    inputs.statusTexts = QStringList();
    plan.operation = BatchOperationFor(batch::UpdateStatusNames, inputs);
    RunBatchLoop(plan, bells);
    EXPECT_TRUE(bells.lines.last().endsWith(CommandTexts::builtIn().Msg99));
    EXPECT_TRUE(bells.log.isEmpty()) << "not supported is not logged as done";
}

} // namespace
