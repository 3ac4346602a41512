#pragma once

#include "personnel/wizard/StepResult.h"

#include <QWidget>

namespace personnel {

// A page of the setup wizard (700 x 400). The frame creates it once, shows it with a fresh
// PrepareStep every time the operator comes to it, and runs ApplyStep when Next is pressed on it
// (never on Back). Both report through the frame's TStepResult.
class TFrmGuideMode : public QWidget {
    Q_OBJECT
public:
    explicit TFrmGuideMode(QWidget *parent, const char *name);

    // The page keeps the result and clears it (both flags off, no message).
    void BindStepResult(TStepResult &result);

    // Checks and stores the page's input; sets CanNext to go on, else Message says why (empty: the
    // page has shown its own box).
    virtual void ApplyStep() {}
    // Loads the page and presets the result; runs after the page is shown.
    virtual void PrepareStep() {}
    // The operator leaves the page (Next, Back, closing the wizard): false keeps him on it. A page
    // whose fields hold what is not stored says so here.
    virtual bool LeaveStep() { return true; }

protected:
    TStepResult &stepResult() { return *m_result; }
    void showEvent(QShowEvent *event) override;

private:
    TStepResult *m_result = nullptr;
};

} // namespace personnel
