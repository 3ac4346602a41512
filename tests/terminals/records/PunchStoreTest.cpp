// Storing downloaded punches: one short transaction per batch, duplicates skipped.

#include "terminals/records/PunchStore.h"
#include "core/database/DbConnection.h"
#include "support/FullDisk.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace terminals;
using testsupport::Backend;

namespace {

class PunchStoreTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { PALVENORA_REQUIRE_BACKEND(GetParam()); }
};

PunchRecord punch(const QString &user, const QString &time, int sensor = 1)
{
    PunchRecord p;
    p.Userid = user;
    p.Checktime = *core::DbDateTime::parse(time);
    p.Sensorid = sensor;
    p.Checktype = 1;
    p.OpenDoorFlag = true;
    return p;
}

int count(QSqlDatabase db, const QString &where = "1=1")
{
    QSqlQuery q(db);
    if (!q.exec("select count(*) from Checkinout where " + where) || !q.next())
        return -1;
    return q.value(0).toInt();
}

TEST_P(PunchStoreTest, StoresBatchesAndSkipsPunchesAlreadyThere)
{
    testsupport::SchemaDatabase s(GetParam());
    ASSERT_TRUE(s.ok()) << s.error().toStdString();
    PunchWriter writer(s.db());

    std::vector<PunchRecord> batch;
    batch.reserve(25);
    for (int i = 0; i < 25; ++i)
        batch.push_back(punch(QString::number(i % 5), QString("2024-03-01 08:00:%1").arg(i / 5, 2, 10, QChar('0'))));
    batch[24] = batch[0]; // the same punch twice in one batch
    PunchBatchResult r = writer.store(batch);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.stored, 24);
    EXPECT_EQ(r.duplicates, 1);

    // A second download of overlapping records: only the new ones are stored.
    std::vector<PunchRecord> again(batch.begin(), batch.begin() + 10);
    again.push_back(punch("9", "2024-03-02 08:00:00"));
    r = writer.store(again);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.stored, 1);
    EXPECT_EQ(r.duplicates, 10);
    EXPECT_EQ(count(s.db()), 25);
    EXPECT_EQ(count(s.db(),
                    "Userid='9' and Checktime='2024-03-02 08:00:00' and Checktype=1 and Sensorid=1 "
                    "and OpenDoorFlag=1 and Checked=0 and Exported=0"),
              1);
}

TEST_P(PunchStoreTest, ABadPunchRollsItsBatchBackAndTheNextBatchStillWorks)
{
    testsupport::SchemaDatabase s(GetParam());
    ASSERT_TRUE(s.ok()) << s.error().toStdString();
    PunchWriter writer(s.db());
    std::vector<PunchRecord> batch = {punch("1", "2024-03-01 08:00:00"), punch("2", "2024-03-01 08:00:00"),
                                      PunchRecord{}};
    const PunchBatchResult bad = writer.store(batch);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(count(s.db()), 0);

    batch.pop_back();
    const PunchBatchResult good = writer.store(batch);
    EXPECT_TRUE(good.ok) << good.error.toStdString();
    EXPECT_EQ(count(s.db()), 2);
    EXPECT_TRUE(writer.store({}).ok);
}

