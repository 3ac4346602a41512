// The record grid's rows reached every way the view reaches them: scrolling down from the top, a
// jump into any page followed by scrolling up and down from it, and the last page, each row where
// the whole query in one statement puts it.

#include "attendance/records/RecordGridModel.h"
#include "support/SchemaDatabase.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace attendance;
using testsupport::Backend;

namespace {

// Ids equal as numbers ("7", "07", "007") punching at equal times: the block of 7 spans pages, and
// pages end inside ties of the id and of the time that only the record key orders.
const QStringList kIds = {"07", "7", "007", "10", "2", "0010", "35", "100"};
constexpr int kTimes = 130;

class RecordGridModelTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        QSqlDatabase db = s->db();
        QSqlQuery q(db);
        for (const QString &id : kIds)
            ASSERT_TRUE(
                q.exec(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('%1', 'P%1', 1)").arg(id)));
        ASSERT_TRUE(db.transaction());
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO Checkinout (Userid, Checktime, Sensorid) VALUES (?, ?, 1)")));
        // Newest first, so the record keys do not follow the times.
        for (int t = kTimes - 1; t >= 0; --t)
            for (const QString &id : kIds) {
                q.addBindValue(id);
                q.addBindValue(QDateTime(QDate(2026, 3, 1), QTime(8, 0))
                                   .addSecs(qint64(t) * 3600)
                                   .toString("yyyy-MM-dd HH:mm:ss"));
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
        ASSERT_TRUE(db.commit());
        query = *buildRecordQuery({QString(), {1}, RecordKindAll, QString(), QDate(2026, 3, 1), QDate(2026, 3, 31)});
        whole = wholeQueryKeys();
        ASSERT_EQ(whole.size(), size_t(kIds.size() * kTimes));
    }

    std::vector<RecordKey> wholeQueryKeys()
    {
        QSqlQuery q(s->db());
        EXPECT_TRUE(q.prepare(QStringLiteral("SELECT Logid, Userid, Checktime FROM V_Record WHERE ") + query.where
                              + QStringLiteral(" ORDER BY ") + recordOrderBy(core::Dialect::of(s->db()))));
        for (const QVariant &v : query.values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        std::vector<RecordKey> keys;
        while (q.next())
            keys.push_back({q.value(1).toString(), q.value(2).toString(), q.value(0).toLongLong()});
        return keys;
    }

    // The row at `row` of the model is the query's row there.
    ::testing::AssertionResult rowIsInPlace(const RecordGridModel &model, int row)
    {
        const RecordRow shown = model.recordAt(row);
        if (shown.isEmpty())
            return ::testing::AssertionFailure() << "row " << row << " not read: " << model.lastError().toStdString();
        const RecordKey key = RecordPageReader::keyOf(shown);
        const RecordKey &expected = whole.at(size_t(row));
        if (key.userId == expected.userId && key.checkTime == expected.checkTime && key.logId == expected.logId)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "row " << row << " shows " << key.userId.toStdString() << " " << key.checkTime.toStdString() << " #"
            << key.logId << ", expected " << expected.userId.toStdString() << " " << expected.checkTime.toStdString()
            << " #" << expected.logId;
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
    RecordQuery query;
    std::vector<RecordKey> whole;
};

} // namespace

TEST_P(RecordGridModelTest, EveryRowIsInItsPlaceScrolledDownFromTheTop)
{
    RecordGridModel model;
    ASSERT_TRUE(model.setQuery(s->db(), query)) << model.lastError().toStdString();
    ASSERT_EQ(model.rowCount(), int(whole.size()));
    for (int row = 0; row < model.rowCount(); ++row)
        ASSERT_TRUE(rowIsInPlace(model, row));
}

TEST_P(RecordGridModelTest, AJumpAnywhereThenScrollingUpAndDownKeepsEveryRowInPlace)
{
    const int rows = int(whole.size());
    // Into every page: its first row, inside it, its last row, and the grid's last row.
    for (int target :
         {0, 1, 199, 200, 201, 333, 399, 450, 611, 799, 800, 901, rows - 201, rows - 200, rows - 2, rows - 1}) {
        SCOPED_TRACE(target);
        RecordGridModel model;
        ASSERT_TRUE(model.setQuery(s->db(), query)) << model.lastError().toStdString();
        ASSERT_TRUE(rowIsInPlace(model, target));
        for (int row = target - 1; row >= 0; --row)
            ASSERT_TRUE(rowIsInPlace(model, row));
        for (int row = target + 1; row < rows; ++row)
            ASSERT_TRUE(rowIsInPlace(model, row));
    }
}

TEST_P(RecordGridModelTest, AQueryWithoutRowsShowsNone)
{
    RecordGridModel model;
    const auto none =
        buildRecordQuery({QString(), {1}, RecordKindAll, QString(), QDate(2027, 1, 1), QDate(2027, 1, 31)});
    ASSERT_TRUE(model.setQuery(s->db(), *none)) << model.lastError().toStdString();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.recordAt(0).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Databases, RecordGridModelTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
