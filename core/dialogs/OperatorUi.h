#pragma once

#include <QString>
#include <atomic>
#include <functional>

namespace core {

// What the confirmation box is asked to show.
struct SureRequest {
    QString caption;
    QString message;
    bool showCheckBox = false;
    QString checkCaption;       // empty: the box's own caption ("also delete from the terminals")
    bool checkedAtStart = true; // the own caption starts checked, a caller's caption unchecked
};

// How the operator left the confirmation box.
struct SureAnswer {
    bool ok = false;              // OK pressed (Enter counts as OK)
    bool checkedAtClose = false;  // the check box's state when the box closed, however it closed
};

// The operator's side of the program as logic sees it: the two message boxes, the shared
// progress window and the event pump that keeps the window alive during long work. The forms
// implement it for the program; tests install a scripted fake. Only the user-interface thread
// calls it.
class OperatorUi {
public:
    virtual ~OperatorUi() = default;

    virtual void infoBox(const QString &caption, const QString &message, int icon) = 0;
    virtual SureAnswer sureBox(const SureRequest &request) = 0;

    // The progress window: cleared and shown, with a gauge of `steps` steps.
    virtual void progressBegin(int steps) = 0;
    virtual void progressCaption(const QString &caption) = 0; // the window's title
    virtual void progressStep(const QString &text) = 0;   // the current step line
    virtual void progressLine(const QString &line) = 0;   // appended to the log lines
    virtual void progressPosition(int position) = 0;      // the gauge
    // The gauge's number of steps, when the operation learns it after it began (a download's
    // record count).
    virtual void progressRange(int steps) = 0;
    // Stop disabled, Close enabled; the operator closes the window.
    virtual void progressEnd() = 0;
    // Runs when the operator presses Stop (after OpRunning is cleared), so that work on another
    // thread hears of it at once; an empty function removes it.
    // By value: the overrides keep the handler (moved into a member).
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    virtual void setProgressStopHandler(std::function<void()> handler) { (void)handler; }
    // Lets pending events run (repaint, a click on Stop).
    virtual void pumpEvents() = 0;
};

// The interface in use; nullptr (the default) answers every question with Cancel.
void setOperatorUi(OperatorUi *ui);
OperatorUi *operatorUi();

// 1 = OK, 2 = anything else.
extern int SureResult;
// 1 when the check box was shown and checked as OK was pressed, else 2.
extern int SureChecked;
// The check box's state when a confirmation box last closed: 1 checked, 2 not.
extern int SureBoxState;
// A long operation is running: set by its starter, cleared by Stop and by the end of the work.
extern std::atomic<bool> OpRunning;

// The modal information box; icon picks "Images/Alert_<icon>.png".
void ShowInfoBox(const QString &caption, const QString &message, int icon);
// The modal confirmation box: 1 for OK, 2 otherwise; sets SureResult, SureChecked, SureBoxState.
int AskSure(const QString &caption, const QString &message, bool showCheckBox = false,
            const QString &checkCaption = QString());

} // namespace core