// Within a group a refused batch takes the group back to its start and its earlier new rows are
// stored again: the group ends as if that batch had never come, wherever it fell, and goes on.
TEST_P(PunchStoreTest, ARefusedBatchInAGroupLeavesTheRestOfTheGroupAsItWas)
{
    const PunchRecord a = punch("1", "2024-03-01 08:00:00"), b = punch("2", "2024-03-01 08:00:00"),
                      c = punch("3", "2024-03-01 09:00:00"), d = punch("4", "2024-03-01 10:00:00"),
                      e = punch("5", "2024-03-01 11:00:00");
    const std::vector<PunchRecord> refused = {d, PunchRecord{}}; // its first punch goes in before the bad one
    struct Case {
        const char *name;
        std::vector<std::vector<PunchRecord>> batches;
        std::vector<std::pair<int, int>> storedAndDuplicates; // {-1, -1}: refused
        std::vector<QString> rows;                            // the stored users in Logid order
    };
    const Case cases[] = {
        {"refused after two batches",
         {{a, b}, {a, c, c}, refused, {e, b}},
         {{2, 0}, {1, 2}, {-1, -1}, {1, 1}},
         {"1", "2", "3", "5"}},
        {"refused first", {refused, {a, b}}, {{-1, -1}, {2, 0}}, {"1", "2"}},
        {"refused twice", {{a}, refused, refused, {b}}, {{1, 0}, {-1, -1}, {-1, -1}, {1, 0}}, {"1", "2"}},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        testsupport::SchemaDatabase s(GetParam());
        ASSERT_TRUE(s.ok()) << s.error().toStdString();
        PunchWriter writer(s.db());
        ASSERT_TRUE(writer.beginGroup()) << writer.lastError().toStdString();
        for (size_t i = 0; i < t.batches.size(); ++i) {
            const PunchBatchResult r = writer.store(t.batches[i]);
            const auto [stored, duplicates] = t.storedAndDuplicates[i];
            EXPECT_EQ(r.ok, stored >= 0) << "batch " << i << ": " << r.error.toStdString();
            if (r.ok) {
                EXPECT_EQ(std::pair(r.stored, r.duplicates), t.storedAndDuplicates[i]) << "batch " << i;
            }
        }
        ASSERT_TRUE(writer.commitGroup()) << writer.lastError().toStdString();

        std::vector<QString> rows;
        QSqlQuery q(s.db());
        ASSERT_TRUE(q.exec("select Userid, Logid from Checkinout order by Logid"));
        qlonglong lastLogid = 0;
        while (q.next()) {
            rows.push_back(q.value(0).toString());
            if (GetParam() == Backend::Sqlite) { // its ids come back with the rollback; a server's sequence does not
                EXPECT_EQ(q.value(1).toLongLong(), ++lastLogid) << "the ids of a group without the refused batch";
            }
        }
        EXPECT_EQ(rows, t.rows);
    }
}

// A full disk, met at an insert that needs a new page or at the commit that writes the cached
// pages to the log. SQLite may end the whole transaction itself on it; the rollback the writer
// runs then finds none. What the writer says is the database's first reason, alone or in a group.
TEST(PunchStoreOnAFullDisk, SaysTheDiskIsFullNotThatTheRollbackFoundNothing)
{
    std::vector<PunchRecord> batch;
    batch.reserve(1000);
    for (int i = 0; i < 1000; ++i)
        batch.push_back(punch(QString::number(i), "2024-03-01 08:00:00"));
    for (const testsupport::FullDiskWay &way : testsupport::fullDiskWays()) {
        for (const bool grouped : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (grouped ? ", in a group" : ", in its own transaction"));
            testsupport::SchemaDatabase s(Backend::Sqlite);
            ASSERT_TRUE(s.ok()) << s.error().toStdString();
            const std::shared_ptr<void> full = way.fill(s.db());
            const QString connection = s.connectionName() + "-full";
            ASSERT_TRUE(core::openSiblingDatabase(s.connectionName(), connection).ok);
            std::vector<std::pair<const char *, QString>> said; // where, what
            {
                PunchWriter writer(QSqlDatabase::database(connection, false));
                if (grouped) {
                    ASSERT_TRUE(writer.beginGroup()) << writer.lastError().toStdString();
                }
                const PunchBatchResult r = writer.store(batch);
                if (!r.ok)
                    said = {{"the batch", r.error}, {"the writer after it", writer.lastError()}};
                if (grouped) {
                    EXPECT_FALSE(writer.commitGroup());
                    said.emplace_back("the writer after the group", writer.lastError());
                } else {
                    EXPECT_FALSE(r.ok);
                }
            }
            core::closeDatabase(connection);
            for (const auto &[where, error] : said) {
                EXPECT_TRUE(error.contains("database or disk is full")) << where << ": " << error.toStdString();
                EXPECT_FALSE(error.contains("rollback")) << where << ": " << error.toStdString();
            }
            EXPECT_EQ(count(s.db()), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, PunchStoreTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
