// Reading a record query page by page: the page step is a seek in the order's index, and pages read
// forwards, from the end or exported give the rows in the one order of the whole query.

#include "attendance/records/RecordExportFile.h"
#include "attendance/records/RecordPageReader.h"
#include "support/SchemaDatabase.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace attendance;
using testsupport::Backend;

namespace {

// Ids equal as numbers ("7", "07", "007") punching at equal times, so pages end inside ties of the
// id and of the time and only the record key orders them.
constexpr int kTiedIds = 3, kTimes = 4, kOtherPeople = 5;

// Eight ids on four days give 32 punches; "07", "7" and "007" punch together each day, and so do
// "10" and "0010".
class RecordPageReaderTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        QSqlQuery q(s->db());
        const QStringList ids = {"07", "7", "007", "10", "2", "0010", "35", "100"};
        for (const QString &id : ids)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('%1', 'P%1', 1)").arg(id)));
        // Inserted newest first, so the record keys do not follow the times.
        for (int t = kTimes - 1; t >= 0; --t)
            for (const QString &id : ids)
                ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Checkinout (Userid, Checktime, Sensorid) VALUES "
                                                  "('%1', '2026-03-0%2 08:00:00', 1)").arg(id).arg(t + 1)))
                    << q.lastError().text().toStdString();
        // All of March for department 1 and every record kind, so each inserted punch is in the
        // query.
        query = *buildRecordQuery({QString(), {1}, RecordKindAll, QString(), QDate(2026, 3, 1), QDate(2026, 3, 31)});
    }

    // Reads the whole query in one statement, ordered by recordOrderBy for the backend's dialect,
    // as the reference every paging path is compared with; the Logid, Userid and Checktime columns
    // fill a key as user, time, log id.
    std::vector<RecordKey> wholeQueryKeys()
    {
        QSqlQuery q(s->db());
        const core::Dialect dialect = core::Dialect::of(s->db());
        EXPECT_TRUE(q.prepare(QStringLiteral("SELECT Logid, Userid, Checktime FROM V_Record WHERE ") + query.where
                              + QStringLiteral(" ORDER BY ") + recordOrderBy(dialect)));
        for (const QVariant &v : query.values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        std::vector<RecordKey> keys;
        while (q.next())
            keys.push_back({q.value(1).toString(), q.value(2).toString(), q.value(0).toLongLong()});
        return keys;
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
    RecordQuery query;
};

// std::equal with both ends given, so lists of different lengths compare unequal instead of
// reading past the shorter one.
bool sameKeys(const std::vector<RecordKey> &a, const std::vector<RecordKey> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RecordKey &x, const RecordKey &y) {
        return x.userId == y.userId && x.checkTime == y.checkTime && x.logId == y.logId;
    });
}

// Prefixes the statement with SQLite's EXPLAIN QUERY PLAN and keeps column 3, the detail text of
// each plan step.
QStringList planOf(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) << q.lastError().text().toStdString();
    for (const QVariant &v : values)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    QStringList lines;
    while (q.next())
        lines << q.value(3).toString();
    return lines;
}

} // namespace

