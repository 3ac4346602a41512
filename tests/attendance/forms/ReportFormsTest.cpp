// The preview (zoom, find, print, save as PDF, .xlsx and our report file, open such a file) and the template editor (open, edit,
// refuse a bad value, live preview, save into the same file; a foreign file is named, not opened).

#include "attendance/forms/report/FrmReportDesigner.h"
#include "attendance/forms/report/FrmReportPreview.h"
#include "attendance/forms/report/ReportPagesView.h"
#include "attendance/forms/report/TemplateReport.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageTexts.h"
#include "platform/report/PreparedReportFile.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/TemplateFile.h"
#include "support/OfficeReader.h"
#include "support/ScriptedOperatorUi.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTimer>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace attendance;
using namespace platform::report;

namespace {

// Builds a template in memory with two bands. A ReportTitle band holds Memo1 with a fixed caption.
// A MasterData band holds Memo2, whose text "Row [LINE]" takes the LINE field of each data row.
// The tests use it directly, through saveTemplate as a file, and through templateToJson as
// built-in bytes, so all three share one shape and one set of object names.
ReportTemplate smallTemplate()
{
    ReportTemplate t;
    t.name = QStringLiteral("small");
    Band title{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 12};
    TextObject caption;
    caption.name = QStringLiteral("Memo1");
    caption.rect = QRectF(0, 0, 120, 10);
    caption.text = QStringLiteral("流水记录表");
    title.objects.push_back(caption);
    Band data{BandKind::MasterData, QStringLiteral("MasterData1"), 270};
    TextObject cell;
    cell.name = QStringLiteral("Memo2");
    cell.rect = QRectF(0, 0, 60, 8);
    cell.text = QStringLiteral("Row [LINE]");
    data.objects.push_back(cell);
    t.bands = {title, data};
    return t;
}

// One field, LINE, over three rows. The value is the row index plus one, so the master band prints
// "Row 1", "Row 2" and "Row 3".
class LineSource : public ReportDataSource {
public:
    int fieldCount() const override { return 1; }
    QString fieldName(int) const override { return QStringLiteral("LINE"); }
    int rowCount() const override { return 3; }
    QVariant value(int row, int) const override { return row + 1; }
};

// Lays out smallTemplate over LineSource. The tests expect three pages here, and a repeated search
// for "row" lands on each of them in turn.
PreparedReport threePages()
{
    const ReportTemplate t = smallTemplate();
    const LineSource rows;
    LayoutRequest request;
    // Both pointers address locals of this function. They only have to outlive the layoutReport
    // call, because a PreparedReport value is what gets returned.
    request.tmpl = &t;
    request.data = &rows;
    return layoutReport(request).report;
}

// Resets the current language to the empty name before each test, so every message the tests
// compare comes from the same texts. ui records the operator's infos and questions and answers
// them from setNextAnswer. dir is a fresh temporary folder for each test.
class ReportFormsTest : public ::testing::Test {
protected:
    void SetUp() override { core::setCurrentLanguage(QString()); }
    testsupport::ScriptedOperatorUi ui;
    QTemporaryDir dir;
};

TEST_F(ReportFormsTest, ThePreviewZoomsAndFindsTextsPageAfterPage)
{
    TFrmReportPreview preview(threePages());
    ASSERT_EQ(preview.pagesView()->report()->pages.size(), 3u);
    EXPECT_DOUBLE_EQ(preview.pagesView()->zoom(), 1.0);
    const int height = preview.pagesView()->sizeHint().height();
    // The zoomTo argument is a zoom step, not the factor itself; step 4 gives 2.0. Doubling should
    // roughly double the size hint. The 19/10 bound leaves room for rounding: if height is 1000,
    // the new hint must exceed 1900.
    preview.zoomTo(4);
    EXPECT_DOUBLE_EQ(preview.pagesView()->zoom(), 2.0);
    EXPECT_GT(preview.pagesView()->sizeHint().height(), height * 19 / 10);

    // Each findNext continues from the previous hit. The lower-case "row" still matches the
    // printed "Row", so matching ignores case. As long as something is found, no info reaches the
    // operator.
    EXPECT_TRUE(preview.findNext(QStringLiteral("row")));   // page 1
    EXPECT_TRUE(preview.findNext(QStringLiteral("row")));   // page 2
    EXPECT_TRUE(preview.findNext(QStringLiteral("Row 3")));
    EXPECT_TRUE(ui.infos().empty());
    // A miss returns false and shows exactly one info that quotes the searched text.
    EXPECT_FALSE(preview.findNext(QStringLiteral("nowhere")));
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("找不到“nowhere”"));
}

