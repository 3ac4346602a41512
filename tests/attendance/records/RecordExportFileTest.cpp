// Exporting a record query to text, CSV and a workbook read back by LibreOffice.

#include "attendance/records/RecordExportFile.h"
#include "platform/TextCodec.h"
#include "support/OfficeReader.h"
#include "support/SchemaDatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace attendance;
using testsupport::Backend;

namespace {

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
        query = *buildRecordQuery({QString(), {2}, RecordKindAttendance, QString(), QDate(2026, 3, 1), QDate(2026, 3, 1)});
        platform::setSystemCodePage(936);
    }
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
    settings.fieldsValue = 1 | 4 | 8 | 256;
    const QStringList items = {"考勤号", "人员编号", "姓名", "日期/时间", "机器号", "机器名称", "状态", "状态名称",
                               "部门", "职务", "工作码"};
    const QString path = dir.filePath("r.csv");
    int progress = 0;
    const ExportOutcome outcome = ExportRecordsToFile(s->db(), query, settings, items, path,
                                                      {[&](int n) { progress = n; }, {}});
    EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.rows, 3);
    EXPECT_EQ(progress, 3);
    const QString expected = QStringLiteral("考勤号,姓名,日期/时间,部门\r\n"
                                            "9,李四,2026-03-01 09:00:00,销售部\r\n"
                                            "9,李四,2026-03-01 18:00:00,销售部\r\n"
                                            "00123,张三,2026-03-01 08:00:00,销售部\r\n");
    EXPECT_EQ(bytes(path), platform::encodeText(expected, platform::Encoding::Gbk));
}

TEST_P(RecordExportFileTest, StopKeepsTheLinesWrittenAndAnUnwritableFileIsAnError)
{
    ExportSettings settings; // text, "," once
    settings.fieldsValue = 1 | 8 | 16;
    const QString path = dir.filePath("r.txt");
    int written = 0;
    const ExportOutcome stopped = ExportRecordsToFile(s->db(), query, settings, {}, path,
                                                      {[&](int n) { written = n; }, [&] { return written >= 1; }});
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.rows, 1);
    EXPECT_EQ(bytes(path), QByteArray("9,2026-03-01 09:00:00,4\r\n"));

    const ExportOutcome failed = ExportRecordsToFile(s->db(), query, settings, {}, dir.filePath("no/such/r.txt"), {});
    EXPECT_FALSE(failed.error.isEmpty());
}

TEST_P(RecordExportFileTest, WorkbookIsSortedByPersonnelNumberAndKeepsTextIds)
{
    PALVENORA_REQUIRE_TOOL(testsupport::officeAvailable(), "LibreOffice");
    ExportSettings settings;
    settings.formatIndex = ExportWorkbook;
    settings.fieldsValue = 1 | 2 | 16;
    const QString path = dir.filePath("r.xlsx");
    const ExportOutcome outcome = ExportRecordsToFile(s->db(), query, settings, {}, path, {});
    ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    QString error;
    const auto sheet = testsupport::readSheetWithOffice(path, error);
    ASSERT_TRUE(sheet) << error.toStdString();
    ASSERT_EQ(sheet->size(), 4u);
    const auto texts = [&](size_t r) {
        QStringList out;
        for (const auto &cell : sheet->at(r))
            out << cell.text;
        return out;
    };
    EXPECT_EQ(texts(0), (QStringList{"User ID", "User No.", "Device No."}));
    EXPECT_EQ(texts(1), (QStringList{"9", "A1", "4"}));
    EXPECT_EQ(texts(3), (QStringList{"00123", "B7", "3"}));
    EXPECT_EQ(sheet->at(3).at(0).type, "string");
    EXPECT_EQ(sheet->at(3).at(2).type, "float");
}

INSTANTIATE_TEST_SUITE_P(Databases, RecordExportFileTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
