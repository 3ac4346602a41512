#pragma once

#include "core/dialogs/OperatorUi.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace testsupport {

// The operator as a test scripts it: confirmations are answered from a queue set in advance,
// information boxes and progress output are recorded, and a hook runs at every event pump (to
// press Stop, for instance). No box is ever shown. Installed for its lifetime.
//
//   ScriptedOperatorUi ui;
//   ui.setNextAnswer(true);            // OK
//   ui.setNextAnswer(true, false);     // OK with the check box cleared
//   ui.stopAtPump(2);                  // Stop pressed during the second pump
//   ui.pressStop();                    // Stop pressed now (a job on a worker hears of it)
//
// A confirmation without a queued answer fails the test and is answered with Cancel; answers
// left in the queue at the end fail it too.
class ScriptedOperatorUi : public core::OperatorUi {
public:
    struct Info {
        QString caption;
        QString message;
        int icon = 0;
    };

    ScriptedOperatorUi();
    ~ScriptedOperatorUi() override;

    // ok: OK or Cancel; checked: the check box at close (nullopt keeps its starting state).
    void setNextAnswer(bool ok, std::optional<bool> checked = std::nullopt);
    void stopAtPump(int pumpNumber) { m_stopAtPump = pumpNumber; }
    // The operator presses Stop in the progress window: OpRunning cleared, the stop handler run.
    void pressStop();
    void onPump(std::function<void(int pumpNumber)> hook) { m_pumpHook = std::move(hook); }
    // Confirmations without a queued answer are answered Cancel and recorded, not failed (a sweep
    // over commands whose questions are not known in advance).
    void cancelUnscripted(bool cancel = true) { m_cancelUnscripted = cancel; }

    const std::vector<Info> &infos() const { return m_infos; }
    const std::vector<core::SureRequest> &questions() const { return m_questions; }
    QStringList infoMessages() const;

    // The progress window as the operation left it.
    bool progressShown = false;
    bool progressEnded = false;
    int progressSteps = 0;
    int progressPositionValue = 0;
    QString progressCaptionText;
    QString progressStepText;
    QStringList progressLines;
    int pumps = 0;

    void infoBox(const QString &caption, const QString &message, int icon) override;
    core::SureAnswer sureBox(const core::SureRequest &request) override;
    void progressBegin(int steps) override;
    void progressCaption(const QString &caption) override;
    void progressStep(const QString &text) override;
    void progressLine(const QString &line) override;
    void progressPosition(int position) override;
    void progressRange(int steps) override;
    void progressEnd() override;
    void setProgressStopHandler(std::function<void()> handler) override { m_stopHandler = std::move(handler); }
    void pumpEvents() override;

private:
    struct Answer {
        bool ok;
        std::optional<bool> checked;
    };
    core::OperatorUi *m_previous;
    std::deque<Answer> m_answers;
    std::vector<Info> m_infos;
    std::vector<core::SureRequest> m_questions;
    int m_stopAtPump = 0;
    bool m_cancelUnscripted = false;
    std::function<void(int)> m_pumpHook;
    std::function<void()> m_stopHandler;
};

} // namespace testsupport
