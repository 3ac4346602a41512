// The SQLite writer holds rows back and writes them by batches: every row lands as given, in order,
// and a row the database refuses is named by its own number wherever it falls (inside a full
// batch, among the rows written one by one at the end, or after a large row ended a batch early).

#include "core/database/SqliteRowWriter.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace core;

struct MemoryDatabase {
    sqlite3 *db = nullptr;
    MemoryDatabase()
    {
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db,
                     "CREATE TABLE Punch (Id INTEGER PRIMARY KEY AUTOINCREMENT, Who TEXT NOT NULL UNIQUE, "
                     "Amount REAL, Picture BLOB, Note TEXT)",
                     nullptr, nullptr, nullptr);
    }
    ~MemoryDatabase() { sqlite3_close(db); }
    MemoryDatabase(const MemoryDatabase &) = delete;
    MemoryDatabase &operator=(const MemoryDatabase &) = delete;

    qint64 count() const
    {
        sqlite3_stmt *q = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM Punch", -1, &q, nullptr);
        sqlite3_step(q);
        const qint64 n = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        return n;
    }
};

const QStringList kColumns{QStringLiteral("Id"), QStringLiteral("Who"), QStringLiteral("Amount"),
                           QStringLiteral("Picture"), QStringLiteral("Note")};

BackupRow rowNumbered(qint64 n, qint64 pictureBytes = 0)
{
    return {QVariant(n), QVariant(QStringLiteral("张%1").arg(n)), QVariant(n + 0.5),
            pictureBytes ? QVariant(QByteArray(pictureBytes, char(n))) : QVariant(QByteArray("\0\1", 2)),
            n % 3 ? QVariant(QStringLiteral("note %1").arg(n)) : QVariant()};
}

// Writes `rows` rows, the one numbered `duplicateAt` (0: none) repeating row 1's unique name; the
// number of the row the writer names as failing, 0 when all went in.
qint64 writeRows(MemoryDatabase &database, qint64 rows, qint64 duplicateAt, qint64 pictureBytes = 0)
{
    QString error;
    std::unique_ptr<TableWriter> writer = makeSqliteRowWriter(database.db, QStringLiteral("Punch"), kColumns, &error);
    EXPECT_TRUE(writer) << error.toStdString();
    if (!writer)
        return -1;
    for (qint64 n = 1; n <= rows; ++n) {
        BackupRow row = rowNumbered(n, pictureBytes);
        if (n == duplicateAt)
            row[1] = QStringLiteral("张1");
        if (!writer->write(row, &error)) {
            EXPECT_TRUE(error.contains(QLatin1String("UNIQUE"))) << error.toStdString();
            return writer->failedRow();
        }
    }
    if (!writer->finish(&error)) {
        EXPECT_TRUE(error.contains(QLatin1String("UNIQUE"))) << error.toStdString();
        return writer->failedRow();
    }
    return 0;
}

TEST(SqliteRowWriter, EveryRowLandsAsGivenInOrder)
{
    MemoryDatabase database;
    const qint64 rows = 3 * kSqliteBatchRows + 7; // full batches and a rest
    ASSERT_EQ(writeRows(database, rows, 0), 0);
    ASSERT_EQ(database.count(), rows);

    sqlite3_stmt *q = nullptr;
    sqlite3_prepare_v2(database.db, "SELECT Id, Who, Amount, Picture, Note, typeof(Note) FROM Punch ORDER BY rowid", -1,
                       &q, nullptr);
    for (qint64 n = 1; sqlite3_step(q) == SQLITE_ROW; ++n) {
        SCOPED_TRACE(n);
        const BackupRow want = rowNumbered(n);
        EXPECT_EQ(sqlite3_column_int64(q, 0), n);
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 1))), want[1].toString());
        EXPECT_EQ(sqlite3_column_double(q, 2), want[2].toDouble());
        EXPECT_EQ(QByteArray(static_cast<const char *>(sqlite3_column_blob(q, 3)), sqlite3_column_bytes(q, 3)),
                  want[3].toByteArray());
        if (want[4].isNull())
            EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(q, 5)), "null");
        else
            EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 4))), want[4].toString());
    }
    sqlite3_finalize(q);
}

TEST(SqliteRowWriter, TheRefusedRowIsNamedWhereverItFalls)
{
    const qint64 batch = kSqliteBatchRows;
    const struct {
        const char *name;
        qint64 rows, duplicateAt, pictureBytes;
    } cases[] = {
        {"the second of two rows, written at the end", 2, 2, 0},
        {"the first row of a full batch", 3 * batch, batch + 1, 0},
        {"inside a full batch", 3 * batch, 2 * batch + 44, 0},
        {"the last row of a full batch", 3 * batch, 2 * batch, 0},
        {"among the rest written one by one", 2 * batch + 50, 2 * batch + 30, 0},
        {"after large rows ended a batch early", 40, 23, kSqliteBatchBytes / 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDatabase database;
        EXPECT_EQ(writeRows(database, c.rows, c.duplicateAt, c.pictureBytes), c.duplicateAt);
        // The rows before it went in; none after it.
        EXPECT_EQ(database.count(), c.duplicateAt - 1);
    }
}

} // namespace
