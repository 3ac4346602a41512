// Downloading records from the simulated terminal into Checkinout: new records, all records, the
// query, the new-record mark and what happens when a batch, the link or the database fails.

#include "CommandTestSupport.h"
#include "core/database/DbConnection.h"
#include "support/FullDisk.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "terminals/commands/RecordCommands.h"
#include "terminals/protocol/CommandCodes.h"

#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;
using namespace commandtest;
using testsupport::Backend;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// verifyMode 1 is what the stored rows later show as AttFlag 1; seconds come from the wall-clock
// fields of the given time.
AttendanceRecord punchOf(quint64 uid, QDateTime wallClock, quint8 status = 0)
{
    AttendanceRecord r;
    r.userId = uid;
    r.seconds = RecordSeconds(wallClock);
    r.verifyMode = 1;
    r.status = status;
    return r;
}

// Records of users 1..n, a minute apart from 2024-05-01 08:00.
std::vector<AttendanceRecord> punches(int n, int firstUser = 1)
{
    std::vector<AttendanceRecord> out;
    out.reserve(size_t(n));
    const QDateTime start(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < n; ++i)
        out.push_back(punchOf(quint64(firstUser) + quint64(i), start.addSecs(qint64{60} * (firstUser + i))));
    return out;
}

using Param = std::tuple<ExchangerKind, Backend>;

class RecordDownload : public ::testing::TestWithParam<Param> {
protected:
    // The simulated terminal, TMachineInfo and the context all use machine number 3 and model K8.
    // ClientNumber 3 reappears as Sensorid on stored rows, and "3[Gate]" starts each report line.
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(std::get<1>(GetParam()));
        database = std::make_unique<testsupport::SchemaDatabase>(std::get<1>(GetParam()));
        ASSERT_TRUE(database->ok()) << database->error().toStdString();
        sim->withState([](SimState &s) {
            s.machineNo = 3;
            s.model = QStringLiteral("K8");
        });
        link = std::get<0>(GetParam()).make(sim);
        machine.ClientNumber = 3;
        machine.MachineNo = 3;
        machine.Model = QStringLiteral("K8");
        // The context keeps references to *link and to report, so both must outlive ctx.
        ctx = std::make_unique<CommandContext>(CommandContext{*link, machine, QStringLiteral("3[Gate]"), &report});
        store = std::make_unique<RecordStore>(database->db());
    }

    RecordSink sink()
    {
        // The rules use RecStatus 0 and no push. onStored collects the user id of each newly
        // stored row into shown, in the order the rows are stored.
        RecordSink s{*store, RecordStorageRules{machine.Model, 0, machine.ClientNumber, false}};
        s.onStored = [this](const PunchRecord &p) { shown.push_back(p.Userid); };
        return s;
    }

    int rows(const QString &where = QString())
    {
        QSqlQuery q(database->db());
        // where is appended as it stands, so it must begin with a space.
        q.exec(QStringLiteral("select count(*) from Checkinout") + where);
        q.next();
        return q.value(0).toInt();
    }

    // Counts the records that the simulator still marks as new.
    int simNewRecords() { return sim->withState([](SimState &s) { return s.newRecordCount(); }); }

    // A new terminal, link and database, for a test that runs a table of cases.
    void startAfresh()
    {
        // ctx goes first because it refers to link. A new SimTerminal is needed because SetUp
        // builds the link from sim.
        ctx.reset();
        link.reset();
        store.reset();
        database.reset();
        sim = std::make_shared<SimTerminal>();
        report = RecordingReport{};
        shown.clear();
        SetUp();
    }

    std::unique_ptr<testsupport::SchemaDatabase> database;
    // Shared with the link that SetUp builds, so state changed through sim is what the link's
    // requests meet.
    std::shared_ptr<SimTerminal> sim = std::make_shared<SimTerminal>();
    std::unique_ptr<IPacketExchanger> link;
    TMachineInfo machine;
    RecordingReport report;
    std::unique_ptr<CommandContext> ctx;
    std::unique_ptr<RecordStore> store;
    std::vector<QString> shown;
};

