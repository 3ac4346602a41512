// The scanner enrolment on a fake scanner and a driven clock, and what a save writes.

#include "core/jobs/JobProgress.h"
#include "personnel/enrol/EnrolledTemplates.h"
#include "personnel/enrol/ScannerEnroll.h"
#include "personnel/people/PeopleRemoval.h"
#include "platform/Clock.h"
#include "support/SchemaDatabase.h"
#include "support/enrol/FakeFingerScanner.h"
#include "terminals/protocol/TemplateLayout.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using namespace personnel;
using testsupport::FakeFingerScanner;
using testsupport::FakeScannerState;

// The finger goes on or off the sensor at a moment (ms after the start).
struct Touch {
    // Drives ScannerEnroll tick by tick against a FakeFingerScanner. Its shared FakeScannerState
    // holds whether a finger is on the sensor and the queue of templates it hands out, while
    // platform::Clock reads a ManualClock. EnrolDriver::run advances the clock 5 ms per tick for
    // at most 60 s, replays the touches and records prompts and errors through the EnrolView
    // callback; the tests check the outcome, the buffers and how many templates the fake
    // processed. The later tests save and load templates on a real database of each backend and
    // check TemplateTable's capacity and removal.
    int atMs;
    bool on;
};

// endMs is the time of the last tick run, and processed is the count of templates the fake scanner
// has consumed.
struct EnrolRun {
    ScannerEnroll::Outcome outcome;
    QStringList prompts; // each distinct prompt once, in order, without the countdown
    QStringList errors;
    int endMs;
    int processed;
};

// buffers and table are public so a test can seed them before run and inspect them after. state is
// shared with the scanner that run creates.
class EnrolDriver {
public:
    terminals::EnrolmentBuffers buffers;
    TemplateTable table;
    std::shared_ptr<FakeScannerState> state = std::make_shared<FakeScannerState>();

    // finger picks finger1 (0) or finger2 (1). With oneToN false no table is passed, and a
    // cancelAtMs of -1 never matches a tick.
    EnrolRun run(int finger, const std::vector<Touch> &touches, std::vector<QByteArray> templates, bool oneToN = true,
            int cancelAtMs = -1)
    {
        const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));
        platform::ManualClock clock(start);
        // The source captures the local clock by reference, so it is reset at the end of run. Left
        // set, later calls would read a destroyed clock.
        platform::Clock::setSource([&] { return clock.now(); });
        state->templates.assign(templates.begin(), templates.end());
        FakeFingerScanner scanner(state);
        EnrolRun result{};
        EnrolView view;
        view.prompt = [&](const QString &text, bool error) {
            // Drops a trailing countdown. For "Press 10s", left() removes "0s" and the regex
            // removes "1", leaving "Press ", so every countdown value maps to one prompt.
            const QString base = text.endsWith(QLatin1Char('s')) && text.at(text.size() - 2).isDigit()
                                     ? text.left(text.size() - 2).remove(QRegularExpression("\\d+$"))
                                     : text;
            // Only consecutive repeats are merged, so a prompt that returns after another is
            // recorded again.
            if (result.prompts.isEmpty() || result.prompts.last() != base)
                result.prompts << base;
            if (error)
                result.errors << text;
        };
        ScannerEnroll enrol(scanner, buffers, oneToN ? &table : nullptr, QStringLiteral("7"), finger, view);
        enrol.start();
        size_t next = 0;
        ScannerEnroll::Outcome outcome = ScannerEnroll::Outcome::Running;
        // The loop stops at the first outcome other than Running, or after the 60 s cap with
        // Running left as the outcome.
        for (int ms = 0; ms <= 60000 && outcome == ScannerEnroll::Outcome::Running; ms += 5) {
            clock.set(start.addMSecs(ms));
            // Touches are applied in list order once their time has come, so each list must be
            // sorted by atMs.
            while (next < touches.size() && touches[next].atMs <= ms)
                state->fingerOn = touches[next++].on;
            // The cancel comes before the tick of the same moment, so that tick already reports
            // Cancelled.
            if (ms == cancelAtMs)
                enrol.cancel();
            outcome = enrol.tick();
            result.endMs = ms;
        }
        platform::Clock::setSource(nullptr);
        result.outcome = outcome;
        result.processed = state->processed;
        return result;
    }
};

