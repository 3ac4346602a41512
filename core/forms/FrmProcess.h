#pragma once

#include "core/forms/CaptionDialog.h"

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace core {

// The one progress window of long operations: shown without blocking, on top. Stop clears
// OpRunning and says stopPressed (the operation ends after its current item); Close, enabled at the end,
// hides the window, which then returns to its first state. Escape does not close it.
class TFrmProcess : public TCaptionDialog {
    Q_OBJECT
public:
    explicit TFrmProcess(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QPushButton *S_Stop = nullptr;
    QPushButton *S_Exit = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

    // The starter's side of the protocol.
    void beginOperation(int steps);
    void endOperation();

signals:
    void stopPressed();

public slots:
    void S_StopClick();
    void S_ExitClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void FormClose();
};

// The shared instance, created with the program's operator interface.
extern TFrmProcess *FrmProcess;

} // namespace core