TEST_P(RecordDownload, TwentySixNewRecordsInTwoBatchesThenTheMark)
{
    // Three records are already read. The 26 new ones, users 10..35, need one full batch of 25 and
    // one more.
    sim->addRecords(punches(3), false); // already downloaded once
    sim->addRecords(punches(26, 10));
    RecordSink s = sink();
    ASSERT_TRUE(ReadNewRecords(*ctx, s));

    // The first request starts with 02 and 0x19 = 25, and the follow-up carries 01, the single
    // record left. Clearing the marks names 0x1a = 26, the number downloaded.
    EXPECT_EQ(sim->requestsOf(cmd::ReadRecords), (std::vector<QByteArray>{hex("0219"), hex("0001")}));
    EXPECT_EQ(sim->requestsOf(cmd::ClearRecords), std::vector<QByteArray>{hex("0200001a")});
    EXPECT_EQ(simNewRecords(), 0);
    EXPECT_EQ(rows(), 26);
    EXPECT_EQ(s.RecTotal, 26);
    EXPECT_EQ(s.RecRead, 26);
    EXPECT_EQ(s.stored, 26);
    EXPECT_EQ(shown.size(), 26u);
    EXPECT_EQ(report.gaugeMax, 26);
    EXPECT_EQ(report.gauge, 26);
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("3[Gate]读取考勤记录完成，记录总数：26 ，读取成功：26 ")));

    QSqlQuery q(database->db());
    q.exec(QStringLiteral("select Userid, Checktime, Sensorid, AttFlag from Checkinout where Userid = '10'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), "2024-05-01 08:10:00");
    EXPECT_EQ(q.value(2).toInt(), 3);
    EXPECT_EQ(q.value(3).toInt(), 1);
}

TEST_P(RecordDownload, NothingNew)
{
    sim->addRecords(punches(5), false);
    RecordSink s = sink();
    ASSERT_TRUE(ReadNewRecords(*ctx, s));
    EXPECT_TRUE(sim->requestsOf(cmd::ReadRecords).empty());
    EXPECT_TRUE(sim->requestsOf(cmd::ClearRecords).empty());
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("没有新记录")));
}

TEST_P(RecordDownload, AllRecordsThenTheNewMarks)
{
    sim->addRecords(punches(4), false);
    sim->addRecords(punches(26, 5));
    RecordSink s = sink();
    ASSERT_TRUE(ReadAllRecords(*ctx, s));
    // All 30 records are read, 0x19 = 25 then 0x05 = 5, but the clear still names 0x1a = 26, the
    // records that were marked new.
    EXPECT_EQ(sim->requestsOf(cmd::ReadRecords), (std::vector<QByteArray>{hex("0119"), hex("0005")}));
    EXPECT_EQ(sim->requestsOf(cmd::ClearRecords), std::vector<QByteArray>{hex("0200001a")});
    EXPECT_EQ(rows(), 30);
    EXPECT_EQ(simNewRecords(), 0);
}

TEST_P(RecordDownload, RepeatedDownloadStoresNothingTwice)
{
    sim->addRecords(punches(26));
    RecordSink first = sink();
    ASSERT_TRUE(ReadAllRecords(*ctx, first));
    // The terminal forgets that they were read; the same records come again.
    sim->withState([](SimState &st) {
        for (SimRecord &r : st.records)
            r.isNew = true;
    });
    RecordSink again = sink();
    ASSERT_TRUE(ReadNewRecords(*ctx, again));
    RecordSink all = sink();
    ASSERT_TRUE(ReadAllRecords(*ctx, all));
    EXPECT_EQ(rows(), 26);
    EXPECT_EQ(again.RecRead, 26);
    // Every record is read again but matches a stored row with the same user at the same second.
    // So none is stored twice or shown twice.
    EXPECT_EQ(again.stored, 0);
    EXPECT_EQ(again.duplicates, 26);
    EXPECT_EQ(all.stored, 0);
    EXPECT_EQ(shown.size(), 26u) << "only new rows reach the real-time grid";
    EXPECT_EQ(simNewRecords(), 0);
}