using T = FakeFingerScanner;
using O = ScannerEnroll::Outcome;
const QString Msg149 = QString::fromUtf8("登记超时！");
const QString Msg151 = QString::fromUtf8("两次手指比对失败，需要重新登记！");
const QString Msg152 = QString::fromUtf8("指纹重复，需要重新登记！");
const QString Msg95 = QString::fromUtf8("登记成功！");

// Press, lift, press again: the usual two presses.
std::vector<Touch> twoPresses(int from = 100)
{
    // The first press lasts from 100 to 500 ms and the second from 1000 to 1400 ms.
    return {{from, true}, {from + 400, false}, {from + 900, true}, {from + 1300, false}};
}

// The right-hand touches must start after the left ones end, because run applies them in order.
std::vector<Touch> operator+(std::vector<Touch> a, const std::vector<Touch> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ScannerEnroll, TwoPressesOfTheSameFingerAreEnrolled)
{
    EnrolDriver d;
    // Two templates of finger 1 with different contents match as one finger.
    const EnrolRun r = d.run(0, twoPresses(), {T::templateOf(1, 'a'), T::templateOf(1, 'b')});
    EXPECT_EQ(r.outcome, O::Enrolled);
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join('|').toStdString();
    EXPECT_EQ(r.prompts.last(), Msg95);
    EXPECT_EQ(d.buffers.finger1[0], T::templateOf(1, 'a'));
    EXPECT_EQ(d.buffers.finger1[1], T::templateOf(1, 'b'));
    EXPECT_TRUE(d.buffers.finger2[0].isEmpty());
}

TEST(ScannerEnroll, OutcomesByScenario)
{
    const struct Case {
        const char *name;
        int finger;
        std::vector<Touch> touches;
        std::vector<QByteArray> templates;
        O outcome;
        QStringList errors;
        int processed;
    } cases[] = {
        {"nobody presses: timeout after 10 s", 0, {}, {T::templateOf(1)}, O::TimedOut, {Msg149}, 0},
        {"the finger is never lifted: no second press", 0, {{100, true}}, {T::templateOf(1), T::templateOf(1)},
         O::TimedOut, {Msg149}, 1},
        {"a press without a template waits for one", 0, {{100, true}, {3000, false}, {3500, true}, {3900, false}},
         {T::templateOf(1)}, O::TimedOut, {Msg149}, 1},
        {"two different fingers, then a good round", 0, twoPresses() + twoPresses(4000),
         {T::templateOf(1), T::templateOf(2), T::templateOf(3), T::templateOf(3)}, O::Enrolled, {Msg151}, 4},
    };
    for (const Case &c : cases) {
        EnrolDriver d;
        const EnrolRun r = d.run(c.finger, c.touches, c.templates);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.errors, c.errors) << c.name;
        EXPECT_EQ(r.processed, c.processed) << c.name;
    }
}

TEST(ScannerEnroll, TimeoutComesAfterTenSecondsOfOnePress)
{
    EnrolDriver d;
    // The first press at 9 s; the second press gets its own 10 s.
    const EnrolRun r = d.run(0, {{9000, true}, {9300, false}}, {T::templateOf(1)});
    EXPECT_EQ(r.outcome, O::TimedOut);
    // The second press gets 10 s from the first press at 9000 ms, so the timeout falls just after
    // 19000 ms, within the next 20 ticks.
    EXPECT_GT(r.endMs, 19000);
    EXPECT_LE(r.endMs, 19100);
}

TEST(ScannerEnroll, OneToNRefusesAnotherPersonsFingerOnly)
{
    const struct Case {
        const char *name;
        QString tableOwner;
        bool oneToN;
        QStringList errors;
    } cases[] = {
        {"another person has it", QStringLiteral("9"), true, {Msg152}},
        {"the person's own finger", QStringLiteral("7"), true, {}},
        {"1:N switched off", QStringLiteral("9"), false, {}},
    };
    for (const Case &c : cases) {
        EnrolDriver d;
        // The table holds template 4 for tableOwner. The first round presses 4, so only another
        // owner with 1:N on causes the duplicate and a second round with 5.
        d.table.append(c.tableOwner, T::templateOf(4));
        const EnrolRun r = d.run(0, twoPresses() + twoPresses(4000),
                            {T::templateOf(4), T::templateOf(4), T::templateOf(5), T::templateOf(5)}, c.oneToN);
        EXPECT_EQ(r.outcome, O::Enrolled) << c.name;
        EXPECT_EQ(r.errors, c.errors) << c.name;
        // The first byte of the stored template tells which round was kept.
        EXPECT_EQ(d.buffers.finger1[0][0], c.errors.isEmpty() ? 4 : 5) << c.name;
    }
}

