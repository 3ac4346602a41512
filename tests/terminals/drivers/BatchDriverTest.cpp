// The batch driver: the confirmation's list of terminals, and the loop over three simulated
// terminals on TCP (one of them unreachable) with progress lines, online marks, the operation log,
// the model tests and Stop.

#include "../link/LinkTestSupport.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "terminals/drivers/BatchCodes.h"
#include "terminals/drivers/BatchConfirmation.h"
#include "terminals/drivers/BatchOperations.h"
#include "terminals/protocol/CommandCodes.h"

#include <QSqlQuery>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;

namespace {

// Builds the captions "1[T]" to "n[T]", so each expected layout below depends only on how many
// terminals are checked; n of zero gives an empty list.
QStringList captions(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("%1[T]").arg(i);
    return out;
}

// The cases trace CheckedCaptionList's layout. Up to 10 captions go one per line. At 11, the first
// ten lines are followed by a "......" line. At 45 there are two per line joined by " , ". At 81
// there are three per line, and the tenth caption shares its line with " , ......". At 200 there
// are five per line. In every case shown only the first ten captions appear, and the text opens
// and closes with a newline.
TEST(BatchConfirmation, CaptionListByCount)
{
    struct Case {
        int checked;
        const char *list;
    };
    const Case cases[] = {
        {1, "\n1[T]\n"},
        {3, "\n1[T]\n2[T]\n3[T]\n"},
        {10, "\n1[T]\n2[T]\n3[T]\n4[T]\n5[T]\n6[T]\n7[T]\n8[T]\n9[T]\n10[T]\n"},
        {11, "\n1[T]\n2[T]\n3[T]\n4[T]\n5[T]\n6[T]\n7[T]\n8[T]\n9[T]\n10[T]\n......\n"},
        {45, "\n1[T] , 2[T]\n3[T] , 4[T]\n5[T] , 6[T]\n7[T] , 8[T]\n9[T] , 10[T]\n......\n"},
        {81, "\n1[T] , 2[T] , 3[T]\n4[T] , 5[T] , 6[T]\n7[T] , 8[T] , 9[T]\n10[T] , ......\n"},
        {200, "\n1[T] , 2[T] , 3[T] , 4[T] , 5[T]\n6[T] , 7[T] , 8[T] , 9[T] , 10[T]\n......\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckedCaptionList(captions(c.checked)), QString::fromUtf8(c.list)) << c.checked;
    // The caption list replaces the %s in the template text. Its own leading and trailing newlines
    // set the list apart from the sentence around it.
    EXPECT_EQ(BatchConfirmationText(QStringLiteral("本操作将处理所有选择的机器：%s确定要继续吗？"), captions(1)),
              QStringLiteral("本操作将处理所有选择的机器：\n1[T]\n确定要继续吗？"));
}

TEST(BatchCodes, TitlesAndGauge)
{
    // A title's key can differ from the code's name: ReadNewRecords is looked up under
    // "ReadNewRecord". defaultText is the text used when no language text is loaded.
    EXPECT_EQ(BatchTitleOf(batch::ReadNewRecords).key, QStringLiteral("ReadNewRecord"));
    EXPECT_EQ(BatchTitleOf(batch::QueryRecords).defaultText, QStringLiteral("读取记录"));
    EXPECT_EQ(BatchTitleOf(batch::ClearRecords).key, QStringLiteral("ClearRecord"));
    // IsTerminalWide decides how the loop drives the gauge. Terminal-wide codes such as SyncTime
    // get one gaugeStep per terminal. Record codes such as QueryRecords advance the gauge per
    // record instead, as the tests below show.
    EXPECT_FALSE(batch::IsTerminalWide(batch::QueryRecords));
    EXPECT_TRUE(batch::IsTerminalWide(batch::SyncTime));
}

// Keeps every IBatchReport callback in order, so a test can compare the exact lines, steps, online
// marks, log entries and cached models one run of the batch loop produced.
class RecordingBatchReport : public IBatchReport {
public:
    void line(const QString &memoLine) override { lines << memoLine; }
    void gaugeAdvance(int steps) override { advanced += steps; }
    // With no stop function set the loop never sees a stop. The tests set a predicate over what
    // has been recorded so far, so the stop lands at a chosen point of the run.
    bool stopRequested() override { return stop && stop(); }
    void step(const QString &text) override { steps << text; }
    void gaugeStep() override { ++gauge; }
    void online(int clientNumber, bool on) override { marks.emplace_back(clientNumber, on); }
    void opLog(const QString &text) override { log << text; }
    // Only the model is kept, per client number. The third argument, the firmware text, is
    // dropped.
    void cacheFilled(int clientNumber, const QString &model, const QString &) override { caches[clientNumber] = model; }

    // Memo lines are matched by their ending, so whatever the loop writes before the terminal's
    // own text does not matter.
    bool hasLine(const QString &ending) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.endsWith(ending); });
    }

