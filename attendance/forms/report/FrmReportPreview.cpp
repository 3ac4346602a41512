/*
 * Shows a prepared report as a toolbar above a scrolling ReportPagesView and routes the toolbar's
 * commands to it. The report is held in a shared pointer that the view also holds. showReport
 * installs it, both at construction and when a saved report is opened, and each time resets the
 * find position and the page count. Zoom entries 0-4 take fixed factors from kZooms, while 5 and 6
 * compute a factor from the paper size and the viewport. Find, print and the three saves all read
 * the current report, and printer setup falls back to Qt's print dialog when none is set.
 */
#include "attendance/forms/report/FrmReportPreview.h"

#include "attendance/forms/report/ReportPagesView.h"
#include "attendance/forms/report/ReportPrinting.h"
#include "attendance/reports/ReportMessages.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/TranslateForm.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "platform/report/PreparedReportFile.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportSheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace attendance {

namespace {

// Factors for zoom entries 0-4, in the order of the combo's first five items; indexes past the end
// of this array are the two fit modes that fitZoom handles.
constexpr double kZooms[] = {0.5, 0.75, 1.0, 1.5, 2.0};
// Index 2 is 1.0, i.e. 100 %.
constexpr int kDefaultZoom = 2;

// Default printer setup: the dialog writes the operator's choices, such as printer and page range,
// into the printer; true only when accepted.
bool showPrintDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// Shared by the three save commands; reason is the writer's error text put in place of %s.
void tellSaveFailed(const QString &reason)
{
    core::ShowInfoBox(core::MsgCaption1,
                      core::FormatLangText(core::GetLangText("Resource", "ReportSaveError", "文件保存失败：%s"), {reason}), 2);
}

} // namespace

