#pragma once

#include "core/dialogs/OperatorUi.h"

#include <QPointer>

class QWidget;

namespace core {

class TFrmProcess;

// The program's operator interface: the real message boxes and the shared progress window
// FrmProcess, which it creates. Calls from any thread but the user-interface thread are refused
// (answered with Cancel): worker code asks before its job is posted.
class FormsOperatorUi : public OperatorUi {
public:
    explicit FormsOperatorUi(QWidget *owner = nullptr);
    ~FormsOperatorUi() override;

    void infoBox(const QString &caption, const QString &message, int icon) override;
    SureAnswer sureBox(const SureRequest &request) override;
    void progressBegin(int steps) override;
    void progressCaption(const QString &caption) override;
    void progressStep(const QString &text) override;
    void progressLine(const QString &line) override;
    void progressPosition(int position) override;
    void progressRange(int steps) override;
    void progressEnd() override;
    void setProgressStopHandler(std::function<void()> handler) override;
    void pumpEvents() override;

private:
    QWidget *boxOwner() const;

    QPointer<QWidget> m_owner;
    TFrmProcess *m_process = nullptr;
    std::function<void()> m_stopHandler;
};

} // namespace core
