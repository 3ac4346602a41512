#pragma once

#include "personnel/forms/wizard/FrmGuideMode.h"

class QLineEdit;
class QPlainTextEdit;

namespace personnel {

// Step 1: the company. Company, e-mail, contact and country must be filled in.
class TFrmGSset : public TFrmGuideMode {
    Q_OBJECT
public:
    explicit TFrmGSset(QWidget *parent);

    void PrepareStep() override;
    void ApplyStep() override;

private:
    QLineEdit *edt1, *edt3, *edt9, *edt6, *edt4, *edt7;
    QPlainTextEdit *mmo1;
};

} // namespace personnel
