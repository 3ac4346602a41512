#pragma once

#include "personnel/forms/wizard/FrmGuideMode.h"

class QLabel;
class QPushButton;

namespace personnel {

// Step 4: the employees. The operator saves the blank template of the wizard's language, fills it
// in and imports it: every row is a new person; rows that cannot be stored are named with their
// sheet row. Next is refused while an import has not finished.
class TFrmYGset : public TFrmGuideMode {
    Q_OBJECT
public:
    TFrmYGset(QWidget *parent, QString language);

    void PrepareStep() override;

    void img2Click(); // save the template
    void btn1Click(); // import a filled sheet

private:
    QString m_language;
    QString m_savedTemplate;
    QPushButton *img2, *img1;
    QLabel *lbl12;
};

} // namespace personnel