TEST(ScannerEnroll, TheOtherFingerAgainIsRefused)
{
    EnrolDriver d;
    // Finger 1 already holds template 6, and the table stays empty. Pressing 6 for finger 2 is
    // refused by comparing it with the other finger's buffer.
    d.buffers.finger1[0] = T::templateOf(6);
    d.buffers.finger1[1] = T::templateOf(6);
    const EnrolRun r = d.run(1, twoPresses() + twoPresses(4000),
                        {T::templateOf(6), T::templateOf(6), T::templateOf(8), T::templateOf(8)});
    EXPECT_EQ(r.errors, QStringList{Msg152});
    EXPECT_EQ(r.outcome, O::Enrolled);
    EXPECT_EQ(d.buffers.finger2[0][0], 8);
    EXPECT_EQ(d.buffers.finger1[0][0], 6) << "finger 1 stays";
}

TEST(ScannerEnroll, CancelEndsAtOnceAndKeepsTheBuffers)
{
    EnrolDriver d;
    // The finger is on from 100 ms, and the cancel comes at 700 ms before any template is stored.
    const EnrolRun r = d.run(0, {{100, true}}, {T::templateOf(1)}, true, 700);
    EXPECT_EQ(r.outcome, O::Cancelled);
    EXPECT_EQ(r.endMs, 700);
    EXPECT_TRUE(d.buffers.finger1[0].isEmpty());
}

class EnrolledTemplatesTest : public ::testing::TestWithParam<testsupport::Backend> {};

QByteArray storedTemplate(QSqlDatabase db, const QString &userid, int fingerid)
{
    QSqlQuery q(db);
    q.prepare("SELECT FPTemplate FROM UserFinger WHERE Userid = :u AND Fingerid = :f");
    q.bindValue(":u", userid);
    q.bindValue(":f", fingerid);
    return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray("<none>");
}

TEST_P(EnrolledTemplatesTest, SaveWritesTheStoredLayoutAndGrowsTheTable)
{
    PALVENORA_REQUIRE_BACKEND(GetParam());
    testsupport::SchemaDatabase s(GetParam());
    ASSERT_TRUE(s.ok()) << s.error().toStdString();
    terminals::EnrolmentBuffers b;
    b.finger1[0] = T::templateOf('\x10', 'a');
    b.finger1[1] = T::templateOf('\x90', 'b'); // first bytes compared unsigned: B is greater
    b.finger2[0] = QByteArray(256, '\0');
    b.finger2[1] = QByteArray(256, '\0');
    // A face template of exactly the stored face size.
    b.face = QByteArray(terminals::kFaceTemplateBytes, 'f');
    TemplateTable table;

    ASSERT_TRUE(SaveEnrolledTemplate(s.db(), "12", fingerid::First, b, &table));
    ASSERT_TRUE(SaveEnrolledTemplate(s.db(), "12", fingerid::Second, b, &table));
    ASSERT_TRUE(SaveEnrolledTemplate(s.db(), "12", fingerid::Face, b, &table));
    const QByteArray stored = storedTemplate(s.db(), "12", 0);
    // 338 bytes are the first 169 bytes of each of the two presses, one after the other.
    ASSERT_EQ(stored.size(), 338);
    EXPECT_EQ(stored.left(169), b.finger1[0].left(169));
    EXPECT_EQ(stored.mid(169), b.finger1[1].left(169));
    EXPECT_EQ(storedTemplate(s.db(), "12", 1), QByteArray("<none>")) << "an all-zero finger is not written";
    EXPECT_EQ(storedTemplate(s.db(), "12", 10).size(), terminals::kFaceTemplateBytes);
    ASSERT_EQ(table.count(), 1);
    // The table gets the press whose first byte compares greater unsigned: 0x90 over 0x10.
    EXPECT_EQ(table.templates()[0], b.finger1[1]);

    b.finger1[0] = T::templateOf('\x7f', 'c');
    // Saving with no table updates the row but leaves the table's count at 1.
    ASSERT_TRUE(SaveEnrolledTemplate(s.db(), "12", fingerid::First, b, nullptr));
    EXPECT_EQ(storedTemplate(s.db(), "12", 0).left(2), QByteArray("\x7f" "c")) << "an existing row is updated";
    EXPECT_EQ(table.count(), 1);
}

