// Exporting a record query to text, CSV and a workbook read back by LibreOffice.

#include "attendance/records/RecordExportFile.h"
#include "platform/TextCodec.h"
#include "platform/spreadsheet/SheetReader.h"
#include "support/OfficeReader.h"
#include "support/SchemaDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace attendance;
using testsupport::Backend;

namespace {

// Each test runs once for each database backend named at the end of this file, on a fresh schema
// holding two people of department 2 and three punches on one day.
class RecordExportFileTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        QSqlDatabase db = s->db();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("Insert into Dept (Deptid, DeptName, SupDeptid) values (2, '销售部', 1)")));
        ASSERT_TRUE(q.exec(QStringLiteral("Insert into Userinfo (Userid, Name, UserCode, Deptid) values "
                                          "('00123', '张三', 'B7', 2), ('9', '李四', 'A1', 2)")));
        ASSERT_TRUE(q.exec(QStringLiteral("Insert into Checkinout (Userid, Checktime, Sensorid) values "
                                          "('00123', '2026-03-01 08:00:00', 3), ('9', '2026-03-01 09:00:00', 4), "
                                          "('9', '2026-03-01 18:00:00', 4)")));
        // The query takes department 2 and the attendance records of that one day, which all three
        // punches fall on, so every export below sees three rows.
        query = *buildRecordQuery({QString(), {2}, RecordKindAttendance, QString(), QDate(2026, 3, 1), QDate(2026, 3, 1)});
        // Set before each test; the CSV test expects the file's bytes to be its expected text
        // encoded as GBK.
        platform::setSystemCodePage(936);
    }
    // Reads a written file whole; a file that cannot be opened fails the test and yields an empty
    // array.
    QByteArray bytes(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
    RecordQuery query;
    QTemporaryDir dir;
};

} // namespace

TEST_P(RecordExportFileTest, CsvHasTheHeaderAndGbkLinesWithCrLf)
{
    ExportSettings settings;
    settings.formatIndex = ExportCsv;
    // Bit 1 << i picks item i, so 1 | 4 | 8 | 256 keeps items 0, 2, 3 and 8, and those items'
    // texts make the header line below.
    settings.fieldsValue = 1 | 4 | 8 | 256;
    const QStringList items = {"考勤号", "人员编号", "姓名", "日期/时间", "机器号", "机器名称", "状态", "状态名称",
                               "部门", "职务", "工作码"};
    const QString path = dir.filePath("r.csv");
    int progress = 0;
    // The callbacks are progress then stop; progress gets the count of rows written, and it ends
    // at 3, one per punch.
    const ExportOutcome outcome = ExportRecordsToFile(s->db(), query, settings, items, path,
                                                      {[&](int n) { progress = n; }, {}});
    EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.rows, 3);
    EXPECT_EQ(progress, 3);
    // Person 9's two lines come before 00123's although 00123 punched earliest, and every line
    // ends in CR LF.
    const QString expected = QStringLiteral("考勤号,姓名,日期/时间,部门\r\n"
                                            "9,李四,2026-03-01 09:00:00,销售部\r\n"
                                            "9,李四,2026-03-01 18:00:00,销售部\r\n"
                                            "00123,张三,2026-03-01 08:00:00,销售部\r\n");
    EXPECT_EQ(bytes(path), platform::encodeText(expected, platform::Encoding::Gbk));
}

TEST_P(RecordExportFileTest, StopKeepsTheLinesWrittenAndAnUnwritableFileIsAnError)
{
    ExportSettings settings; // text, "," once
    // 1 | 8 | 16 picks items 0, 3 and 4: the id, the time and the device number, as the expected
    // line shows.
    settings.fieldsValue = 1 | 8 | 16;
    const QString path = dir.filePath("r.txt");
    int written = 0;
    // Stop says yes once the progress count reaches 1, so the first line is kept and the file
    // holds that line alone.
    const ExportOutcome stopped = ExportRecordsToFile(s->db(), query, settings, {}, path,
                                                      {[&](int n) { written = n; }, [&] { return written >= 1; }});
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.rows, 1);
    EXPECT_EQ(bytes(path), QByteArray("9,2026-03-01 09:00:00,4\r\n"));

    // The directory no/such does not exist under the temporary directory, so the file cannot be
    // created and the outcome carries an error.
    const ExportOutcome failed = ExportRecordsToFile(s->db(), query, settings, {}, dir.filePath("no/such/r.txt"), {});
    EXPECT_FALSE(failed.error.isEmpty());
}