    std::function<bool()> stop;
    QStringList lines, steps, log;
    std::vector<std::pair<int, bool>> marks;
    std::map<int, QString> caches;
    int gauge = 0;
    int advanced = 0;
};

// Makes n records for consecutive users starting at firstUser, one minute apart from a fixed
// start. For example, punches(3, 100) gives users 100, 101 and 102 at start, start+60 s and
// start+120 s.
std::vector<AttendanceRecord> punches(int n, quint64 firstUser)
{
    std::vector<AttendanceRecord> out;
    const QDateTime start(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < n; ++i) {
        AttendanceRecord r;
        r.userId = firstUser + quint64(i);
        r.seconds = RecordSeconds(start.addSecs(qint64{60} * i));
        r.verifyMode = 1;
        out.push_back(r);
    }
    return out;
}

// Terminals 1 and 3 answer on 127.0.0.1; terminal 2 is registered on a port nobody listens on.
class BatchLoop : public ::testing::Test {
protected:
    // Terminals 1 and 3 are simulators that report model K8, each behind its own TCP server. They
    // are added before terminal 2, which is why the list is sorted afterwards.
    void SetUp() override
    {
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        for (int n : {1, 3}) {
            auto sim = linktest::simTerminal(quint32(n));
            sim->withState([](SimState &s) { s.model = QStringLiteral("K8"); });
            SimTcpServer *server = host.startTcpServer(sim);
            ASSERT_NE(server, nullptr);
            sims[n] = sim;
            add(n, server->port());
        }
        // Listening on localhost without a port lets the system pick a free one. Closing the
        // server at once leaves that port with no listener, so terminal 2's connection is refused.
        QTcpServer unused;
        ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
        closedPort = unused.serverPort();
        unused.close();
        add(2, closedPort);
        // The terminals were added as 1, 3, 2. Sorting by client number makes the loop visit 1, 2,
        // 3, and every expected mark and step list below relies on that order.
        std::sort(plan.terminals.begin(), plan.terminals.end(),
                  [](const BatchTerminal &a, const BatchTerminal &b) { return a.machine.ClientNumber < b.machine.ClientNumber; });
        plan.session = linktest::fastOptions();
        // The database is given as a callable, and each call hands back the test's schema
        // connection.
        plan.database = [this] { return database.db(); };
        // currentUnit starts each step text, as in "正在处理终端：2[T2]". msg42 starts the line of a
        // terminal that cannot be reached, and the address and port follow it.
        plan.currentUnit = QStringLiteral("正在处理终端：");
        plan.msg42 = QStringLiteral("连接不到机器");
    }
    void add(int n, quint16 port)
    {
        BatchTerminal t;
        t.machine.ClientNumber = n;
        t.machine.MachineNo = n;
        t.machine.LinkMode = core::LinkMode::Tcp;
        t.machine.Address = QStringLiteral("127.0.0.1");
        t.machine.CommPort = port;
        t.caption = QStringLiteral("%1[T%1]").arg(n);
        plan.terminals.push_back(t);
    }
    // Sets the code, takes its default title and builds the operation from the inputs. The title
    // begins each log line, e.g. "读取新记录 1[T1]".
    void use(int code, const BatchInputs &inputs = {})
    {
        plan.code = code;
        plan.title = BatchTitleOf(code).defaultText;
        plan.operation = BatchOperationFor(code, inputs);
    }
    // Counts Checkinout rows of one terminal. Sensorid holds the client number as text, so the
    // number is bound as a string.
    int rows(int sensor)
    {
        QSqlQuery q(database.db());
        q.prepare(QStringLiteral("select count(*) from Checkinout where Sensorid = ?"));
        q.addBindValue(QString::number(sensor));
        q.exec();
        q.next();
        return q.value(0).toInt();
    }
    // Counts the requests the simulator logged. Zero proves the loop never spoke to that terminal.
    int requests(int n) { return int(sims[n]->log().size()); }

