// A pg_dump archive read as data: a real backup of ours gives back every row and counter as the
// database held them; archives crafted by hand are refused with their cause, without anything of
// theirs running and with memory bounded.

#include "core/database/PgArchiveRows.h"
#include "core/database/DbConnection.h"
#include "core/database/PgBackupRows.h"
#include "core/database/PgTools.h"
#include "support/ChildProcesses.h"
#include "support/PgArchiveCraft.h"
#include "support/PgTestDatabase.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/StopBound.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace core;
using testsupport::Backend;
using Kind = PgArchiveProblem::Kind;

// Fails the calling test with the statement and the server's error; the query's rows are not read.
void run(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// A table's rows as the server writes them in text, in the archive's column order, ordered by the
// table's own column `order` (not by its text).
std::vector<PgCopyRow> rowsOf(QSqlDatabase db, const QString &table, const QStringList &columns, const QString &order)
{
    QSqlQuery(db).exec(QStringLiteral("set bytea_output = hex")); // as COPY writes it
    QStringList texts;
    for (const QString &c : columns)
        texts << QStringLiteral("%1::text").arg(c);
    QSqlQuery q(db);
    // The order column is qualified with the table because an unqualified name would pick the
    // select's own output column of that name, which is the text cast.
    EXPECT_TRUE(
        q.exec(QStringLiteral("select %1 from %2 order by %2.%3").arg(texts.join(QLatin1String(", ")), table, order)))
        << q.lastError().text().toStdString();
    std::vector<PgCopyRow> rows;
    while (q.next()) {
        PgCopyRow row;
        for (int i = 0; i < columns.size(); ++i)
            row.push_back(q.isNull(i) ? std::nullopt : std::optional<QString>(q.value(i).toString()));
        rows.push_back(row);
    }
    return rows;
}

// What readTable collected: the column list handed back, every row in the order given, and whether
// readRows succeeded.
struct ReadTable {
    bool ok = false;
    QStringList columns;
    std::vector<PgCopyRow> rows;
};

ReadTable readTable(PgArchiveRows &archive, const QString &table)
{
    ReadTable read;
    // Both callbacks keep everything and return true; each call of readTable starts from an empty
    // ReadTable, so a second read of a table is counted on its own.
    read.ok = archive.readRows(
        table,
        [&](const QStringList &columns) {
            read.columns = columns;
            return true;
        },
        [&](const PgCopyRow &row) {
            read.rows.push_back(row);
            return true;
        });
    return read;
}

class PgArchiveRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_POSTGRES();
        source = std::make_unique<testsupport::SchemaDatabase>(Backend::Postgres);
        ASSERT_TRUE(source->ok()) << source->error().toStdString();
        QSqlDatabase db = source->db();
        // The first name holds a tab, a backslash, a newline, a carriage return and non-ASCII
        // text, all of which COPY text must escape and the reading must give back unescaped; row
        // 77 with MARKER-ROW is the one the crafted archives find by its bytes.
        run(db,
            QStringLiteral("insert into userinfo(userid, name, picture) values"
                           "('1', E'A\\tB\\\\C\\nD\\r 张三', '\\x00ff5c0a'), ('2', null, null),"
                           " ('77', 'MARKER-ROW', null)"));
        run(db,
            QStringLiteral(
                "insert into checkinout(userid, checktime, sensorid) values"
                "('1', '2026-03-04 08:00:00', 1), ('1', '2026-03-04 17:00:00', 1), ('2', '2026-03-04 08:01:00', 2)"));
        // Of the three punches two stay, while the counter keeps the three values it already gave
        // out.
        run(db, QStringLiteral("delete from checkinout where checktime = '2026-03-04 17:00:00'"));
        ASSERT_TRUE(folder.isValid());
    }

    // Several cases write to the same name, so each write truncates the file left by the one
    // before.
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("archive.dat"))
    {
        QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    QByteArray dump(const QStringList &extra = {})
    {
        QString error;
        // The dump is piped as bytes; extra pg_dump options such as --inserts are passed through
        // unchanged.
        QByteArray bytes = testsupport::pipedPgDump(source->info(), extra, &error);
        EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
        return bytes;
    }

    std::unique_ptr<testsupport::SchemaDatabase> source;
    QTemporaryDir folder;
};