TEST_P(RecordDownload, BrokenBatchIsAskedAgainWithModeSixteen)
{
    sim->addRecords(punches(26));
    sim->addFault({cmd::ReadRecords, SimFault::BadChecksum, 0, 2, 2}); // the second batch, twice
    RecordSink s = sink();
    ASSERT_TRUE(ReadNewRecords(*ctx, s));
    // Each repeat starts with 0x10, mode 16, and asks for the same one record again, so the broken
    // batch is not skipped.
    EXPECT_EQ(sim->requestsOf(cmd::ReadRecords),
              (std::vector<QByteArray>{hex("0219"), hex("0001"), hex("1001"), hex("1001")}));
    EXPECT_EQ(rows(), 26);
    EXPECT_EQ(simNewRecords(), 0);
}

TEST_P(RecordDownload, BatchBrokenFourTimesFailsAndKeepsTheMark)
{
    sim->addRecords(punches(26));
    sim->addFault({cmd::ReadRecords, SimFault::BadChecksum, 0, 2, 4});
    RecordSink s = sink();
    EXPECT_FALSE(ReadNewRecords(*ctx, s));
    EXPECT_EQ(sim->requestsOf(cmd::ReadRecords).size(), 5u) << "the request and three repeats";
    EXPECT_TRUE(sim->requestsOf(cmd::ClearRecords).empty());
    EXPECT_EQ(rows(), 25) << "the first batch stays stored";
    // The marks stay, so all 26 are still new.
    EXPECT_EQ(simNewRecords(), 26);
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("读取考勤记录失败")));

    // The next download fetches everything again and stores only what is missing.
    RecordSink next = sink();
    // Since the marks were kept, all 26 come again: the 25 already stored are duplicates and only
    // the last one is stored.
    ASSERT_TRUE(ReadNewRecords(*ctx, next));
    EXPECT_EQ(rows(), 26);
    EXPECT_EQ(next.stored, 1);
    EXPECT_EQ(simNewRecords(), 0);
}

// The terminal clears the marks but its answer is lost or broken, and punches arrive meanwhile.
// Asking again would clear the marks of those punches, which were never downloaded.
TEST_P(RecordDownload, ClearingTheMarksIsNeverRepeated)
{
    for (const SimFault fault : {SimFault::Silence, SimFault::BadChecksum, SimFault::CutReply}) {
        SCOPED_TRACE(int(fault));
        startAfresh();
        sim->addRecords(punches(40));
        const SimTerminal::Handler clear = sim->handler(cmd::ClearRecords);
        // Wraps the simulator's own ClearRecords handler. After the first real clear, five punches
        // for users 100..104 arrive still marked new; std::exchange makes this happen only on the
        // first call.
        sim->registerCommand(cmd::ClearRecords, [clear, arrived = false](SimRequest &r) mutable {
            SimReply reply = clear(r);
            if (!std::exchange(arrived, true))
                for (const AttendanceRecord &p : punches(5, 100))
                    r.state.records.push_back({p, true});
            return reply;
        });
        // The fault then loses, breaks or cuts the reply, so the download cannot tell whether the
        // clear took place.
        sim->addFault({cmd::ClearRecords, fault});

        RecordSink s = sink();
        EXPECT_FALSE(ReadNewRecords(*ctx, s));
        // Only one request is allowed, since a repeat would clear the marks of the five punches
        // just added.
        EXPECT_EQ(sim->requestsOf(cmd::ClearRecords).size(), 1u);
        EXPECT_EQ(rows(), 40) << "what was stored stays";
        EXPECT_EQ(simNewRecords(), 5);
        EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("读取考勤记录失败")));

        RecordSink next = sink();
        ASSERT_TRUE(ReadNewRecords(*ctx, next));
        // Only the five late punches are still new.
        EXPECT_EQ(next.stored, 5);
        EXPECT_EQ(rows(), 45);
        EXPECT_EQ(simNewRecords(), 0);
    }
}

