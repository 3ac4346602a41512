#pragma once

#include <QString>

namespace core {

// One long operation's use of the shared progress window:
//   ProgressRun run(items.size());
//   for (item : items) { run.step(...); ...; run.line(...); run.advance(); if (run.stopRequested()) break; }
//   run.finish();
// It sets OpRunning for the operation's lifetime; Stop in the window clears it, and the loop
// sees that at its next stopRequested(), so the item in progress always completes.
class ProgressRun {
public:
    explicit ProgressRun(int steps);
    ~ProgressRun(); // finishes when not yet finished
    ProgressRun(const ProgressRun &) = delete;
    ProgressRun &operator=(const ProgressRun &) = delete;

    void caption(const QString &text); // the window's title for this operation
    void step(const QString &text);
    void line(const QString &line);
    void advance();
    void setPosition(int position);
    int position() const { return m_position; }

    // Lets pending events run (the window repaints, a click on Stop is seen) and tells
    // whether the operator stopped the operation.
    bool stopRequested();

    // Stop disabled, Close enabled, OpRunning cleared.
    void finish();

private:
    int m_position = 0;
    bool m_finished = false;
};

// A progress line: "[hh:mm:ss]" (now), the terminal's caption and the text. A text that starts
// with a Latin letter, a digit or "/" (a path) is set apart from the caption by a blank ("1[Gate]
// Reading ...", "Importing the employees /srv/people.xlsx"); Chinese texts and texts that start
// with other punctuation follow the caption directly.
QString ProgressMemoLine(const QString &caption, const QString &text);

} // namespace core
