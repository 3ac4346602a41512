// The personnel Excel commands through the main window: the grid's people go out to .xlsx, the
// file is edited, and the import brings the changes back with one overwrite question (answered No:
// the people who exist are kept and each is named in the progress memo); a file that is no workbook
// is refused with its cause. The workbook is read on the runner (the window free meanwhile, Stop
// heard), and a sheet beyond what a people sheet holds is refused in the language file's words.

#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/excel/PeopleExcelJobs.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/forms/PeopleExcelCommands.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/PersonnelPage.h"
#include "personnel/params/AttParams.h"
#include "platform/spreadsheet/SheetReader.h"
#include "platform/spreadsheet/XlsxWriter.h"
#include "support/CraftedZip.h"
#include "support/QtPrinters.h"
#include "support/forms/MainWindowTest.h"

#include <QAction>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace personnel;

class PeopleExcelCommandsTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        InstallDeptTrees(*window);
        page = InstallPersonnelPage(*window);
        PeopleExcelSeams seams;
        seams.chooseSaveFile = [this](QWidget *, const QString &filter) {
            EXPECT_TRUE(filter.contains(QStringLiteral("*.xlsx"))) << filter.toStdString();
            return dir.filePath(QStringLiteral("people.xls")); // the extension becomes .xlsx
        };
        seams.chooseOpenFile = [this](QWidget *, const QString &) { return openPath; };
        seams.requeryPeople = [this] { page->requeryPeople(); };
        InstallPeopleExcelCommands(*window, jobs, seams);
        ASSERT_NO_FATAL_FAILURE(startUp());
        core::LoginUser.DeptList = QStringLiteral("0,1");
        for (const char *sql : {"insert into Userinfo (Userid, UserCode, Name, Deptid) values ('1', '1', 'One', 1)",
                                "insert into Userinfo (Userid, UserCode, Name, Deptid) values ('2', '2', 'Two', 1)"})
            exec(QString::fromUtf8(sql));
        window->command(cmd::S_SearchU)->trigger();
    }

    void exec(const QString &sql)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    // Triggers the command and waits for the jobs it posted (reading, then storing), if any.
    void run(const QString &command)
    {
        window->command(command)->trigger();
        waitForJobs();
    }
    void waitForJobs()
    {
        QSignalSpy ended(&runner, &core::JobRunner::finished);
        while (runner.isBusy()) {
            ASSERT_TRUE(ended.wait(30000));
        }
    }
    // The operator's edited sheet, saved as a workbook the import opens.
    void writeWorkbook(const platform::spreadsheet::SheetRows &rows)
    {
        openPath = dir.filePath(QStringLiteral("edited.xlsx"));
        platform::spreadsheet::XlsxWriter book(openPath);
        book.addSheet(QStringLiteral("Sheet1"));
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                book.writeText(static_cast<int>(r), c, rows[r][c]);
        QString error;
        ASSERT_TRUE(book.close(&error)) << error.toStdString();
    }
    QString value(const QString &sql)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        EXPECT_TRUE(q.exec(sql) && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toString();
    }

    QTemporaryDir dir;
    QString openPath;
    core::JobRunner runner;
    core::JobProgressWindow jobs{runner};
    PersonnelPage *page = nullptr;
};

TEST_F(PeopleExcelCommandsTest, ExportEditImport)
{
    run(cmd::S_ExportUser);
    const QString exported = dir.filePath(QStringLiteral("people.xlsx"));
    QString error;
    auto rows = platform::spreadsheet::readFirstSheet(exported, error);
    ASSERT_TRUE(rows.has_value()) << error.toStdString();
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[1].value(1), QStringLiteral("1"));
    EXPECT_TRUE(ui.progressEnded);

    // The operator edits the sheet: a new name for person 2 and a new person 3.
    (*rows)[2][3] = QStringLiteral("Two changed");
    rows->push_back({QString(), QStringLiteral("3"), QString(), QStringLiteral("Three")});
    ASSERT_NO_FATAL_FAILURE(writeWorkbook(*rows));
    ui.setNextAnswer(true); // departments complete: go on
    ui.setNextAnswer(true); // overwrite the people that exist
    run(cmd::S_ImportUser);
    EXPECT_EQ(ui.questions().size(), 2u);
    EXPECT_TRUE(ui.infos().empty());
    EXPECT_EQ(value(QStringLiteral("select Name from Userinfo where Userid = '2'")), QStringLiteral("Two changed"));
    EXPECT_EQ(value(QStringLiteral("select Name from Userinfo where Userid = '3'")), QStringLiteral("Three"));
    EXPECT_TRUE(ui.progressStepText.contains(QStringLiteral("3"))) << ui.progressStepText.toStdString();
    EXPECT_EQ(page->model().rowCount(), 3); // the list read again

    // A file that is no workbook: refused with its cause, nothing stored.
    openPath = dir.filePath(QStringLiteral("notes.xlsx"));
    QFile notes(openPath);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("Userid,Name\n4,Four\n");
    notes.close();
    ui.setNextAnswer(true);
    run(cmd::S_ImportUser);
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_TRUE(ui.infos()[0].message.contains(QStringLiteral("not an Excel workbook")));
    EXPECT_EQ(value(QStringLiteral("select count(*) from Userinfo")), QStringLiteral("3"));
}