TEST_P(RecordPageReaderTest, PagesOfEverySizeFollowTheWholeQueryOrder)
{
    const std::vector<RecordKey> whole = wholeQueryKeys();
    ASSERT_EQ(whole.size(), size_t((kTiedIds + kOtherPeople) * kTimes));
    RecordPageReader reader(s->db(), query);
    // 32 is not a multiple of 3, 5 or 7, so the last page is short; with 1 or 2 the pages are all
    // full and the loop ends on an empty read.
    for (int size : {1, 2, 3, 5, 7}) {
        std::vector<RecordKey> forwards;
        std::optional<RecordKey> after;
        std::vector<RecordRow> rows;
        // Each page starts after the last key of the one before, from no key at all; the loop
        // stops at the first page shorter than the size.
        do {
            ASSERT_TRUE(reader.readAfter(after, size, rows)) << reader.lastError().toStdString();
            for (const RecordRow &row : rows)
                forwards.push_back(RecordPageReader::keyOf(row));
            if (!rows.empty())
                after = RecordPageReader::keyOf(rows.back());
        } while (int(rows.size()) == size);
        EXPECT_TRUE(sameKeys(forwards, whole)) << "forwards, page size " << size;

        // Upwards from the last page, each page the rows before the first row of the one below.
        std::vector<RecordKey> upwards;
        // readFromEnd(0, size) is the last page; each readBefore takes the rows just before that
        // page's first key, until a read comes back empty.
        ASSERT_TRUE(reader.readFromEnd(0, size, rows)) << reader.lastError().toStdString();
        while (!rows.empty()) {
            std::vector<RecordKey> keys;
            keys.reserve(rows.size());
            for (const RecordRow &row : rows)
                keys.push_back(RecordPageReader::keyOf(row));
            // Prepending each page keeps upwards in the query's order.
            upwards.insert(upwards.begin(), keys.begin(), keys.end());
            ASSERT_TRUE(reader.readBefore(keys.front(), size, rows)) << reader.lastError().toStdString();
        }
        EXPECT_TRUE(sameKeys(upwards, whole)) << "upwards, page size " << size;

        // From the end: the page ending `fromEnd` rows before the last row.
        for (int fromEnd = 0; fromEnd < int(whole.size()); fromEnd += size) {
            ASSERT_TRUE(reader.readFromEnd(fromEnd, size, rows)) << reader.lastError().toStdString();
            std::vector<RecordKey> keys;
            keys.reserve(rows.size());
            for (const RecordRow &row : rows)
                keys.push_back(RecordPageReader::keyOf(row));
            const int end = int(whole.size()) - fromEnd;
            // The expected page is the size rows ending at end, clipped at the start: with size 5
            // and fromEnd 30, end is 2 and the page is rows 0 and 1.
            const std::vector<RecordKey> expected(whole.begin() + std::max(0, end - size), whole.begin() + end);
            EXPECT_TRUE(sameKeys(keys, expected)) << "from the end " << fromEnd << ", page size " << size;
        }
    }
}

TEST_P(RecordPageReaderTest, ExportWritesEveryRowOnceInTheQueryOrder)
{
    QTemporaryDir dir;
    ExportSettings settings; // text: the id, the time
    // Per the comment above, bits 1 and 8 give the id and the time, so each line is "id,time"
    // ending in CRLF, in Latin-1.
    settings.fieldsValue = 1 | 8;
    const ExportOutcome outcome = ExportRecordsToFile(s->db(), query, settings, {}, dir.filePath("r.txt"), {});
    ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    QByteArray expected;
    for (const RecordKey &key : wholeQueryKeys())
        expected += (key.userId + QLatin1Char(',') + key.checkTime + QStringLiteral("\r\n")).toLatin1();
    QFile file(dir.filePath("r.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
}

// SQLite only: the statements are built, not run, and their plans must enter IX_Checkinout_Order
// and never show TEMP B-TREE, which SQLite reports when it sorts rows itself.
TEST(RecordPageReaderPlan, SqlitePagesBothWaysSeekTheOrderIndexInsteadOfSorting)
{
    testsupport::SchemaDatabase s(Backend::Sqlite);
    ASSERT_TRUE(s.ok()) << s.error().toStdString();
    // The database needs no rows, since only the plan is read.
    const auto query = buildRecordQuery({QString(), {1, 2}, RecordKindAll, QString(), QDate(2026, 1, 1), QDate(2026, 12, 31)});
    RecordPageReader reader(s.db(), *query);
    // Any key serves: the plan does not depend on whether a record with it exists.
    const RecordKey key{"500", "2026-05-01 08:00:00", 9};
    const struct {
        const char *page;
        RecordPageReader::Statement statement;
        // The first page has no bound, so only the index name is looked for; pages after or before
        // a key must search the index with a greater-than or less-than bound.
        QString step; // how the index is entered
    } cases[] = {
        {"first", reader.afterStatement(std::nullopt, 1000), QStringLiteral("IX_Checkinout_Order")},
        {"after a key", reader.afterStatement(key, 1000),
         QStringLiteral("SEARCH Checkinout USING INDEX IX_Checkinout_Order (<expr>>")},
        {"before a key", reader.beforeStatement(key, 200),
         QStringLiteral("SEARCH Checkinout USING INDEX IX_Checkinout_Order (<expr><")},
    };
    for (const auto &c : cases) {
        const QString plan = planOf(s.db(), c.statement.sql, c.statement.values).join(QLatin1Char('\n'));
        EXPECT_TRUE(plan.contains(c.step)) << c.page << "\n" << plan.toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << c.page << "\n" << plan.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, RecordPageReaderTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