TEST_P(EnrolledTemplatesTest, TableLoadsFingersInNumberOrderAndDropsEmptyRows)
{
    PALVENORA_REQUIRE_BACKEND(GetParam());
    testsupport::SchemaDatabase s(GetParam());
    ASSERT_TRUE(s.ok()) << s.error().toStdString();
    auto insert = [&](const QString &u, int f, const QByteArray &t) {
        QSqlQuery q(s.db());
        q.prepare("INSERT INTO UserFinger (Userid, Fingerid, FPTemplate) VALUES (:u, :f, :t)");
        q.bindValue(":u", u);
        q.bindValue(":f", f);
        q.bindValue(":t", t);
        ASSERT_TRUE(q.exec());
    };
    // Rows are inserted out of order. Userid "3" has an empty template, and "2" has only a face
    // row (Fingerid 10), which is not loaded.
    insert("10", 0, QByteArray(338, 'x'));
    insert("9", 1, QByteArray(338, 'y'));
    insert("9", 0, QByteArray(338, 'z'));
    insert("3", 0, QByteArray());
    insert("2", 10, QByteArray(100, 'f'));
    TemplateTable table;
    ASSERT_TRUE(LoadTemplateTable(s.db(), table));
    // Userid "9" comes before "10", so the order is numeric rather than by text, and finger 0
    // comes before finger 1 within a person.
    ASSERT_EQ(table.count(), 3);
    EXPECT_EQ(table.userid(0), "9");
    EXPECT_EQ(table.templates()[0].left(169), QByteArray(169, 'z'));
    // The table entry keeps the first 169 stored bytes, zero-filled to 256.
    EXPECT_EQ(table.templates()[0].mid(169), QByteArray(87, '\0'));
    EXPECT_EQ(table.userid(2), "10");
    EXPECT_EQ(storedTemplate(s.db(), "3", 0), QByteArray("<none>")) << "a row without a template is deleted";
}

TEST_P(EnrolledTemplatesTest, DeletedPeopleLeaveTheTable)
{
    PALVENORA_REQUIRE_BACKEND(GetParam());
    testsupport::SchemaDatabase s(GetParam());
    ASSERT_TRUE(s.ok()) << s.error().toStdString();
    // SharedTemplateTable is process-wide, so it is cleared before and after to keep other tests
    // independent.
    SharedTemplateTable().clear();
    SharedTemplateTable().append("12", T::templateOf(1));
    SharedTemplateTable().append("13", T::templateOf(2));
    const auto remove = [&s](Removal kind) {
        PeopleRemovalJob job({"12"}, kind);
        core::SilentJobProgress progress;
        job.run(s.db(), progress);
        // The job is run and then finished, in that order.
        job.finished({});
    };
    remove(Removal::Leave);
    EXPECT_EQ(SharedTemplateTable().count(), 2) << "a person who leaves keeps his fingers";
    // Only Delete removes "12"'s template; "13" stays.
    remove(Removal::Delete);
    ASSERT_EQ(SharedTemplateTable().count(), 1);
    EXPECT_EQ(SharedTemplateTable().userid(0), "13");
    SharedTemplateTable().clear();
}

// Each test of the suite runs once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, EnrolledTemplatesTest,
                         ::testing::Values(testsupport::Backend::Sqlite, testsupport::Backend::Postgres),
                         testsupport::BackendParamName);

TEST(TemplateTable, TheSlotAfterTheLastIsNeitherLoadedNorAppended)
{
    TemplateTable table;
    // Each append up to kCapacity succeeds. The next is refused and the count stays at capacity
    // until a user is removed.
    for (int i = 0; i < TemplateTable::kCapacity; ++i)
        ASSERT_TRUE(table.append(QString::number(i), QByteArray(1, char(i))));
    EXPECT_FALSE(table.append(QStringLiteral("x"), QByteArray(1, 'x')));
    EXPECT_EQ(table.count(), TemplateTable::kCapacity);
    table.removeUser(QStringLiteral("5"));
    EXPECT_EQ(table.count(), TemplateTable::kCapacity - 1);
}

} // namespace