TEST_F(PeopleExcelCommandsTest, CancelOnOverwriteKeepsEveryExistingPersonAndNamesEach)
{
    run(cmd::S_ExportUser);
    QString error;
    auto rows = platform::spreadsheet::readFirstSheet(dir.filePath(QStringLiteral("people.xlsx")), error);
    ASSERT_TRUE(rows.has_value()) << error.toStdString();
    ASSERT_EQ(rows->size(), 3u);
    (*rows)[1][3] = QStringLiteral("One changed");
    (*rows)[2][3] = QStringLiteral("Two changed");
    rows->push_back({QString(), QStringLiteral("3"), QString(), QStringLiteral("Three")});
    ASSERT_NO_FATAL_FAILURE(writeWorkbook(*rows));

    ui.setNextAnswer(true);  // departments complete: go on
    ui.setNextAnswer(false); // keep the people that exist
    run(cmd::S_ImportUser);
    ASSERT_EQ(ui.questions().size(), 2u) << "asked once for both existing people";
    EXPECT_TRUE(ui.infos().empty());
    EXPECT_EQ(value(QStringLiteral("select Name from Userinfo where Userid = '1'")), QStringLiteral("One"));
    EXPECT_EQ(value(QStringLiteral("select Name from Userinfo where Userid = '2'")), QStringLiteral("Two"));
    EXPECT_EQ(value(QStringLiteral("select Name from Userinfo where Userid = '3'")), QStringLiteral("Three"));
    const PeopleJobTexts texts = PeopleJobTexts::current();
    EXPECT_EQ(ui.progressLines.filter(texts.existing),
              (QStringList{texts.existing + QLatin1Char('1'), texts.existing + QLatin1Char('2')}))
        << ui.progressLines.join('|').toStdString();
    EXPECT_EQ(ui.progressStepText, core::FormatLangText(texts.summary, {3, 1}));
    EXPECT_EQ(page->model().rowCount(), 3);
}

TEST_F(PeopleExcelCommandsTest, WorkbookIsReadOnTheRunnerAndRefusedInTheLanguageFilesWords)
{
    const QByteArray book = R"(<workbook xmlns:r="r"><sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const QByteArray rels = R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)";
    auto crafted = [&](const char *name, testsupport::ZipEntry sheet) {
        sheet.name = "xl/worksheets/sheet1.xml";
        openPath = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(testsupport::writeZip(openPath, {testsupport::ZipEntry::text("xl/workbook.xml", book),
                                                     testsupport::ZipEntry::text("xl/_rels/workbook.xml.rels", rels),
                                                     std::move(sheet)}));
    };

    // A value far below the rows a people sheet holds: refused with the cause, nothing stored.
    crafted("deep.xlsx", {{}, R"(<worksheet><sheetData><row r="1"><c r="B1" t="inlineStr"><is><t>9</t></is></c></row>)"
                              R"(<row r="900000"><c r="B900000"><v>1</v></c></row></sheetData></worksheet>)", {}, 0, {}});
    ui.setNextAnswer(true);
    run(cmd::S_ImportUser);
    ASSERT_EQ(ui.infos().size(), 1u);
    const QString rowsCause = core::FormatLangText(core::GetLangText("Resource", "ExcelTooManyRows", ""), {100000});
    EXPECT_TRUE(ui.infos()[0].message.contains(rowsCause)) << ui.infos()[0].message.toStdString();
    EXPECT_EQ(ui.questions().size(), 1u); // no overwrite question
    EXPECT_EQ(value(QStringLiteral("select count(*) from Userinfo")), QStringLiteral("2"));

    // A sheet that names person 1 and then runs on with white space: the command returns while the
    // runner reads (the overwrite question not yet asked); Stop ends the reading without a message
    // or a question, storing nothing.
    crafted("space.xlsx", {{}, R"(<worksheet><sheetData><row r="2"><c r="B2" t="inlineStr"><is><t>1</t></is></c>)"
                               R"(<c r="D2" t="inlineStr"><is><t>changed</t></is></c></row>)",
                           "                ", 1'500'000, "</sheetData></worksheet>"}); // 24 MB
    ui.setNextAnswer(true);
    window->command(cmd::S_ImportUser)->trigger();
    EXPECT_TRUE(runner.isBusy());
    EXPECT_EQ(ui.questions().size(), 2u) << "read on the user-interface thread";
    ui.pressStop();
    ASSERT_NO_FATAL_FAILURE(waitForJobs());
    EXPECT_EQ(ui.progressStepText, core::GetLangText("Resource", "CommProcess3", ""));
    EXPECT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.questions().size(), 2u);
    EXPECT_EQ(value(QStringLiteral("select Name from Userinfo where Userid = '1'")), QStringLiteral("One"));
}

} // namespace
