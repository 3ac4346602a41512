#pragma once

#include "core/forms/FileChooser.h"
#include "platform/report/PreparedReport.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace attendance {

class ReportPagesView;

// The preview of a prepared report: zoom, open a saved report, find, print, save as PDF, as .xlsx
// or as a report file of this program, close.
class TFrmReportPreview : public QDialog {
    Q_OBJECT
public:
    // Sets up the printer (the print dialog); false: do not print.
    using PrinterSetup = std::function<bool(QPrinter &printer, QWidget *parent)>;

    explicit TFrmReportPreview(platform::report::PreparedReport report, QWidget *parent = nullptr);

    // Asks for the files to save and to open.
    void setFileChooser(core::PathChooser chooser) { m_chooser = std::move(chooser); }
    void setPrinterSetup(PrinterSetup setup) { m_printerSetup = std::move(setup); }
    ReportPagesView *pagesView() const { return m_view; }

    // Zoom entries: 0-4 are 50 % to 200 %, 5 the page width, 6 the whole page.
    void zoomTo(int entry);
    // The next box holding the text after the last hit, marked and scrolled to; false (after
    // telling the operator) when there is none.
    bool findNext(const QString &text);
    void print();
    void savePdf();
    void saveXlsx();
    void saveReport();
    // Shows a saved report in place of the pages; false (after telling the operator why, the
    // pages kept) when it cannot be read or the operator cancels.
    bool openReport();

private:
    void fitZoom(bool wholePage);
    void scrollToMark(int page, const QRectF &rect);
    void showReport(platform::report::PreparedReport report);

    std::shared_ptr<platform::report::PreparedReport> m_report;
    ReportPagesView *m_view;
    QScrollArea *m_scroll;
    QComboBox *C_Zoom;
    QLineEdit *E_Find;
    QPushButton *S_Open, *S_Find, *S_Print, *S_SavePdf, *S_SaveXlsx, *S_SaveReport, *S_Close;
    QLabel *L_Pages;
    core::PathChooser m_chooser;
    PrinterSetup m_printerSetup;
    QString m_lastFind;
    int m_findPage = 0;
    int m_findItem = -1;
};

} // namespace attendance