TEST_F(ReportFormsTest, ThePreviewPrintsAndSavesAsPdfAndXlsx)
{
    TFrmReportPreview preview(threePages());
    QString next;
    // The chooser returns whatever next holds at the moment of the call, so each save below uses
    // the path assigned just before it.
    preview.setFileChooser([&next](QWidget *, const QString &) { return next; });

    // A name given without a suffix gets ".pdf" added. For "saved.XLSX" the test expects a file
    // named "saved.xlsx".
    next = dir.filePath(QStringLiteral("saved"));
    preview.savePdf();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("saved.pdf"))));
    next = dir.filePath(QStringLiteral("saved.XLSX"));
    preview.saveXlsx();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("saved.xlsx"))));
    EXPECT_TRUE(ui.infos().empty());

    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    // Takes the place of the print dialog. It sends the output to a PDF file and asks for pages 2
    // to 3. Returning true lets printing go on.
    preview.setPrinterSetup([&printed](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    });
    preview.print();
    EXPECT_TRUE(QFile::exists(printed));
    // The content check runs only where the PDF reader is available. Two pages containing "Row 2"
    // but not "Row 1" show the page range was kept.
    if (testsupport::popplerAvailable()) {
        QString error;
        const auto facts = testsupport::readPdf(printed, error);
        ASSERT_TRUE(facts.has_value()) << error.toStdString();
        EXPECT_EQ(facts->pages, 2);
        EXPECT_TRUE(facts->text.contains(QStringLiteral("Row 2")));
        EXPECT_FALSE(facts->text.contains(QStringLiteral("Row 1")));
    }

    // The folder "missing" does not exist, so the save fails. The failure appears as one info that
    // starts with the save-failed text.
    next = dir.filePath(QStringLiteral("missing/saved"));
    preview.savePdf();
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_TRUE(ui.infos().back().message.startsWith(QStringLiteral("文件保存失败："))) << ui.infos().back().message.toStdString();
}

TEST_F(ReportFormsTest, AReportSavedAsOurFileOpensInAnotherPreviewInPlaceOfItsPages)
{
    TFrmReportPreview saving(threePages());
    QString next = dir.filePath(QStringLiteral("saved"));
    const core::PathChooser chooser = [&next](QWidget *, const QString &) { return next; };
    saving.setFileChooser(chooser);
    // The S_SaveReport button saves in the program's own report format and adds ".prf" to the
    // chosen name.
    saving.findChild<QPushButton *>(QStringLiteral("S_SaveReport"))->click();
    const QString saved = dir.filePath(QStringLiteral("saved.prf"));
    ASSERT_TRUE(QFile::exists(saved));
    // Saving again to an existing file first asks a question that names the file. The scripted
    // answer is no.
    ui.setNextAnswer(false);
    saving.saveReport();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_TRUE(ui.questions().back().message.contains(QStringLiteral("saved.prf")));

    // A one-page preview, already zoomed and holding a find mark, then opens the three-page file.
    // Its pages are replaced, while its zoom of 2.0 is kept.
    PreparedReport onePage = threePages();
    onePage.pages.resize(1);
    TFrmReportPreview opening(onePage);
    opening.setFileChooser(chooser);
    opening.zoomTo(4);
    ASSERT_TRUE(opening.findNext(QStringLiteral("row")));
    next = saved;
    opening.findChild<QPushButton *>(QStringLiteral("S_Open"))->click();
    const ReportPagesView *view = opening.pagesView();
    ASSERT_EQ(view->report()->pages.size(), 3u);
    // Equal dumps of both reports show that the trip through the file kept every page item.
    EXPECT_EQ(dumpPreparedReport(*view->report()), dumpPreparedReport(*saving.pagesView()->report()));
    EXPECT_EQ(opening.findChild<QLabel *>(QStringLiteral("L_Pages"))->text(), QStringLiteral("共 3 页"));
    EXPECT_DOUBLE_EQ(view->zoom(), 2.0);
    // Finding starts over on the new pages and hits what the saving preview hits.
    EXPECT_EQ(view->markedPage(), -1);
    // Both previews step through their pages together, so the reopened pages give the same hits on
    // the same pages as the originals.
    for (int page = 0; page < 3; ++page) {
        ASSERT_TRUE(saving.findNext(QStringLiteral("row")));
        ASSERT_TRUE(opening.findNext(QStringLiteral("row")));
        EXPECT_EQ(view->markedPage(), page);
        EXPECT_EQ(saving.pagesView()->markedPage(), page);
    }

    // A file that is no report of ours is refused with its cause; the pages stay.
    next = dir.filePath(QStringLiteral("frReport1.frf"));
    // The file is a valid template, yet openReport refuses it. It returns false, keeps the three
    // pages shown, and names the file and the reason in one info.
    TemplateError error;
    ASSERT_TRUE(saveTemplate(smallTemplate(), next, error));
    EXPECT_FALSE(opening.openReport());
    EXPECT_EQ(view->report()->pages.size(), 3u);
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_TRUE(ui.infos().back().message.contains(QStringLiteral("frReport1.frf"))
                && ui.infos().back().message.contains(QStringLiteral("不是本程序保存的报表文件")))
        << ui.infos().back().message.toStdString();
}