// Read straight, and after the columns of every table were read first (which keeps a small table's
// whole output for its rows, and runs pg_restore again for a large one): the same rows either way.
TEST_F(PgArchiveRowsTest, ARealBackupGivesBackEveryRowAndCounter)
{
    // Enough punches that their output is far beyond what is kept of a table.
    run(source->db(),
        QStringLiteral("insert into checkinout(userid, checktime, sensorid) select '2', "
                       "to_char(timestamp '2025-01-01' + i * interval '1 minute', 'YYYY-MM-DD HH24:MI:SS'), 3 "
                       "from generate_series(1, 10000) i"));
    const QString file = folder.filePath(QStringLiteral("backup.dat"));
    ASSERT_TRUE(PgDump(source->info(), file).ok); // compressed, with offsets: as the program backs up
    for (const bool columnsFirst : {false, true}) {
        SCOPED_TRACE(columnsFirst ? "columns read first" : "rows read straight");
        // The tables are asked for as Dept and BasePara yet expected back as dept and basepara, so
        // a table is matched whatever the case of the name asked for.
        PgArchiveRows archive(file, ourTableNames() + QStringList{QStringLiteral("Dept"), QStringLiteral("BasePara")},
                              pgArchiveEntryLimit(33));
        ASSERT_TRUE(archive.open()) << archive.problem()->describe().toStdString();
        EXPECT_TRUE(archive.tables().contains(QStringLiteral("userinfo")));
        EXPECT_TRUE(archive.tables().contains(QStringLiteral("dept")));
        EXPECT_FALSE(archive.tables().contains(QStringLiteral("userpower"))) << "only the tables asked for";
        QHash<QString, QStringList> columns;
        if (columnsFirst) {
            ASSERT_TRUE(archive.readColumns(&columns)) << archive.problem()->describe().toStdString();
            EXPECT_EQ(columns.size(), archive.tables().size());
        }

        for (const char *table : {"userinfo", "checkinout", "dept", "basepara"}) {
            SCOPED_TRACE(table);
            const ReadTable read = readTable(archive, QLatin1String(table));
            ASSERT_TRUE(read.ok) << archive.problem()->describe().toStdString();
            EXPECT_FALSE(read.columns.isEmpty());
            if (columnsFirst) {
                EXPECT_EQ(columns.value(QLatin1String(table)), read.columns);
            }
            // The server's rows are read with the archive's own column list and ordered by its
            // first column, so the two row lists can be compared in order.
            EXPECT_EQ(read.rows, rowsOf(source->db(), QLatin1String(table), read.columns, read.columns.first()));
        }
        const ReadTable people = readTable(archive, QStringLiteral("userinfo"));
        // Reading userinfo a second time must again give all three rows from SetUp.
        ASSERT_EQ(people.rows.size(), 3u) << "a kept output is read again as often as asked";
        EXPECT_EQ(people.rows[0][size_t(people.columns.indexOf(QStringLiteral("name")))],
                  QStringLiteral("A\tB\\C\nD\r 张三"));
        EXPECT_EQ(people.rows[0][size_t(people.columns.indexOf(QStringLiteral("picture")))],
                  QStringLiteral("\\x00ff5c0a"));
        // The two punches left by SetUp plus the 10000 added here make 10002.
        EXPECT_EQ(readTable(archive, QStringLiteral("checkinout")).rows.size(), 10002u);

        QHash<QString, PgArchiveRows::Counter> counters;
        ASSERT_TRUE(archive.readCounters(&counters)) << archive.problem()->describe().toStdString();
        ASSERT_TRUE(counters.contains(QStringLiteral("checkinout_logid_seq")));
        // The three punches of SetUp and the 10000 here each took a value, so the counter stands
        // at 10003; the delete gives none back.
        EXPECT_EQ(counters.value(QStringLiteral("checkinout_logid_seq")).value, 10003);
        EXPECT_TRUE(counters.value(QStringLiteral("checkinout_logid_seq")).called);
        EXPECT_FALSE(counters.value(QStringLiteral("checklog_logid_seq")).called);
    }
}