TEST_P(RecordDownload, DroppedConnectionMidDownloadKeepsTheMarkAndTheStoredRecords)
{
    sim->addRecords(punches(60));
    // Every later read loses the connection: the links' reconnects cannot save the download.
    sim->addFault({cmd::ReadRecords, SimFault::DropConnection, 0, 2, -1});
    RecordSink s = sink();
    EXPECT_FALSE(ReadNewRecords(*ctx, s));
    EXPECT_TRUE(sim->requestsOf(cmd::ClearRecords).empty());
    // Only the first batch of 25 was stored before the connection broke.
    EXPECT_EQ(rows(), 25);
    EXPECT_EQ(s.RecRead, 25);
    EXPECT_EQ(simNewRecords(), 60);
}

TEST_P(RecordDownload, SilenceFailsTheDownload)
{
    sim->addRecords(punches(30));
    sim->addFault({cmd::ReadRecords, SimFault::Silence, 0, 2, -1});
    RecordSink s = sink();
    EXPECT_FALSE(ReadNewRecords(*ctx, s));
    const auto reads = sim->requestsOf(cmd::ReadRecords);
    // This is the first batch plus the link's own attempts at the second batch; the download adds
    // no repeats of its own.
    EXPECT_EQ(reads.size(), size_t(1 + std::get<0>(GetParam()).attempts)) << "the link's attempts of the second batch";
    for (const QByteArray &r : reads)
        EXPECT_NE(quint8(r.at(0)), cmd::mode::Repeat) << "no reply: no repeat with mode 16";
    EXPECT_EQ(simNewRecords(), 30);
}

TEST_P(RecordDownload, DatabaseFailureMidDownloadKeepsTheMark)
{
    QSqlQuery q(database->db());
    if (std::get<1>(GetParam()) == Backend::Sqlite) {
        // The trigger refuses user 30, who falls in the second batch (26..40). So that whole batch
        // must be rolled back while the first 25 stay.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_punch BEFORE INSERT ON Checkinout WHEN NEW.Userid = '30' "
                                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    } else {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION refuse_punch() RETURNS trigger AS $$ BEGIN IF NEW.userid = '30' "
                                          "THEN RAISE EXCEPTION 'disk full'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")));
        // PostgreSQL needs a trigger function here, and unquoted names fold to lower case, hence
        // userid and checkinout.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_punch BEFORE INSERT ON checkinout FOR EACH ROW "
                                          "EXECUTE FUNCTION refuse_punch()")));
    }
    sim->addRecords(punches(40));
    RecordSink s = sink();
    EXPECT_FALSE(ReadNewRecords(*ctx, s));
    EXPECT_EQ(rows(), 25) << "the failing batch is stored not at all";
    EXPECT_EQ(s.RecRead, 25);
    EXPECT_TRUE(sim->requestsOf(cmd::ClearRecords).empty());
    EXPECT_EQ(simNewRecords(), 40);
    ASSERT_FALSE(report.lines.isEmpty());
    EXPECT_TRUE(report.lines.last().contains(QStringLiteral("考勤记录保存到数据库失败")))
        << report.lines.last().toStdString();
    // The database's own message from the trigger must reach the report line.
    EXPECT_TRUE(report.lines.last().contains(QStringLiteral("disk full")));
}