TEST_F(ReportFormsTest, TheEditorChangesATemplateAndSavesItIntoItsFile)
{
    const QString path = dir.filePath(QStringLiteral("frReport1.frf"));
    TemplateError error;
    // The template must exist as a file, because editTemplateFile opens that file and hands the
    // open dialog to the callback.
    ASSERT_TRUE(saveTemplate(smallTemplate(), path, error));

    bool opened = false;
    // The test drives the designer from inside this callback while the dialog is open. opened
    // proves the callback ran at all.
    editTemplateFile(path, nullptr, [&](TFrmReportDesigner &designer) {
        opened = true;
        // Static, so the pointer given to setPreviewData stays valid for the whole program run,
        // not just this call.
        static const LineSource rows;
        designer.setPreviewData(&rows, {});
        ASSERT_FALSE(designer.previewView()->report()->pages.empty());

        // select takes a band index and an object index; (0, 0) is Memo1 in the title band.
        // Property values are read and written as strings. "huge" for FontSize and "-3" for Width
        // are refused, and the earlier FontSize of "14" stays.
        ASSERT_TRUE(designer.select(0, 0));
        EXPECT_EQ(designer.propertyValue(QStringLiteral("Text")), QStringLiteral("流水记录表"));
        EXPECT_TRUE(designer.setPropertyValue(QStringLiteral("Text"), QStringLiteral("每日记录表 [DATE]")));
        EXPECT_TRUE(designer.setPropertyValue(QStringLiteral("FontSize"), QStringLiteral("14")));
        EXPECT_TRUE(designer.setPropertyValue(QStringLiteral("Bold"), QStringLiteral("1")));
        EXPECT_TRUE(designer.setPropertyValue(QStringLiteral("Frame"), QStringLiteral("LTRB")));
        EXPECT_TRUE(designer.setPropertyValue(QStringLiteral("Background"), QStringLiteral("#eeeeee")));
        EXPECT_FALSE(designer.setPropertyValue(QStringLiteral("FontSize"), QStringLiteral("huge")));
        EXPECT_FALSE(designer.setPropertyValue(QStringLiteral("Width"), QStringLiteral("-3")));
        EXPECT_EQ(designer.propertyValue(QStringLiteral("FontSize")), QStringLiteral("14"));

        // Typed into the property table: a good value holds, a bad one is put back.
        auto *table = designer.findChild<QTableWidget *>(QStringLiteral("grdProperties"));
        ASSERT_NE(table, nullptr);
        // Matches a row on the key kept in the UserRole of column 0, not on the shown name. It
        // returns the value cell in column 1, or nullptr if no row has that key.
        const auto valueItem = [table](const char *key) -> QTableWidgetItem * {
            for (int row = 0; row < table->rowCount(); ++row)
                if (table->item(row, 0)->data(Qt::UserRole).toString() == QLatin1String(key))
                    return table->item(row, 1);
            return nullptr;
        };
        ASSERT_NE(valueItem("Left"), nullptr);
        // Table edits take effect through the item-change handling, which processEvents lets run.
        // "12.5" is accepted for Left. "x" for Top is refused and the cell goes back to the
        // earlier "0". Italic is a check-box cell.
        valueItem("Left")->setText(QStringLiteral("12.5"));
        QCoreApplication::processEvents();
        EXPECT_EQ(designer.propertyValue(QStringLiteral("Left")), QStringLiteral("12.5"));
        valueItem("Top")->setText(QStringLiteral("x"));
        QCoreApplication::processEvents();
        EXPECT_EQ(valueItem("Top")->text(), QStringLiteral("0"));
        valueItem("Italic")->setCheckState(Qt::Checked);
        QCoreApplication::processEvents();
        EXPECT_EQ(designer.propertyValue(QStringLiteral("Italic")), QStringLiteral("1"));
        // The live preview already shows the new title. Only the part before [DATE] is compared,
        // since what [DATE] turns into is not fixed here.
        EXPECT_TRUE(designer.previewView()->report()->pages[0].texts[0].text.startsWith(QStringLiteral("每日记录表 ")));

        // An unknown field shows in the editor, naming the object, instead of a preview.
        ASSERT_TRUE(designer.select(1, 0));
        // The text change itself is accepted. The unknown field shows only in previewError, which
        // names both the object and the field. Going back to a known field clears the error.
        EXPECT_TRUE(designer.setPropertyValue(QStringLiteral("Text"), QStringLiteral("[Nosuch]")));
        EXPECT_TRUE(designer.previewError().contains(QStringLiteral("Memo2")));
        EXPECT_TRUE(designer.previewError().contains(QStringLiteral("Nosuch")));
        EXPECT_TRUE(designer.setPropertyValue(QStringLiteral("Text"), QStringLiteral("[LINE]")));
        EXPECT_TRUE(designer.previewError().isEmpty());

        // The new PageFooter becomes the third band. addObject leaves the new object selected, so
        // the Text set next goes to it.
        designer.addBand(BandKind::PageFooter);
        designer.addObject();
        EXPECT_TRUE(designer.setPropertyValue(QStringLiteral("Text"), QStringLiteral("第[PAGE#]页")));
        // select(-1, -1) selects the page itself, which carries Orientation.
        ASSERT_TRUE(designer.select(-1, -1));
        EXPECT_TRUE(designer.setPropertyValue(QStringLiteral("Orientation"), QStringLiteral("landscape")));
        EXPECT_TRUE(designer.modified());
        // save writes into the file that was opened and clears modified. The reject is queued with
        // no delay, so it closes the dialog once its event loop runs after this callback, and
        // editTemplateFile can then return.
        EXPECT_TRUE(designer.save());
        EXPECT_FALSE(designer.modified());
        QTimer::singleShot(0, &designer, &QDialog::reject);
    });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(ui.infos().empty());

    // Reloading the file checks that every edit made in the dialog was saved, including the new
    // footer band.
    const auto saved = loadTemplate(path, error);
    ASSERT_TRUE(saved.has_value());
    const TextObject *title = saved->findObject(QStringLiteral("Memo1"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, QStringLiteral("每日记录表 [DATE]"));
    EXPECT_DOUBLE_EQ(title->font.pointSize, 14);
    EXPECT_TRUE(title->font.bold && title->font.italic && title->frame.left && title->frame.bottom);
    EXPECT_DOUBLE_EQ(title->rect.left(), 12.5);
    EXPECT_EQ(saved->page.orientation, Orientation::Landscape);
    ASSERT_EQ(saved->bands.size(), 3u);
    EXPECT_EQ(saved->bands[2].kind, BandKind::PageFooter);
    EXPECT_EQ(saved->bands[2].objects.at(0).text, QStringLiteral("第[PAGE#]页"));
}

TEST_F(ReportFormsTest, AFileThatIsNoTemplateIsNamedAndNotOpened)
{
    const QString path = dir.filePath(QStringLiteral("frReport3.frf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The 18 bytes written are not a template the loader accepts. The callback never runs, and one
    // info names the file and the reason.
    f.write(QByteArray("\x01\x02TFRReport binary", 18));
    f.close();
    bool opened = false;
    editTemplateFile(path, nullptr, [&](TFrmReportDesigner &) { opened = true; });
    EXPECT_FALSE(opened);
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_TRUE(ui.infos().back().message.contains(QStringLiteral("frReport3.frf")));
    EXPECT_TRUE(ui.infos().back().message.contains(QStringLiteral("不是本程序的报表模板")));
}

TEST_F(ReportFormsTest, AReportFileIsWrittenFromTheBuiltInTemplateOnceAndThenUsedAsEdited)
{
    const QString path = dir.filePath(QStringLiteral("frReport5.frf"));
    // The request holds the path, the built-in bytes, the data and two empty values. The file does
    // not exist yet, so the first call writes the built-in bytes to it unchanged and lays out from
    // them.
    const QByteArray builtIn = templateToJson(smallTemplate());
    static const LineSource rows;
    std::vector<PreparedReport> shown;
    const auto show = [&shown](PreparedReport r) { shown.push_back(std::move(r)); };
    TemplateReportRequest request{path, builtIn, &rows, {}, {}};

    ASSERT_TRUE(previewTemplateReport(request, nullptr, show));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), builtIn);
    written.close();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back().pages[0].texts[0].text, QStringLiteral("流水记录表"));

    // An edited file is what the report uses from then on.
    ReportTemplate edited = smallTemplate();
    edited.findObject(QStringLiteral("Memo1"))->text = QStringLiteral("已修改");
    TemplateError error;
    ASSERT_TRUE(saveTemplate(edited, path, error));
    ASSERT_TRUE(previewTemplateReport(request, nullptr, show));
    EXPECT_EQ(shown.back().pages[0].texts[0].text, QStringLiteral("已修改"));
    EXPECT_TRUE(ui.infos().empty());
}