    testsupport::SchemaDatabase database{testsupport::Backend::Sqlite};
    SimHost host;
    std::map<int, std::shared_ptr<SimTerminal>> sims;
    BatchPlan plan;
    RecordingBatchReport report;
    quint16 closedPort = 0; // terminal 2's: nothing listens there
};

using Marks = std::vector<std::pair<int, bool>>;

TEST_F(BatchLoop, ReadNewRecordsReachesTheOthersAndMarksTheUnreachableOffline)
{
    sims[1]->addRecords(punches(30, 100));
    sims[3]->addRecords(punches(2, 300));
    use(batch::ReadNewRecords);
    RunBatchLoop(plan, report);

    EXPECT_EQ(rows(1), 30);
    EXPECT_EQ(rows(3), 2);
    EXPECT_EQ(report.marks, (Marks{{1, true}, {2, false}, {3, true}}));
    EXPECT_EQ(report.log, (QStringList{QStringLiteral("读取新记录 1[T1]"), QStringLiteral("读取新记录 3[T3]")}));
    EXPECT_TRUE(report.hasLine(QStringLiteral("读取新记录 2[T2]")));
    EXPECT_TRUE(report.hasLine(QStringLiteral("2[T2]连接不到机器 (127.0.0.1:%1)").arg(closedPort)));
    EXPECT_EQ(report.steps, (QStringList{QStringLiteral("正在处理终端：1[T1]"), QStringLiteral("正在处理终端：2[T2]"),
                                         QStringLiteral("正在处理终端：3[T3]")}));
    EXPECT_EQ(report.caches, (std::map<int, QString>{{1, QStringLiteral("K8")}, {3, QStringLiteral("K8")}}));
    EXPECT_EQ(report.gauge, 0) << "downloads move the gauge themselves";
    // 32 is terminal 1's 30 records plus terminal 3's 2, advanced one step per record.
    EXPECT_EQ(report.advanced, 32);
    // Reading new records leaves terminal 1 with none counted as new.
    EXPECT_EQ(sims[1]->snapshot().newRecordCount(), 0);
}

// The stop turns true once terminal 1 has been marked, and it is checked before terminal 2 starts.
// Terminal 1 keeps its 3 stored rows, terminal 3 never gets a request, and only one step text is
// written.
TEST_F(BatchLoop, StopAfterTheFirstTerminalLeavesTheRestUntouched)
{
    sims[1]->addRecords(punches(3, 100));
    sims[3]->addRecords(punches(3, 300));
    report.stop = [this] { return !report.marks.empty(); };
    use(batch::ReadNewRecords);
    RunBatchLoop(plan, report);

    EXPECT_EQ(report.marks, (Marks{{1, true}}));
    EXPECT_EQ(rows(1), 3);
    EXPECT_EQ(requests(3), 0);
    EXPECT_EQ(report.steps.size(), 1);
}

// The stop turns true at the first gaugeAdvance, after the first 25 of 60 records have arrived.
// Those 25 are stored, but the read does not finish, so the terminal still counts all 60 as new.
// Terminal 1 stays marked online and nothing is logged.
TEST_F(BatchLoop, StopDuringADownloadMarksThatTerminalOnlineAndLogsNothing)
{
    sims[1]->addRecords(punches(60, 100));
    report.stop = [this] { return report.advanced > 0; };
    use(batch::ReadNewRecords);
    RunBatchLoop(plan, report);

    EXPECT_EQ(report.marks, (Marks{{1, true}}));
    EXPECT_TRUE(report.log.isEmpty());
    EXPECT_EQ(rows(1), 25);
    EXPECT_EQ(sims[1]->snapshot().newRecordCount(), 60);
    EXPECT_EQ(requests(3), 0);
}