// Only the same person at the same second is a duplicate. A clash with any other unique index (one
// planted on Checkinout(Userid)) is a storage failure: before, 10 of 1,000 punches were stored,
// 990 counted as duplicates and the marks cleared; now nothing is lost.
TEST_P(RecordDownload, AClashWithAnotherUniqueIndexStopsTheDownloadAndKeepsTheMarks)
{
    {
        QSqlQuery q(database->db());
        // Users 1..10 repeat every ten punches at different minutes. So the first batch already
        // clashes with this index, although no two records share a user and a second.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE UNIQUE INDEX IX_One_Punch ON Checkinout (Userid)")));
    }
    std::vector<AttendanceRecord> records;
    records.reserve(1000);
    const QDateTime start(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < 1000; ++i)
        records.push_back(punchOf(quint64(1 + i % 10), start.addSecs(qint64{60} * i)));
    sim->addRecords(records);

    RecordSink s = sink();
    EXPECT_FALSE(ReadNewRecords(*ctx, s));
    EXPECT_EQ(rows(), 0) << "the batch holding the clash is stored not at all";
    // A clash that is not the same user at the same second is never counted as a duplicate.
    EXPECT_EQ(s.duplicates, 0);
    EXPECT_TRUE(sim->requestsOf(cmd::ClearRecords).empty());
    EXPECT_EQ(simNewRecords(), 1000);
    ASSERT_FALSE(report.lines.isEmpty());
    const QString last = report.lines.last();
    EXPECT_TRUE(last.contains(QStringLiteral("考勤记录保存到数据库失败"))) << last.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("unique"), Qt::CaseInsensitive)) << last.toStdString();
    // One backend names the index and the other names the column, so either text is accepted.
    EXPECT_TRUE(last.contains(QStringLiteral("ix_one_punch"), Qt::CaseInsensitive)
                || last.contains(QStringLiteral("Checkinout.Userid"), Qt::CaseInsensitive))
        << last.toStdString();
}

TEST_P(RecordDownload, ShortDownloadKeepsTheMark)
{
    sim->addRecords(punches(26));
    // The terminal announces one record more than it delivers.
    sim->registerCommand(cmd::ReadCounts, [](SimRequest &r) {
        QByteArray d(18, '\0');
        d[14] = d[17] = char(r.state.records.size() + 1);
        return SimReply::ok(d);
    });
    RecordSink s = sink();
    // Reading 26 of the 27 announced records fails the download even though all 26 were stored,
    // and the marks stay.
    EXPECT_FALSE(ReadNewRecords(*ctx, s));
    EXPECT_EQ(s.RecTotal, 27);
    EXPECT_EQ(s.RecRead, 26);
    EXPECT_EQ(rows(), 26);
    EXPECT_TRUE(sim->requestsOf(cmd::ClearRecords).empty());
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("读取考勤记录完成，记录总数：27 ，读取成功：26 ")));
}

TEST_P(RecordDownload, StopBetweenBatches)
{
    sim->addRecords(punches(60));
    // The report asks to stop after the first batch: the 25 stored stay and no clear is sent.
    report.stopAfterBatches = 1;
    RecordSink s = sink();
    EXPECT_FALSE(ReadNewRecords(*ctx, s));
    EXPECT_EQ(rows(), 25);
    EXPECT_TRUE(sim->requestsOf(cmd::ClearRecords).empty());
}

TEST_P(RecordDownload, RealTimeModeIsQuiet)
{
    sim->addRecords(punches(3));
    // In real-time mode no lines are written and the gauge maximum stays at -1.
    ctx->realTimeMode = true;
    RecordSink s = sink();
    ASSERT_TRUE(ReadNewRecords(*ctx, s));
    EXPECT_TRUE(report.lines.isEmpty());
    EXPECT_EQ(report.gaugeMax, -1);
    EXPECT_EQ(rows(), 3);
}