TEST_F(ReportFormsTest, ATemplateThatCannotBeUsedIsNamedAndTheBuiltInOneServesWhereThereIsOne)
{
    static const LineSource rows;
    bool shown = false;
    const auto show = [&shown](const PreparedReport &) { shown = true; };

    // The first two failures come without built-in bytes, so previewTemplateReport returns false
    // and show is never called. One file names the unknown field Checktime; the other is cut to
    // its first 200 bytes.
    const QString unknownField = dir.filePath(QStringLiteral("frReport1.frf"));
    ReportTemplate t = smallTemplate();
    t.findObject(QStringLiteral("Memo2"))->text = QStringLiteral("[Checktime]");
    TemplateError error;
    ASSERT_TRUE(saveTemplate(t, unknownField, error));
    EXPECT_FALSE(previewTemplateReport({unknownField, {}, &rows, {}, {}}, nullptr, show));

    const QString cutShort = dir.filePath(QStringLiteral("frReport2.frf"));
    QFile f(cutShort);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(templateToJson(smallTemplate()).left(200));
    f.close();
    EXPECT_FALSE(previewTemplateReport({cutShort, {}, &rows, {}, {}}, nullptr, show));

    EXPECT_FALSE(shown);

    // A file that cannot be written or read is named, and the built-in template serves instead.
    const QString noFolder = dir.filePath(QStringLiteral("Reports/frReport4.frf"));
    EXPECT_TRUE(previewTemplateReport({noFolder, templateToJson(smallTemplate()), &rows, {}, {}}, nullptr, show));
    EXPECT_TRUE(shown);
    const QStringList messages = ui.infoMessages();
    // The three infos arrive in the order of the calls, and each names its file and its cause.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("frReport1.frf")) && messages[0].contains(QStringLiteral("Memo2"))
                && messages[0].contains(QStringLiteral("Checktime")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("frReport2.frf")) && messages[1].contains(QStringLiteral("文件已损坏或不完整")))
        << messages[1].toStdString();
    EXPECT_TRUE(messages[2].contains(QStringLiteral("frReport4.frf")) && messages[2].contains(QStringLiteral("无法写入文件"))
                && messages[2].contains(QStringLiteral("本次使用内置的报表模板。")))
        << messages[2].toStdString();
}