TEST_P(RecordExportFileTest, WorkbookIsSortedByPersonnelNumberAndKeepsTextIds)
{
    // The workbook is read back through LibreOffice, so the test cannot run without it.
    PALVENORA_REQUIRE_TOOL(testsupport::officeAvailable(), "LibreOffice");
    ExportSettings settings;
    settings.formatIndex = ExportWorkbook;
    // With no item texts passed, the header row holds the English names checked below.
    settings.fieldsValue = 1 | 2 | 16;
    const QString path = dir.filePath("r.xlsx");
    const ExportOutcome outcome = ExportRecordsToFile(s->db(), query, settings, {}, path, {});
    ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    QString error;
    const auto sheet = testsupport::readSheetWithOffice(path, error);
    ASSERT_TRUE(sheet) << error.toStdString();
    // One header row and the three punches.
    ASSERT_EQ(sheet->size(), 4u);
    const auto texts = [&](size_t r) {
        QStringList out;
        for (const auto &cell : sheet->at(r))
            out << cell.text;
        return out;
    };
    EXPECT_EQ(texts(0), (QStringList{"User ID", "User No.", "Device No."}));
    // Person 9 has personnel number A1 and 00123 has B7, so the sort puts 9's two rows first and
    // 00123 last.
    EXPECT_EQ(texts(1), (QStringList{"9", "A1", "4"}));
    EXPECT_EQ(texts(3), (QStringList{"00123", "B7", "3"}));
    // The id stays a text cell and keeps its leading zeros, while the device number becomes a
    // number cell.
    EXPECT_EQ(sheet->at(3).at(0).type, "string");
    EXPECT_EQ(sheet->at(3).at(2).type, "float");
}

TEST_P(RecordExportFileTest, AStoppedWorkbookLeavesNoFile)
{
    ExportSettings settings;
    settings.formatIndex = ExportWorkbook;
    const QString path = dir.filePath("r.xlsx");
    // The file exists before the export, so the check below shows that a stopped workbook export
    // removes it, not merely that it never creates it.
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    int written = 0;
    // Stops after the first row, as in the text export above.
    const ExportOutcome stopped = ExportRecordsToFile(s->db(), query, settings, {}, path,
                                                      {[&](int n) { written = n; }, [&] { return written >= 1; }});
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(QFile::exists(path));
}