TFrmReportPreview::TFrmReportPreview(platform::report::PreparedReport report, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmReportPreview"));
    setWindowTitle(QStringLiteral("报表预览"));
    resize(900, 700);

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    const auto button = [this](const char *name, const char *caption) { return core::barButton(name, caption, this); };
    C_Zoom = new QComboBox(this); // unnamed: its items are translated here, not by the form
    C_Zoom->addItems({QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"),
                      QStringLiteral("200%"), core::GetLangText("TFrmReportPreview", "ZoomPageWidth", "页宽"),
                      core::GetLangText("TFrmReportPreview", "ZoomWholePage", "整页")});
    C_Zoom->setAccessibleName(core::GetLangText("TFrmReportPreview", "ZoomName", "缩放"));
    E_Find = new QLineEdit(this);
    E_Find->setObjectName(QStringLiteral("E_Find"));
    E_Find->setAccessibleName(core::GetLangText("TFrmReportPreview", "FindName", "查找内容"));
    S_Open = button("S_Open", "打开");
    S_Find = button("S_Find", "查找");
    S_Print = button("S_Print", "打印");
    S_SavePdf = button("S_SavePdf", "保存为PDF");
    S_SaveXlsx = button("S_SaveXlsx", "导出Excel");
    S_SaveReport = button("S_SaveReport", "保存报表");
    S_Close = button("S_Close", "关闭");
    L_Pages = new QLabel(this);
    L_Pages->setObjectName(QStringLiteral("L_Pages"));
    L_Pages->setProperty("Tag", 1); // its text is made below
    // The zoom combo, the open button, the find field and the other buttons sit on the left; the
    // stretch pushes the page count to the right edge.
    for (QWidget *w : std::initializer_list<QWidget *>{C_Zoom, S_Open, E_Find, S_Find, S_Print, S_SavePdf, S_SaveXlsx,
                                                       S_SaveReport, S_Close})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(L_Pages);
    layout->addLayout(bar);

    // Created without a parent; setWidget makes the scroll area its owner.
    m_view = new ReportPagesView;
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    layout->addWidget(m_scroll, 1);

    core::TranslateForm(this);
    // Set before the currentIndexChanged connection below, so this does not call zoomTo; the view
    // starts at its own default zoom, which is also 1.0.
    C_Zoom->setCurrentIndex(kDefaultZoom);
    // Also runs before the connections; with the default entry below 5, showReport does not
    // recompute a fit.
    showReport(std::move(report));

    // Connected only now, once the initial index and report are in place.
    connect(C_Zoom, &QComboBox::currentIndexChanged, this, &TFrmReportPreview::zoomTo);
    connect(S_Find, &QPushButton::clicked, this, [this] { findNext(E_Find->text()); });
    connect(E_Find, &QLineEdit::returnPressed, this, [this] { findNext(E_Find->text()); });
    connect(S_Print, &QPushButton::clicked, this, &TFrmReportPreview::print);
    connect(S_SavePdf, &QPushButton::clicked, this, &TFrmReportPreview::savePdf);
    connect(S_SaveXlsx, &QPushButton::clicked, this, &TFrmReportPreview::saveXlsx);
    connect(S_SaveReport, &QPushButton::clicked, this, &TFrmReportPreview::saveReport);
    connect(S_Open, &QPushButton::clicked, this, &TFrmReportPreview::openReport);
    connect(S_Close, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmReportPreview::showReport(platform::report::PreparedReport report)
{
    // The report arrives by value and is moved into a new shared object, so the dialog and the
    // view share one copy.
    m_report = std::make_shared<platform::report::PreparedReport>(std::move(report));
    m_view->setReport(m_report);
    // A new report makes the old search position meaningless, so the next find starts at page 0
    // before item 0; setReport also clears the view's mark.
    m_lastFind.clear();
    m_findPage = 0;
    m_findItem = -1;
    const int pages = int(m_report->pages.size());
    // Both keys have the same fallback text; the separate key lets a translation word the
    // single-page case differently.
    const QString count = pages == 1 ? core::GetLangText("TFrmReportPreview", "PageCountOne", "共 %d 页")
                                     : core::GetLangText("TFrmReportPreview", "PageCount", "共 %d 页");
    L_Pages->setText(core::FormatLangText(count, {pages}));
    // The zoom stays; page width and whole page follow the paper of the report shown.
    if (C_Zoom->currentIndex() >= int(std::size(kZooms)))
        zoomTo(C_Zoom->currentIndex());
    // Back to the top after any replacement.
    m_scroll->verticalScrollBar()->setValue(0);
}

void TFrmReportPreview::zoomTo(int entry)
{
    // Example: entry 3 sets 1.5, entry 5 fits the width, and entry 6 fits width and height; any
    // other index, such as -1, leaves the zoom as it is.
    if (entry >= 0 && entry < int(std::size(kZooms)))
        m_view->setZoom(kZooms[entry]);
    else if (entry == 5 || entry == 6)
        fitZoom(entry == 6);
}

void TFrmReportPreview::fitZoom(bool wholePage)
{
    // The paper size is in millimetres; 96/25.4 turns it into pixels at zoom 1.0, matching
    // ReportPagesView::pxPerMm. Example: 210 mm gives about 794 px.
    const QSizeF paper = m_report->page.paperSize() * (96.0 / 25.4);
    // Leaves 30 px of the viewport unused in each direction, more than the view's 2 × 12 px
    // margin.
    const QSize room = m_scroll->viewport()->size() - QSize(30, 30);
    // Example: a 1024 px room over 794 px of paper gives about 1.29. A viewport under 30 px gives
    // a negative factor, which setZoom raises to 0.1.
    double zoom = room.width() / paper.width();
    // Whole page takes the smaller of the width and height factors, so one page fits both ways.
    if (wholePage)
        zoom = std::min(zoom, room.height() / paper.height());
    m_view->setZoom(zoom);
}

bool TFrmReportPreview::findNext(const QString &text)
{
    // An empty text neither searches nor tells the operator anything.
    if (text.isEmpty())
        return false;
    // A changed text restarts from the first box of the first page; the same text continues after
    // the last hit.
    if (text != m_lastFind) {
        m_lastFind = text;
        m_findPage = 0;
        m_findItem = -1;
    }
    const int pages = int(m_report->pages.size());
    // From the item after the last hit to the end, then once more from the start.
    for (int pass = 0; pass < 2; ++pass) {
        for (int p = m_findPage; p < pages; ++p) {
            const auto &texts = m_report->pages[std::size_t(p)].texts;
            // Only the page of the last hit resumes after it, and later pages start at item 0.
            // Example: last hit on page 2, item 4, so page 2 resumes at item 5.
            for (int i = (p == m_findPage ? m_findItem + 1 : 0); i < int(texts.size()); ++i)
                if (texts[std::size_t(i)].text.contains(text, Qt::CaseInsensitive)) {
                    m_findPage = p;
                    m_findItem = i;
                    // The hit's rect is in millimetres on its page; the view draws the mark, and
                    // the scroll area then moves to it.
                    m_view->setMark(p, texts[std::size_t(i)].rect);
                    scrollToMark(p, texts[std::size_t(i)].rect);
                    return true;
                }
        }
        // After the first pass, the search restarts at page 0 before item 0, so the second pass
        // also covers boxes before the old hit. Both passes failing means no box holds the text.
        m_findPage = 0;
        m_findItem = -1;
    }
    // Clears any old mark before telling the operator.
    m_view->setMark(-1, {});
    core::ShowInfoBox(core::MsgCaption1,
                      core::FormatLangText(core::GetLangText("Resource", "ReportTextNotFound", "找不到“%s”"), {text}), 1);
    return false;
}

void TFrmReportPreview::scrollToMark(int page, const QRectF &rect)
{
    // Converts the hit's centre from page millimetres into view pixels; the 100 px margins keep
    // some surroundings visible.
    const QPointF at = m_view->toWidget(page, rect.center());
    m_scroll->ensureVisible(int(at.x()), int(at.y()), 100, 100);
}

void TFrmReportPreview::print()
{
    // HighResolution makes the printer report its device resolution, which printReport uses to
    // scale the pages.
    QPrinter printer(QPrinter::HighResolution);
    // Offers all pages as the range; printReport narrows it only when the operator picks a page
    // range.
    printer.setFromTo(1, int(m_report->pages.size()));
    // Without a custom setup the print dialog is used; a false result cancels without any message.
    const PrinterSetup setup = m_printerSetup ? m_printerSetup : PrinterSetup(showPrintDialog);
    if (!setup(printer, this))
        return;
    QString error;
    // On failure, error names the printer or output file the painter could not open.
    if (!printReport(*m_report, printer, &error))
        core::ShowInfoBox(core::MsgCaption1,
                          core::FormatLangText(core::GetLangText("Resource", "ReportPrintError", "打印失败：%s"), {error}), 2);
}

void TFrmReportPreview::savePdf()
{
    // An empty path means the operator cancelled, and nothing is written then.
    const QString path = core::askExportPath(this, m_chooser,
                                       core::GetLangText("Resource", "ReportPdfFilter", "PDF文件 (*.pdf)|*.pdf"),
                                       QStringLiteral(".pdf"));
    QString error;
    if (!path.isEmpty() && !platform::report::writePdf(*m_report, path, &error))
        tellSaveFailed(error);
}

void TFrmReportPreview::saveXlsx()
{
    const QString path = core::askExportPath(this, m_chooser,
                                       core::GetLangText("Resource", "Savedialog1.Filter3", "Excel文件 (*.xlsx)|*.xlsx"),
                                       QStringLiteral(".xlsx"));
    QString error;
    if (!path.isEmpty() && !platform::report::writePreparedXlsx(*m_report, path, &error))
        tellSaveFailed(error);
}

void TFrmReportPreview::saveReport()
{
    const QString path = core::askExportPath(this, m_chooser,
                                       core::GetLangText("Resource", "ReportFileFilter", "报表文件 (*.prf)|*.prf"),
                                       QLatin1String(platform::report::kPreparedReportExtension));
    // Unlike the PDF and .xlsx writers, this one reports a TemplateError, of which only the detail
    // is shown.
    platform::report::TemplateError error;
    if (!path.isEmpty() && !platform::report::savePreparedReport(*m_report, path, error))
        tellSaveFailed(error.detail);
}

bool TFrmReportPreview::openReport()
{
    // Uses the same report file filter as saving.
    const QString path = core::askOpenPath(this, m_chooser, core::GetLangText("Resource", "ReportFileFilter", "报表文件 (*.prf)|*.prf"));
    if (path.isEmpty())
        return false;
    platform::report::TemplateError error;
    std::optional<platform::report::PreparedReport> opened = platform::report::loadPreparedReport(path, error);
    // On failure the current pages and find state stay as they were.
    if (!opened) {
        core::ShowInfoBox(core::MsgCaption1, savedReportErrorText(error), 2);
        return false;
    }
    showReport(std::move(*opened));
    return true;
}

} // namespace attendance
