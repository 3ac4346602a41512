// The records tab through the main window: a department's query, scrolling the grid to its end,
// the export to CSV and to a workbook, and the import of a record file.

#include "attendance/forms/records/RecordsPage.h"
#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FileChooser.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/MainDeptTrees.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "support/forms/MainWindowTest.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace core;

class RecordsPageTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startUp());
        LoginUser.DeptList = QStringLiteral("0,1,2");
        QSqlQuery q(DM->ADOConnection1());
        ASSERT_TRUE(q.exec("Insert into Dept (Deptid, DeptName, SupDeptid) values (2, 'Sales', 1)"));
        ASSERT_TRUE(q.exec("Insert into Userinfo (Userid, Name, Deptid) values ('1', 'One', 2), ('2', 'Two', 2), "
                           "('3', 'Three', 1)"));
        // 600 punches of Sales, more than a page of the grid; one of another department.
        ASSERT_TRUE(DM->ADOConnection1().transaction());
        q.prepare("Insert into Checkinout (Userid, Checktime, Sensorid) values (?, ?, 1)");
        for (int i = 0; i < 600; ++i) {
            q.addBindValue(QString::number(1 + i % 2));
            q.addBindValue(QStringLiteral("2026-03-%1 %2:%3:00").arg(1 + i / 60, 2, 10, QLatin1Char('0'))
                               .arg(i % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(q.exec("Insert into Checkinout (Userid, Checktime, Sensorid) values ('3', '2026-03-05 08:00:00', 1)"));
        ASSERT_TRUE(DM->ADOConnection1().commit());

        trees = new personnel::MainDeptTrees(*window);
        personnel::BuildDeptTree(trees->records(), DM->ADOConnection1(), personnel::LeavingNode::Never);
        personnel::useDeptTreeInCombo(window->recordsBar().department, &trees->records());
        attendance::InstallRecordsPage(*window, *trees, {[this](QWidget *, const QString &) { return exportPath; }});
        window->recordsBar().from->setDate(QDate(2026, 3, 1));
        window->recordsBar().to->setDate(QDate(2026, 3, 31));
    }
    void chooseSales()
    {
        const QModelIndex root = trees->records().index(0, 0);
        const QModelIndex sales = trees->records().index(0, 0, root);
        ASSERT_EQ(trees->records().deptId(sales), 2);
        trees->records().setState(sales, 2);
        window->recordsBar().department->setProperty("deptNode", QVariant::fromValue(QPersistentModelIndex(sales)));
    }
    int punches()
    {
        QSqlQuery q(DM->ADOConnection1());
        q.exec("SELECT COUNT(*) FROM Checkinout");
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Triggers an export or import and waits for its end: the file is written or read off the
    // window's thread while the ribbon rests.
    void runFileCommand(const char *command)
    {
        window->command(command)->trigger();
        EXPECT_FALSE(window->ribbon().isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->ribbon().isEnabled(); }, 60000)) << command << " did not end";
    }

    personnel::MainDeptTrees *trees = nullptr;
    QTemporaryDir dir;
    QString exportPath;
};

} // namespace

TEST_F(RecordsPageTest, QueryScrollExportAndImport)
{
    chooseSales();
    EXPECT_EQ(window->recordsBar().person->count(), 3); // all, 1, 2
    EXPECT_FALSE(window->command("S_Export")->isEnabled());
    window->command("S_Search")->trigger();
    QTableView *grid = window->recordsGrid();
    ASSERT_EQ(grid->model()->rowCount(), 600);
    EXPECT_TRUE(window->command("S_Export")->isEnabled());
    EXPECT_FALSE(window->command("S_ClearInvalid")->isEnabled());
    grid->scrollToBottom();
    const QModelIndex last = grid->model()->index(599, 1);
    EXPECT_EQ(grid->model()->data(last).toString(), "2");
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 3)).toString(), "2026-03-01 00:00:00");

    // CSV: the caption line and one line per row.
    window->recordExportItems().format->setCurrentIndex(1);
    exportPath = dir.filePath("records.dat");
    runFileCommand("S_Export");
    QFile csv(dir.filePath("records.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    ASSERT_EQ(lines.size(), 602); // header, 600 rows, the empty rest after the last CR LF
    QStringList captions;
    for (int k : {0, 3, 4, 6})
        captions << GetLangText("FrmMain", QStringLiteral("E_Field.Items%1").arg(k), QString());
    EXPECT_EQ(lines.at(0), platform::encodeText(captions.join(',') + '\r', platform::systemEncoding()));
    EXPECT_EQ(lines.at(1), QByteArray("1,2026-03-01 00:00:00,1,\r"));
    EXPECT_TRUE(window->ribbon().isEnabled());
    EXPECT_TRUE(window->terminalListPanel().terminals->isEnabled());
    EXPECT_EQ(openAttIni()->readInteger("ExportSetting", "FormatIndex", -1), 1);

    // The workbook, under the name the dialog gave with .xlsx.
    window->recordExportItems().format->setCurrentIndex(2);
    exportPath = dir.filePath("records");
    runFileCommand("S_Export");
    EXPECT_GT(QFile(dir.filePath("records.xlsx")).size(), 0);

    // Import: one good line, one duplicate, one unknown person.
    const QString importFile = dir.filePath("in.txt");
    QFile in(importFile);
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.write("1\t2026-04-01 08:00:00\t1\t0\r\n1\t2026-03-01 00:00:00\t1\t0\r\n8\t2026-04-01 08:00:00\t1\t0\r\n");
    in.close();
    // NOLINTNEXTLINE(performance-no-automatic-move): a lambda's capture, which is never moved from
    setFileChooser([&](const FileChoice &) { return importFile; });
    const int before = punches();
    runFileCommand("S_ImportRecord");
    EXPECT_EQ(punches(), before + 1);
    EXPECT_EQ(ui.progressStepText,
              FormatLangText(GetLangText("Resource", "ImportRecordProcess2", "考勤记录总数：%d ；导入成功：%d"), {3, 1}));
    EXPECT_TRUE(ui.progressLines.join('\n').contains(GetLangText("Resource", "Information11", "重复记录：")
                                                      + QStringLiteral("1\t2026-03-01 00:00:00\t1\t0")));
    EXPECT_TRUE(window->ribbon().isEnabled());
}

namespace {

// The terminal-number filter takes digits only, typed or pasted, and the query reads what it shows.
TEST_F(RecordsPageTest, TheTerminalNumberFilterTakesDigitsOnly)
{
    QLineEdit *terminal = window->recordsBar().terminalNumber;
    const struct {
        const char *typed;
        const char *kept;
    } cases[] = {{"12", "12"}, {"1a2", "12"}, {"x", ""}, {"-3", "3"}, {"1234567890", "123456789"}};
    for (const auto &c : cases) {
        terminal->clear();
        QTest::keyClicks(terminal, QString::fromLatin1(c.typed));
        EXPECT_EQ(terminal->text(), QString::fromLatin1(c.kept)) << c.typed;
    }
}

} // namespace