// With request.jobs set, layout runs as a job on the runner. previewTemplateReport returns true as
// soon as the job starts, and show is called only when the runner reports finished. Each wait is
// capped at 30 seconds.
TEST_F(ReportFormsTest, OnTheLongWorkRunnerTheReportComesWhenItsLayoutEnds)
{
    static const LineSource rows;
    std::vector<PreparedReport> shown;
    const auto show = [&shown](PreparedReport r) { shown.push_back(std::move(r)); };
    core::JobRunner runner;
    core::JobProgressWindow jobs(runner);
    QSignalSpy ended(&runner, &core::JobRunner::finished);

    TemplateReportRequest request{dir.filePath(QStringLiteral("frReport5.frf")), templateToJson(smallTemplate()), &rows, {}, {}};
    request.jobs = &jobs;
    ASSERT_TRUE(previewTemplateReport(request, nullptr, show));
    ASSERT_TRUE(ended.wait(30000));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back().pages[0].texts[0].text, QStringLiteral("流水记录表"));

    // A field nobody knows is found on the worker and named here, with the file.
    ReportTemplate t = smallTemplate();
    t.findObject(QStringLiteral("Memo2"))->text = QStringLiteral("[Checktime]");
    TemplateError error;
    request.path = dir.filePath(QStringLiteral("frReport1.frf"));
    ASSERT_TRUE(saveTemplate(t, request.path, error));
    // The call returns true even with the bad template, because the unknown field is found later,
    // on the worker. show is not called again, so shown keeps one entry, and one info names the
    // file and Memo2.
    ASSERT_TRUE(previewTemplateReport(request, nullptr, show));
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_EQ(shown.size(), 1u);
    const QStringList messages = ui.infoMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("frReport1.frf")) && messages[0].contains(QStringLiteral("Memo2")))
        << messages[0].toStdString();
}

} // namespace
