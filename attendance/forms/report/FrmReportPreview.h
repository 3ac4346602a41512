#pragma once

#include "attendance/forms/report/ExportFileDialog.h"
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

// The preview of a prepared report: zoom, find, print, save as PDF or as .xlsx, close.
class TFrmReportPreview : public QDialog {
    Q_OBJECT
public:
    // Sets up the printer (the print dialog); false: do not print.
    using PrinterSetup = std::function<bool(QPrinter &printer, QWidget *parent)>;

    explicit TFrmReportPreview(platform::report::PreparedReport report, QWidget *parent = nullptr);

    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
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

private:
    void fitZoom(bool wholePage);
    void scrollToMark(int page, const QRectF &rect);

    std::shared_ptr<platform::report::PreparedReport> m_report;
    ReportPagesView *m_view;
    QScrollArea *m_scroll;
    QComboBox *C_Zoom;
    QLineEdit *E_Find;
    QPushButton *S_Find, *S_Print, *S_SavePdf, *S_SaveXlsx, *S_Close;
    QLabel *L_Pages;
    FileChooser m_chooser;
    PrinterSetup m_printerSetup;
    QString m_lastFind;
    int m_findPage = 0;
    int m_findItem = -1;
};

} // namespace attendance