TEST_P(RecordDownload, RecStatusOfTheTerminalRow)
{
    QSqlQuery q(database->db());
    // Terminal row 3 has RecStatus 2, and a client with no row gives 0.
    ASSERT_TRUE(q.exec(QStringLiteral("insert into FingerClient (ClientNumber, Clientid, ClientName, RecStatus) values (3, '3', 'Gate', 2)")));
    EXPECT_EQ(ReadRecStatus(database->db(), 3), 2);
    EXPECT_EQ(ReadRecStatus(database->db(), 4), 0);
    sim->addRecords(punches(2));
    RecordSink s = sink();
    // With RecStatus 2, both status-0 punches are stored as Checktype 1.
    s.rules.recStatus = ReadRecStatus(database->db(), machine.MachineNo);
    ASSERT_TRUE(ReadNewRecords(*ctx, s));
    EXPECT_EQ(rows(QStringLiteral(" where Checktype = 1")), 2);
}

TEST_P(RecordDownload, QueryByUserAndDays)
{
    const QDateTime may1(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);
    // User 7 at 23:59:59 on April 30 and at 00:00 on May 4 fall outside May 1–3, and user 8 is
    // excluded. Adding the 30 punches on May 2 gives 1 + 1 + 30 = 32 matches.
    sim->addRecords({punchOf(7, may1.addDays(-1).addSecs(86399)), punchOf(7, may1), punchOf(8, may1.addSecs(10)),
                     punchOf(7, may1.addDays(2).addSecs(86399)), punchOf(7, may1.addDays(3))});
    for (int i = 0; i < 30; ++i)
        sim->addRecords({punchOf(7, may1.addDays(1).addSecs(i))});

    const RecordQuery query{QStringLiteral("7"), QDate(2024, 5, 1), QDate(2024, 5, 3)};
    int count = 0;
    ASSERT_TRUE(QueryRecordCount(*ctx, query, count));
    EXPECT_EQ(count, 32);
    RecordSink s = sink();
    ASSERT_TRUE(QueryRecords(*ctx, query, s));
    EXPECT_EQ(rows(), 32);
    EXPECT_EQ(rows(QStringLiteral(" where Userid <> '7'")), 0);
    const auto batches = sim->requestsOf(cmd::QueryRecords);
    ASSERT_EQ(batches.size(), 2u);
    // The four bytes after the 13 query bytes differ per batch: 0x19 = 25 and 7 match the split of
    // 32 into 25 + 7.
    EXPECT_EQ(batches[0].mid(13), hex("00000019"));
    EXPECT_EQ(batches[1].mid(13), hex("00001907"));
    EXPECT_TRUE(sim->requestsOf(cmd::ClearRecords).empty()) << "the query clears no mark";
    // The query clears nothing, so all 5 + 30 records are still new.
    EXPECT_EQ(simNewRecords(), 35);
}

// The store thread stores while the next batches are asked for; what reaches the real-time grid
// comes in the order the terminal sent it, across batches and transactions.
TEST_P(RecordDownload, StoredRowsComeInTheTerminalsOrder)
{
    std::vector<AttendanceRecord> records = punches(130);
    std::reverse(records.begin(), records.end()); // not the order of user ids or times
    // After the reversal, records[10] is user 120. Its copy at position 60 must count as one
    // duplicate, and the 131 records take six batches.
    records.insert(records.begin() + 60, records[10]); // a duplicate inside the download
    sim->addRecords(records);
    RecordSink s = sink();
    ASSERT_TRUE(ReadNewRecords(*ctx, s));

    std::vector<QString> expected;
    for (int i = 130; i >= 1; --i)
        expected.push_back(QString::number(i));
    // shown must hold 130 down to 1, once each, although storing runs on the store's thread while
    // later batches are being read.
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(s.RecRead, 131);
    EXPECT_EQ(s.stored, 130);
    EXPECT_EQ(s.duplicates, 1);
    EXPECT_EQ(rows(), 130);
}