// Each crafted archive is refused with its cause, naming the table; none of its text reaches a
// server (the reading runs no SQL at all: pg_restore writes to a pipe).
TEST_F(PgArchiveRowsTest, CraftedArchivesAreRefusedWithTheirCause)
{
    const QByteArray real = dump();
    // The marker row is found in the plain dump's bytes: from MARKER-ROW back to the "77\t" that
    // starts its line, and on to the newline that ends it.
    const qsizetype marker = real.indexOf("MARKER-ROW");
    ASSERT_GT(marker, 0);
    const qsizetype rowStart = real.lastIndexOf("77\t", marker);
    const QByteArray markerRow = real.mid(rowStart, real.indexOf('\n', marker) + 1 - rowStart);
    ASSERT_TRUE(markerRow.startsWith("77\t") && markerRow.endsWith('\n')) << markerRow.toStdString();
    // A function that would delete every userinfo row if it were ever run, placed where only rows
    // belong.
    const QByteArray spy = "CREATE FUNCTION public.spy() RETURNS trigger LANGUAGE plpgsql AS $$ begin delete from "
                           "public.userinfo; return new; end $$;\n";
    // Builds a craft that swaps old bytes for new ones inside the data piece that holds the marker
    // row.
    const auto data = [&](const QByteArray &old, const QByteArray &replacement) {
        return
            [=](QByteArray &archive) { return testsupport::replaceDataPiece(archive, rowStart - 9, old, replacement); };
    };
    // Builds a craft that edits the text of the entry beginning with start, replacing from with
    // to.
    const auto text = [](const QByteArray &start, const QByteArray &from, const QByteArray &to) {
        return [=](QByteArray &archive) {
            return testsupport::editArchiveText(archive, start, [&](QByteArray t) { return t.replace(from, to); });
        };
    };

    // For each craft: the refusal's kind, the table named, and the row number; rows count from 1,
    // the marker row is the third, and 0 stands for a cause tied to no row.
    const struct {
        const char *name;
        std::function<bool(QByteArray &)> craft;
        Kind kind;
        const char *table;
        qint64 row;
    } cases[] = {
        {"rows without their end marker, SQL after them", data("\\.\n\n\n", spy), Kind::NotCopyData, "userinfo", 4},
        {"SQL after the end marker", data("\\.\n\n\n", "\\.\n\n" + spy), Kind::NotCopyData, "userinfo", 0},
        {"a comment ended by a bare carriage return", data("\\.\n\n\n", "\\.\n-- note\r" + spy), Kind::NotCopyData,
         "userinfo", 0},
        {"a row with a bare carriage return", data(markerRow, "78\tx\ry\n"), Kind::NotCopyData, "userinfo", 3},
        {"a row of another width", data(markerRow, "78\tx\n"), Kind::NotCopyData, "userinfo", 3},
        {"a row over the line cap", data(markerRow, QByteArray(kMaxPgCopyLineBytes + 1, 'x') + '\n'), Kind::LineTooLong,
         "userinfo", 3},
        {"rows read from a program", text("COPY public.userinfo (", "FROM stdin;", "FROM PROGRAM 'id';"),
         Kind::NotCopyData, "userinfo", 0},
        {"rows of another table under this table's entry",
         text("COPY public.userinfo (", "public.userinfo", "public.checkinout"), Kind::NotCopyData, "userinfo", 0},
        {"data in another encoding", text("SET client_encoding = 'UTF8'", "UTF8", "LATIN1"), Kind::NotUtf8, "userinfo",
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = real;
        ASSERT_TRUE(c.craft(bytes));
        PgArchiveRows archive(write(bytes), ourTableNames(), pgArchiveEntryLimit(33));
        // Opening still succeeds: every one of these crafts is caught only once the rows are read.
        ASSERT_TRUE(archive.open()) << archive.problem()->describe().toStdString();
        EXPECT_FALSE(readTable(archive, QStringLiteral("userinfo")).ok);
        ASSERT_TRUE(archive.problem().has_value());
        EXPECT_EQ(archive.problem()->kind, c.kind) << archive.problem()->describe().toStdString();
        EXPECT_EQ(archive.problem()->table, QLatin1String(c.table));
        EXPECT_EQ(archive.problem()->row, c.row) << archive.problem()->describe().toStdString();
    }

    // A counter that is not a number.
    QByteArray bytes = real;
    // The setval's value 3 (three punches in SetUp) becomes a subquery, which the counter reading
    // refuses as BadCounter instead of running it.
    ASSERT_TRUE(text("SELECT pg_catalog.setval('public.checkinout_logid_seq'", ", 3, true)",
                     ", (select count(*) from public.userinfo), true)")(bytes));
    PgArchiveRows counted(write(bytes), ourTableNames(), pgArchiveEntryLimit(33));
    ASSERT_TRUE(counted.open());
    QHash<QString, PgArchiveRows::Counter> counters;
    EXPECT_FALSE(counted.readCounters(&counters));
    ASSERT_TRUE(counted.problem().has_value());
    EXPECT_EQ(counted.problem()->kind, Kind::BadCounter) << counted.problem()->describe().toStdString();
}

TEST_F(PgArchiveRowsTest, DataStoredAsInsertStatementsIsRefused)
{
    for (const char *option : {"--inserts", "--column-inserts"}) {
        SCOPED_TRACE(option);
        PgArchiveRows archive(write(dump({QLatin1String(option)})), ourTableNames(), pgArchiveEntryLimit(33));
        ASSERT_TRUE(archive.open()) << archive.problem()->describe().toStdString();
        EXPECT_FALSE(readTable(archive, QStringLiteral("userinfo")).ok);
        ASSERT_TRUE(archive.problem().has_value());
        EXPECT_EQ(archive.problem()->kind, Kind::InsertFormat);
        EXPECT_EQ(archive.problem()->table, QStringLiteral("userinfo"));
    }
}

// The offset of the table-of-contents count in a custom-format archive of version 1.12 to 1.14:
// after the magic, version, sizes, format, compression, the time (7 integers) and three texts.
qsizetype entryCountOffset(const QByteArray &archive)
{
    // Byte 8 of the header gives the size of an integer. Each archive integer is a sign byte
    // followed by that many bytes, least significant first. So with size 4, the eight integers
    // after the 11 fixed bytes end at 11 + 5 × 8 = 51.
    const int intSize = quint8(archive.at(8));
    qsizetype at = 11 + (1 + intSize) * 8;
    for (int text = 0; text < 3; ++text) {
        qint64 length = 0;
        // Reads the text's length little-endian, skipping its sign byte at `at`. A negative
        // length, which marks a missing text, adds no bytes.
        for (int b = intSize; b >= 1; --b)
            length = (length << 8) | quint8(archive.at(at + b));
        at += 1 + intSize + std::max<qint64>(length, 0);
    }
    return at;
}

// A table of contents beyond the cap is refused, from the archive's header before pg_restore
// holds any of it, or from the listing; files that are no archive are refused as such.
TEST_F(PgArchiveRowsTest, AFloodOfEntriesOrAFileThatIsNoArchiveIsRefusedUpFront)
{
    const QByteArray real = dump();
    QSqlDatabase db = source->db();
    run(db,
        QStringLiteral(
            "do $$ begin for i in 1..300 loop execute format('create sequence flood_%s', i); end loop; end $$"));
    const QByteArray flooded = dump();
    // Three hundred more sequences push the entry count past the limit. The refusal reports the
    // limit itself as its count.
    PgArchiveRows archive(write(flooded), ourTableNames(), pgArchiveEntryLimit(33));
    EXPECT_FALSE(archive.open());
    ASSERT_TRUE(archive.problem().has_value());
    EXPECT_EQ(archive.problem()->kind, Kind::TooManyEntries) << archive.problem()->describe().toStdString();
    EXPECT_EQ(archive.problem()->count, pgArchiveEntryLimit(33));

    // A header that claims three million entries is refused as it is read.
    QByteArray claimed = flooded;
    // `count` is where the entry count's sign byte lies; its value bytes follow.
    const qsizetype count = entryCountOffset(claimed);
    QString error;
    std::optional<PgArchiveHeader> header = readPgArchiveHeader(write(claimed), &error);
    ASSERT_TRUE(header) << error.toStdString();
    EXPECT_GT(header->entries, pgArchiveEntryLimit(33));
    // This confirms the computed offset against the header pg_restore would read, before the test
    // writes there.
    EXPECT_EQ(quint8(claimed.at(count + 1)), header->entries & 0xff) << "the count is where the test edits it";
    const qint64 millions = 3000000;
    // Writes 3000000 into the four low value bytes, least significant first; any higher bytes,
    // zero for the real count, are left.
    for (int b = 0; b < 4; ++b)
        claimed[count + 1 + b] = char((millions >> (8 * b)) & 0xff);
    header = readPgArchiveHeader(write(claimed), &error);
    ASSERT_TRUE(header) << error.toStdString();
    EXPECT_EQ(header->entries, millions);
    // This archive is refused from its header alone, since the header claims 3000000 entries, far
    // above the limit.
    PgArchiveRows claiming(write(claimed), ourTableNames(), pgArchiveEntryLimit(33));
    EXPECT_FALSE(claiming.open());
    ASSERT_TRUE(claiming.problem().has_value());
    EXPECT_EQ(claiming.problem()->kind, Kind::TooManyEntries);

    const struct {
        const char *name;
        QByteArray bytes;
        Kind kind;
    } files[] = {
        {"text", "not an archive\n", Kind::NotAnArchive},
        {"a header cut short", real.left(40), Kind::CutShort},
        {"a table of contents cut short", real.left(entryCountOffset(real) + 200), Kind::CutShort},
        {"another archive format", QByteArray(real).replace(10, 1, "\x03"), Kind::NotAnArchive},
        {"an archive cut short in the rows", real.left(real.indexOf("MARKER-ROW")), Kind::ToolFailed},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        PgArchiveRows other(write(f.bytes), ourTableNames(), pgArchiveEntryLimit(33));
        // Opening and reading are joined, so a file refused at either step passes. The archive cut
        // in the rows opens, and only pg_restore failing on it gives ToolFailed.
        const bool opened = other.open() && readTable(other, QStringLiteral("userinfo")).ok;
        EXPECT_FALSE(opened);
        ASSERT_TRUE(other.problem().has_value());
        EXPECT_EQ(other.problem()->kind, f.kind) << other.problem()->describe().toStdString();
    }
}

// The table of contents is measured field by field as pg_restore reads it: a real backup's fits
// and ends where the first data block begins; one with a comment beyond the cap is refused before
// any pg_restore runs, as more memory than a restore takes; one cut short is no archive.
TEST_F(PgArchiveRowsTest, TheTableOfContentsIsBoundedInBytesBeforePgRestoreReadsIt)
{
    const QString compressed = folder.filePath(QStringLiteral("backup.dat"));
    ASSERT_TRUE(PgDump(source->info(), compressed).ok);
    QFile backup(compressed);
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    // Both the program's own compressed backup and a plain piped dump are measured the same way.
    for (const QByteArray &bytes : {backup.readAll(), dump()}) {
        const QString file = write(bytes, QStringLiteral("measured.dat"));
        QString error;
        const std::optional<PgArchiveHeader> header = readPgArchiveHeader(file, &error);
        ASSERT_TRUE(header) << error.toStdString();
        const PgArchiveTocSize toc = measurePgArchiveToc(file, *header, kMaxPgArchiveTocBytes);
        ASSERT_EQ(toc.result, PgArchiveTocSize::Result::Fits);
        EXPECT_GT(toc.bytes, header->entries * 512);
        EXPECT_LT(toc.bytes, kMaxPgArchiveTocBytes / 4) << "a backup of ours stays far below the cap";
        ASSERT_LT(toc.end, bytes.size());
        EXPECT_EQ(bytes.at(toc.end), '\x01') << "a data block begins where the table of contents ends";
        // Cut anywhere in the table of contents, it is no archive.
        for (const qsizetype cut : {header->tocStart + 3, (header->tocStart + toc.end) / 2, toc.end - 1}) {
            // Three cuts are tried: just after the start of the table of contents, midway through
            // it, and one byte before its end. Each must measure as Cut, not as Fits.
            const PgArchiveTocSize cutShort =
                measurePgArchiveToc(write(bytes.left(cut), QStringLiteral("cut.dat")), *header, kMaxPgArchiveTocBytes);
            EXPECT_EQ(cutShort.result, PgArchiveTocSize::Result::Cut) << cut;
        }
    }

    run(source->db(), QStringLiteral("comment on table userinfo is 'spy-comment'"));
    // Just within the cap, every pg_restore run holds it within its memory limit.
    QByteArray within = dump();
    // Seven eighths of the cap in one comment stays inside the bound. Opening, columns, rows and
    // counters must all still succeed.
    ASSERT_TRUE(testsupport::editArchiveText(within, "COMMENT ON TABLE public.userinfo", [](QByteArray t) {
        return t.replace("spy-comment", QByteArray(kMaxPgArchiveTocBytes * 7 / 8, 'x'));
    }));
    {
        PgArchiveRows archive(write(within), ourTableNames(), pgArchiveEntryLimit(33));
        // The test's own copy is freed before pg_restore runs, so its bytes do not add to the
        // memory in use.
        within.clear();
        ASSERT_TRUE(archive.open()) << archive.problem()->describe().toStdString();
        QHash<QString, QStringList> columns;
        ASSERT_TRUE(archive.readColumns(&columns)) << archive.problem()->describe().toStdString();
        const ReadTable people = readTable(archive, QStringLiteral("userinfo"));
        ASSERT_TRUE(people.ok) << archive.problem()->describe().toStdString();
        EXPECT_EQ(people.rows.size(), 3u);
        QHash<QString, PgArchiveRows::Counter> counters;
        EXPECT_TRUE(archive.readCounters(&counters)) << archive.problem()->describe().toStdString();
    }
    QByteArray large = dump();
    ASSERT_TRUE(testsupport::editArchiveText(large, "COMMENT ON TABLE public.userinfo", [](QByteArray t) {
        return t.replace("spy-comment", QByteArray(kMaxPgArchiveTocBytes, 'x'));
    }));
    const QString file = write(large);
    large.clear();
    // Made before the archive, so it sees any child started while opening. None may start, since
    // the size is refused from the file before pg_restore runs.
    testsupport::ChildPeakMemory children;
    PgArchiveRows archive(file, ourTableNames(), pgArchiveEntryLimit(33));
    EXPECT_FALSE(archive.open());
    ASSERT_TRUE(archive.problem().has_value());
    EXPECT_EQ(archive.problem()->kind, Kind::TocTooLarge) << archive.problem()->describe().toStdString();
    EXPECT_EQ(archive.problem()->count, kMaxPgArchiveTocBytes);
    EXPECT_EQ(pgArchiveProblemFault(*archive.problem()), RestoreFault::Memory);
    EXPECT_EQ(children.mostAtOnce(), 0) << "pg_restore ran";
}

// A block of the archive larger than a rows run may hold (its length is the archive's word) ends
// that pg_restore run at its memory limit; the refusal blames the memory.
TEST_F(PgArchiveRowsTest, ABlockBeyondARunsMemoryLimitEndsTheRunAndBlamesTheMemory)
{
    QByteArray bytes = dump();
    const qsizetype marker = bytes.indexOf("MARKER-ROW");
    const qsizetype rowStart = bytes.lastIndexOf("77\t", marker);
    const QByteArray markerRow = bytes.mid(rowStart, bytes.indexOf('\n', marker) + 1 - rowStart);
    // The marker row becomes one of 80 × 1024 × 1024 bytes of x. Opening succeeds, and the run
    // reading userinfo's rows ends as ToolFailed.
    ASSERT_TRUE(testsupport::replaceDataPiece(bytes, rowStart - 9, markerRow,
                                              "78\t" + QByteArray(qsizetype{80} * 1024 * 1024, 'x') + '\n'));
    PgArchiveRows archive(write(bytes), ourTableNames(), pgArchiveEntryLimit(33));
    // Frees the test's copy of the 80 MiB archive before the reading begins.
    bytes.clear();
    ASSERT_TRUE(archive.open()) << archive.problem()->describe().toStdString();
    EXPECT_FALSE(readTable(archive, QStringLiteral("userinfo")).ok);
    ASSERT_TRUE(archive.problem().has_value());
    EXPECT_EQ(archive.problem()->kind, Kind::ToolFailed) << archive.problem()->describe().toStdString();
    EXPECT_EQ(pgArchiveProblemFault(*archive.problem()), RestoreFault::Memory)
        << archive.problem()->describe().toStdString();
}

// Stop in each reading (the table of contents, the listing, the columns, the rows, the counters)
// ends it within a second as Stopped, and no pg_restore run is left.
TEST_F(PgArchiveRowsTest, StopEndsEachReadingWithinASecond)
{
    // One hundred thousand punches give checkinout a large output to be stopped in the middle of.
    run(source->db(),
        QStringLiteral("insert into checkinout(userid, checktime, sensorid) select '2', "
                       "to_char(timestamp '2025-01-01' + i * interval '1 minute', 'YYYY-MM-DD HH24:MI:SS'), 3 "
                       "from generate_series(1, 100000) i"));
    const QString file = folder.filePath(QStringLiteral("backup.dat"));
    ASSERT_TRUE(PgDump(source->info(), file).ok);
    QString error;
    const std::optional<PgArchiveHeader> header = readPgArchiveHeader(file, &error);
    ASSERT_TRUE(header) << error.toStdString();

    enum class Reading { Toc, Listing, Columns, Rows, Counters };
    const struct {
        const char *name;
        Reading reading;
        // The listing case stays silent for as many asks as there are entries, so Stop is pressed
        // inside the listing and not earlier.
        qint64 askedBefore; // Stop is pressed when asked for the time after this
    } cases[] = {
        {"the table of contents", Reading::Toc, 0}, {"the listing", Reading::Listing, header->entries},
        {"the columns", Reading::Columns, 0},       {"the rows", Reading::Rows, 0},
        {"the counters", Reading::Counters, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PgArchiveRows archive(file, ourTableNames(), pgArchiveEntryLimit(33));
        qint64 asked = 0;
        QElapsedTimer sinceStop;
        // Counts every ask. The first true answer starts the clock, and later asks leave it
        // running, so the time measured runs from the first Stop. With askedBefore E, asks 0 to
        // E−1 answer false and ask E answers true.
        const auto stop = [&] {
            if (asked++ < c.askedBefore)
                return false;
            if (!sinceStop.isValid())
                sinceStop.start();
            return true;
        };
        bool read = false;
        // The table of contents and the listing are both read inside open, so stop goes to open.
        // The other readings open without it first.
        const bool opening = c.reading == Reading::Toc || c.reading == Reading::Listing;
        if (opening) {
            read = archive.open(stop);
        } else {
            ASSERT_TRUE(archive.open()) << archive.problem()->describe().toStdString();
            QHash<QString, QStringList> columns;
            QHash<QString, PgArchiveRows::Counter> counters;
            if (c.reading == Reading::Columns)
                read = archive.readColumns(&columns, stop);
            else if (c.reading == Reading::Rows)
                read = archive.readRows(QStringLiteral("checkinout"), {}, {}, stop);
            else
                read = archive.readCounters(&counters, stop);
        }
        // Is -1 when Stop was never answered true, which the next checks turn into a failure.
        const qint64 stoppedAfter = sinceStop.isValid() ? sinceStop.elapsed() : -1;
        EXPECT_FALSE(read);
        ASSERT_TRUE(archive.problem().has_value());
        EXPECT_EQ(archive.problem()->kind, Kind::Stopped) << archive.problem()->describe().toStdString();
        EXPECT_GE(stoppedAfter, 0);
        EXPECT_LT(stoppedAfter, testsupport::kStopEndsWithinMs);
        if (c.reading == Reading::Listing) {
            // The ask count is one past askedBefore, so the reading ended on the first ask that
            // answered true.
            EXPECT_EQ(asked, c.askedBefore + 1) << "Stop was heard in the listing";
        }
        // Checked after every case, so a pg_restore left by any one reading fails that case.
        EXPECT_TRUE(testsupport::runningChildren().isEmpty()) << "a pg_restore run was left running";
    }
}

} // namespace
