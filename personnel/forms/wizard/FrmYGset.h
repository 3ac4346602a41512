#pragma once

#include "personnel/forms/wizard/FrmGuideMode.h"
#include "platform/spreadsheet/SheetReader.h"

#include <memory>

class QLabel;
class QPushButton;

namespace core {
class JobProgressWindow;
class JobRunner;
} // namespace core

namespace personnel {

// Step 4: the employees. The operator saves the blank template of the wizard's language, fills it
// in and imports it: every row is a new person; rows that cannot be stored are named with their
// sheet row. Next is refused while an import has not finished. The sheet is read on a runner of
// the step's own, with progress and Stop.
class TFrmYGset : public TFrmGuideMode {
    Q_OBJECT
public:
    TFrmYGset(QWidget *parent, QString language);
    ~TFrmYGset() override;

    void PrepareStep() override;

    void img2Click(); // save the template
    void btn1Click(); // import a filled sheet

    bool isReading() const; // a sheet is being read

private:
    void importRows(const platform::spreadsheet::SheetRows &rows);

    QString m_language;
    std::unique_ptr<core::JobRunner> m_reader;
    std::unique_ptr<core::JobProgressWindow> m_readerWindow;
    QString m_savedTemplate;
    QPushButton *img2, *img1;
    QLabel *lbl12;
};

} // namespace personnel