// More batches than the store keeps waiting: the exchange waits for the store and goes on; nothing
// is lost, and without a listener no rows are reported.
TEST_P(RecordDownload, ADownloadLongerThanTheStoresQueueStoresEveryRecord)
{
    // kMaxPendingBatches + 80 full batches, more than the store keeps waiting.
    const int count = 25 * (RecordStore::kMaxPendingBatches + 80);
    sim->addRecords(punches(count));
    // Built without onStored, so no rows are collected for a listener.
    RecordSink s{*store, RecordStorageRules{machine.Model, 0, machine.ClientNumber, false}};
    ASSERT_TRUE(ReadNewRecords(*ctx, s));

    EXPECT_EQ(s.RecRead, count);
    EXPECT_EQ(s.stored, count);
    EXPECT_EQ(rows(), count);
    EXPECT_EQ(simNewRecords(), 0);
    EXPECT_TRUE(store->take().newRows.empty());
}

// When the terminal is told to clear its marks, every record of the download is committed: a
// second connection already sees all of them.
TEST_P(RecordDownload, MarksAreClearedOnlyAfterEverythingIsCommitted)
{
    sim->addRecords(punches(260));
    const QString probedConnection = database->connectionName();
    // Shared and atomic because the handler may run away from the test thread; -1 means the probe
    // never counted.
    auto committedAtClear = std::make_shared<std::atomic<int>>(-1);
    const SimTerminal::Handler clear = sim->handler(cmd::ClearRecords);
    sim->registerCommand(cmd::ClearRecords, [clear, committedAtClear, probedConnection](SimRequest &r) {
        const QString probe = QStringLiteral("probe-at-clear");
        // A second connection to the same database sees only committed rows.
        if (core::openSiblingDatabase(probedConnection, probe).ok) {
            QSqlQuery q(QSqlDatabase::database(probe, false));
            if (q.exec(QStringLiteral("select count(*) from Checkinout")) && q.next())
                committedAtClear->store(q.value(0).toInt());
        }
        // Closed whether or not the open succeeded.
        core::closeDatabase(probe);
        return clear(r);
    });
    RecordSink s = sink();
    ASSERT_TRUE(ReadNewRecords(*ctx, s));
    // All 260 rows, sent in eleven batches, were committed before the clear request arrived.
    EXPECT_EQ(committedAtClear->load(), 260);
    EXPECT_EQ(simNewRecords(), 0);
}

// A batch the database refuses in the middle of a long download: the batches before it stay,
// nothing after it is stored, the marks stay; the next download stores the rest exactly once.
TEST_P(RecordDownload, RefusedBatchMidwayLosesAndDoublesNothing)
{
    QSqlQuery q(database->db());
    const bool sqlite = std::get<1>(GetParam()) == Backend::Sqlite;
    if (sqlite) {
        // User 60 falls in the third batch (51..75), so the first two batches, 50 rows, are
        // committed before it.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_punch BEFORE INSERT ON Checkinout WHEN NEW.Userid = '60' "
                                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    } else {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION refuse_punch() RETURNS trigger AS $$ BEGIN IF NEW.userid = '60' "
                                          "THEN RAISE EXCEPTION 'disk full'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_punch BEFORE INSERT ON checkinout FOR EACH ROW "
                                          "EXECUTE FUNCTION refuse_punch()")));
    }
    sim->addRecords(punches(500));
    RecordSink s = sink();
    EXPECT_FALSE(ReadNewRecords(*ctx, s));
    EXPECT_EQ(rows(), 50) << "the two batches before the refused one";
    EXPECT_EQ(s.RecRead, 50);
    EXPECT_EQ(s.stored, 50);
    EXPECT_EQ(shown.size(), 50u);
    EXPECT_TRUE(sim->requestsOf(cmd::ClearRecords).empty());
    EXPECT_EQ(simNewRecords(), 500);
    EXPECT_TRUE(report.lines.last().contains(QStringLiteral("disk full"))) << report.lines.last().toStdString();

    // PostgreSQL's DROP TRIGGER needs the table name.
    ASSERT_TRUE(q.exec(sqlite ? QStringLiteral("DROP TRIGGER refuse_punch")
                              : QStringLiteral("DROP TRIGGER refuse_punch ON checkinout")));
    RecordSink next = sink();
    ASSERT_TRUE(ReadNewRecords(*ctx, next));
    // The marks stayed, so all 500 come again: the 50 already stored are duplicates and 450 are
    // new.
    EXPECT_EQ(next.stored, 450);
    EXPECT_EQ(next.duplicates, 50);
    EXPECT_EQ(rows(), 500);
    EXPECT_EQ(simNewRecords(), 0);
}