namespace {

// Many rows over several read pages, ids equal as numbers ("7", "07") punching at equal times, and
// personnel numbers shared by several people, missing, and differing only in case, so the sort by
// personnel number has ties of every kind across page ends.
class RecordWorkbookOrderTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        QSqlDatabase db = s->db();
        QSqlQuery q(db);
        // Codes B, NULL, A, B, empty, A, b and B give ties on A and on B, a missing and an empty
        // code, and b differing from B only in case.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Userinfo (Userid, Name, UserCode, Deptid) VALUES "
                                          "('7', 'a', 'B', 1), ('07', 'b', NULL, 1), ('007', 'c', 'A', 1), "
                                          "('12', 'd', 'B', 1), ('012', 'e', '', 1), ('3', 'f', 'A', 1), "
                                          "('100', 'g', 'b', 1), ('25', 'h', 'B', 1)")));
        const QStringList ids = {"7", "07", "007", "12", "012", "3", "100", "25", "55"}; // 55 is nobody
        // One transaction for all 2340 inserts, nine ids at each of 260 times.
        ASSERT_TRUE(db.transaction());
        ASSERT_TRUE(q.prepare(
            QStringLiteral("INSERT INTO Checkinout (Userid, Checktime, Sensorid, AttFlag) VALUES (?, ?, ?, ?)")));
        // Newest first: the record keys do not follow the times. No time at midnight, which a sheet shows
        // as a date alone.
        for (int t = kTimes - 1; t >= 0; --t)
            for (const QString &id : ids) {
                q.addBindValue(id);
                // Times step by half an hour from 07:00:01, so each ends in :00:01 or :30:01; the
                // last, t = 259, is 129.5 hours on, March 6 at 16:30:01.
                q.addBindValue(QDateTime(QDate(2026, 3, 1), QTime(7, 0, 1))
                                   .addSecs(qint64(t) * 1800)
                                   .toString("yyyy-MM-dd HH:mm:ss"));
                // Device numbers cycle 1, 2, 3 as t goes down.
                q.addBindValue(1 + t % 3);
                q.addBindValue(id == "55" ? 128 : 1); // nobody's punches are listed as invalid records
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
        ASSERT_TRUE(db.commit());
        // All kinds of record in department 1 over the whole of March, so every inserted time is
        // inside the range.
        query = *buildRecordQuery({QString(), {1}, RecordKindAll, QString(), QDate(2026, 3, 1), QDate(2026, 3, 31)});
    }

    // The rows as one statement sorted by personnel number gives them: id, personnel number, time.
    std::vector<QStringList> sortedRows()
    {
        // Missing codes sort as empty, then recordOrderBy for the connection's dialect breaks the
        // ties; the export's workbook must match this order row for row.
        QSqlQuery q(s->db());
        EXPECT_TRUE(q.prepare(QStringLiteral("SELECT Userid, usercode, Checktime, Sensorid FROM V_Record WHERE ")
                              + query.where + QStringLiteral(" ORDER BY COALESCE(usercode, ''), ")
                              + recordOrderBy(core::Dialect::of(s->db()))));
        // The where clause's placeholders are bound in order from the query's values.
        for (const QVariant &v : query.values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        std::vector<QStringList> rows;
        while (q.next())
            rows.push_back(
                {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        return rows;
    }

    // With nine ids this gives 2340 rows.
    static constexpr int kTimes = 260;
    std::unique_ptr<testsupport::SchemaDatabase> s;
    RecordQuery query;
    QTemporaryDir dir;
};

} // namespace

TEST_P(RecordWorkbookOrderTest, RowsAreSortedByPersonnelNumberAcrossPageEnds)
{
    ExportSettings settings;
    settings.formatIndex = ExportWorkbook;
    settings.fieldsValue = 1 | 2 | 8 | 16;
    const QString path = dir.filePath("r.xlsx");
    const ExportOutcome outcome = ExportRecordsToFile(s->db(), query, settings, {}, path, {});
    ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    const std::vector<QStringList> expected = sortedRows();
    // Every id has a row at each of the 260 times, id 55 included.
    ASSERT_EQ(expected.size(), size_t(9 * kTimes));
    EXPECT_EQ(outcome.rows, int(expected.size()));

    QString error;
    // Read with the platform's own reader, whose rows compare directly with the query's rows of
    // text.
    const auto sheet = platform::spreadsheet::readFirstSheet(path, error);
    ASSERT_TRUE(sheet) << error.toStdString();
    ASSERT_EQ(sheet->size(), expected.size() + 1);
    // One header name per chosen field, 1 | 2 | 8 | 16.
    EXPECT_EQ(sheet->at(0), (QStringList{"User ID", "User No.", "Date/Time", "Device No."}));
    // ASSERT stops at the first row out of place instead of reporting every later row too.
    for (size_t r = 0; r < expected.size(); ++r)
        ASSERT_EQ(sheet->at(r + 1), expected.at(r)) << "row " << r + 1;
}

// SQLite and PostgreSQL each run both suites, each run named after its backend.
INSTANTIATE_TEST_SUITE_P(Databases, RecordWorkbookOrderTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

INSTANTIATE_TEST_SUITE_P(Databases, RecordExportFileTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