TEST_F(BatchLoop, TerminalWideCodesStepTheGaugeAndSetTheClock)
{
    use(batch::SyncTime);
    RunBatchLoop(plan, report);
    // There is one gaugeStep per terminal, the unreachable terminal 2 included, so 3 in all.
    EXPECT_EQ(report.gauge, 3);
    EXPECT_EQ(report.marks, (Marks{{1, true}, {2, false}, {3, true}}));
    // The simulator recorded a clock write of 6 bytes from terminal 1's sync.
    EXPECT_EQ(sims[1]->snapshot().lastClockBytes.size(), 6);
    EXPECT_TRUE(report.hasLine(QStringLiteral("1[T1]同步时间成功")));
    EXPECT_FALSE(report.hasLine(QStringLiteral("同步考勤机时间 1[T1]"))) << "no title line for terminal-wide codes";
    EXPECT_EQ(report.log, (QStringList{QStringLiteral("同步考勤机时间 1[T1]"), QStringLiteral("同步考勤机时间 3[T3]")}));

    // A fresh report before each later run, so each part checks only its own lines, marks and log.
    // The plan and the simulators carry over.
    report = RecordingBatchReport{};
    sims[3]->addRecords(punches(4, 1));
    use(batch::ClearRecords);
    RunBatchLoop(plan, report);
    EXPECT_TRUE(sims[3]->snapshot().records.empty());
    EXPECT_TRUE(report.hasLine(QStringLiteral("3[T3]清除考勤记录成功")));

    report = RecordingBatchReport{};
    // Terminal 1 answers initialise with return code 1. It is then marked offline although it was
    // reached, and it gets no log entry.
    sims[1]->addFault({cmd::Initialise, SimFault::ReturnCode, 1});
    use(batch::InitMachine);
    RunBatchLoop(plan, report);
    EXPECT_TRUE(report.hasLine(QStringLiteral("1[T1]初始化失败")));
    EXPECT_EQ(report.marks, (Marks{{1, false}, {2, false}, {3, true}}));
    EXPECT_EQ(report.log, (QStringList{QStringLiteral("初始化考勤机 3[T3]")}));
}

TEST_F(BatchLoop, ModelTestsAndTheRecordQuery)
{
    sims[3]->withState([](SimState &s) { s.model = QStringLiteral("K8PRO"); });
    sims[3]->addRecords(punches(5, 7));
    BatchInputs inputs;
    // The query covers one day, from that day to the same day, with an empty first field.
    inputs.query = RecordQuery{QString(), QDate(2024, 5, 1), QDate(2024, 5, 1)};
    use(batch::QueryRecords, inputs);
    RunBatchLoop(plan, report);

    EXPECT_TRUE(report.hasLine(QStringLiteral("1[T1]该机型无此功能"))) << "K8 has no record query";
    EXPECT_EQ(sims[1]->requestsOf(cmd::QueryRecordCount).size(), 0u);
    EXPECT_EQ(rows(3), 5);
    // Terminal 1 gets no mark at all. Terminal 2 is offline because it cannot be reached.
    EXPECT_EQ(report.marks, (Marks{{2, false}, {3, true}})) << "a refused model keeps its mark";
    EXPECT_TRUE(report.log.isEmpty()) << "the record query writes no operation-log line";
}