INSTANTIATE_TEST_SUITE_P(, RecordDownload,
                         ::testing::Combine(::testing::ValuesIn(exchangerKinds()),
                                            ::testing::Values(Backend::Sqlite, Backend::Postgres)),
                         [](const ::testing::TestParamInfo<Param> &info) {
                             // Each test name joins the exchanger's name and the backend's name.
                             return std::get<0>(info.param).name + "_" + testsupport::backendName(std::get<1>(info.param));
                         });

// The full disks are SQLite's.
class RecordDownloadOnSqlite : public RecordDownload {};

// A download onto a full disk gives the database's own reason, wherever it meets the disk. SQLite
// has then ended the transaction itself; the rollback after it, which finds none, says nothing.
TEST_P(RecordDownloadOnSqlite, AFullDiskIsSaidFullAndKeepsTheMarks)
{
    // Each way of filling the disk runs against its own terminal, link and database.
    for (const testsupport::FullDiskWay &way : testsupport::fullDiskWays()) {
        SCOPED_TRACE(way.name);
        startAfresh();
        sim->addRecords(punches(500));
        // The returned handle keeps the disk full until the end of this iteration.
        const std::shared_ptr<void> full = way.fill(database->db());
        RecordSink s = sink();
        EXPECT_FALSE(ReadAllRecords(*ctx, s));
        EXPECT_TRUE(sim->requestsOf(cmd::ClearRecords).empty());
        EXPECT_EQ(simNewRecords(), 500);
        ASSERT_FALSE(report.lines.isEmpty());
        const QString last = report.lines.last();
        EXPECT_TRUE(last.contains(QStringLiteral("考勤记录保存到数据库失败"))) << last.toStdString();
        EXPECT_TRUE(last.contains(QStringLiteral("database or disk is full"))) << last.toStdString();
        EXPECT_FALSE(last.contains(QStringLiteral("rollback"))) << last.toStdString();
        // Closed here while the disk is still full, before the full handle is released at the end
        // of the iteration.
        store.reset(); // its connection, opened on the full disk
    }
}

INSTANTIATE_TEST_SUITE_P(, RecordDownloadOnSqlite,
                         ::testing::Combine(::testing::ValuesIn(exchangerKinds()), ::testing::Values(Backend::Sqlite)),
                         [](const ::testing::TestParamInfo<Param> &info) { return std::get<0>(info.param).name; });

TEST(RecordQueryData, FieldsToBytes)
{
    struct Case { RecordQuery query; const char *bytes; };
    // An empty or non-numeric id, or one at or above 2^40 such as 1099511627776, gives ffffffffff
    // like an absent id. 1099511627775 is 0xffffffffff itself. Invalid dates give ffffffff; a from
    // date of 2000-01-03 gives 86400, a to date of 2000-01-02 also gives 86400, the end of that
    // day, and 1999-01-01 clamps to 0.
    const Case cases[] = {
        {{QString(), QDate(), QDate()}, "ffffffffff ffffffff ffffffff"},
        {{QStringLiteral("abc"), QDate(), QDate()}, "ffffffffff ffffffff ffffffff"},
        {{QStringLiteral("42"), QDate(2000, 1, 2), QDate(2000, 1, 2)}, "000000002a 00000000 00015180"},
        {{QStringLiteral("1099511627775"), QDate(2000, 1, 3), QDate()}, "ffffffffff 00015180 ffffffff"},
        {{QStringLiteral("1099511627776"), QDate(), QDate(1999, 1, 1)}, "ffffffffff ffffffff 00000000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RecordQueryData(c.query), hex(c.bytes)) << c.bytes;
}

} // namespace