// The scripted silence on the model read makes terminal 1 count as offline before any record
// request.
TEST_F(BatchLoop, ATerminalThatDoesNotTellItsModelIsOfflineAndGetsNoOperation)
{
    sims[1]->addFault({cmd::ReadModel, SimFault::Silence, 0, 1, -1});
    sims[1]->addRecords(punches(3, 100));
    use(batch::ReadNewRecords);
    // After the sort, the two pop_back calls drop terminals 3 and 2, so only terminal 1 runs.
    plan.terminals.pop_back();
    plan.terminals.pop_back();
    RunBatchLoop(plan, report);
    EXPECT_EQ(report.marks, (Marks{{1, false}}));
    EXPECT_EQ(rows(1), 0);
    EXPECT_TRUE(sims[1]->requestsOf(cmd::ReadRecords).empty());
    ASSERT_EQ(report.lines.size(), 2) << "the title line and the model read's own line";
    EXPECT_TRUE(report.lines[1].endsWith(QStringLiteral("1[T1]获取终端型号失败")));
}

// With both model and firmware cached, the loop sends neither ReadModel nor ReadParamPage1 and
// calls cacheFilled for no terminal. resize(1) keeps terminal 1 alone.
TEST_F(BatchLoop, CachedModelAndFirmwareAreNotAskedAgain)
{
    plan.terminals[0].cachedModel = QStringLiteral("K8");
    plan.terminals[0].cachedFirmware = QStringLiteral("V1.00.00");
    plan.terminals.resize(1);
    use(batch::SyncTime);
    RunBatchLoop(plan, report);
    EXPECT_TRUE(sims[1]->requestsOf(cmd::ReadModel).empty());
    EXPECT_TRUE(sims[1]->requestsOf(cmd::ReadParamPage1).empty());
    EXPECT_TRUE(report.caches.empty());
    EXPECT_EQ(report.marks, (Marks{{1, true}}));
}

TEST_F(BatchLoop, BellsAndStatusNamesWithTheirModelTests)
{
    sims[1]->withState([](SimState &s) { s.model = QStringLiteral("Y6HPRO"); });
    sims[3]->withState([](SimState &s) { s.model = QStringLiteral("K8PRO"); });
    BatchInputs inputs;
    // One bell row, with the first free slot given as 3.
    inputs.bells = {{QStringLiteral("09:30"), 2}};
    inputs.bellFirstFreeSlot = 3;
    use(batch::SetBellTimes, inputs);
    RunBatchLoop(plan, report);
    EXPECT_TRUE(report.hasLine(QStringLiteral("1[T1]该机型无此功能"))) << "Y6 models have no bells";
    EXPECT_TRUE(sims[1]->requestsOf(cmd::WriteBell).empty());
    // One bell row still costs terminal 3 three WriteBell requests.
    EXPECT_EQ(sims[3]->requestsOf(cmd::WriteBell).size(), 3u);
    EXPECT_EQ(sims[3]->snapshot().bells[0], QByteArray::fromHex("091e02"));
    EXPECT_TRUE(report.hasLine(QStringLiteral("3[T3]设置打铃时间成功")));
    EXPECT_EQ(report.log, (QStringList{QStringLiteral("设置打铃时间 3[T3]")}));
    // Terminal-wide code again: one gaugeStep for each of the three terminals, the refused and the
    // unreachable one included.
    EXPECT_EQ(report.gauge, 3);

    report = RecordingBatchReport{};
    sims[1]->withState([](SimState &s) { s.model = QStringLiteral("IRIS5273"); });
    // The third text is "2", its own index. Terminal 3 receives a count byte of 2, so the list
    // ends before that entry. UtilityDriverTest shows the same rule with status 3 named "3".
    inputs.statusTexts = QStringList{QStringLiteral("In"), QStringLiteral("Out"), QStringLiteral("2")};
    use(batch::UpdateStatusNames, inputs);
    RunBatchLoop(plan, report);
    EXPECT_TRUE(report.hasLine(QStringLiteral("1[T1]该机型无此功能"))) << "iris models keep their names";
    EXPECT_EQ(quint8(sims[3]->snapshot().statusNames.at(0)), 2);
    EXPECT_TRUE(report.hasLine(QStringLiteral("3[T3]设置终端状态列表成功")));
    EXPECT_EQ(report.marks, (Marks{{2, false}, {3, true}}));
}

} // namespace
