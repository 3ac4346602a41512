#pragma once

#include "personnel/enrol/FingerScanner.h"
#include "personnel/enrol/TemplateTable.h"
#include "terminals/commands/TemplateCommands.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace personnel {

// The enrolment buffers of this run, shared by the scanner and terminal enrolment (and the
// template download). They keep the last templates enrolled; the other-finger check reads them.
terminals::EnrolmentBuffers &SharedEnrolmentBuffers();

// What an enrolment shows while it runs.
struct EnrolView {
    std::function<void(const QString &text, bool error)> prompt; // L_info: blue, or red for errors
    std::function<void(int press, const QImage &image)> image;   // press 0 or 1; a null image clears
};

// Enrolment of one finger on the desktop scanner, driven by tick() (every few milliseconds) and
// timed by platform::Clock: two presses of at most 10 s each, the finger lifted in between, the two
// presses compared, then the 1:N check against the table (when given) and the other-finger check.
// A refusal shows its message for 2 s and starts a new round.
class ScannerEnroll {
public:
    enum class Outcome { Running, Enrolled, TimedOut, Cancelled };

    static constexpr int kPressMs = 10000;
    static constexpr int kConfirmMs = 50;
    static constexpr int kRetryPauseMs = 2000;
    static constexpr int kScanQuality = 94;

    // finger: 0 first finger, 1 second finger. table: null when the 1:N check is off.
    ScannerEnroll(IFingerScanner &scanner, terminals::EnrolmentBuffers &buffers, const TemplateTable *table,
                  QString userid, int finger, EnrolView view);

    void start();
    Outcome tick();
    void cancel(); // Cancel or the editor's close: ends at the next tick
    Outcome outcome() const { return m_outcome; }

private:
    enum class Phase { FirstPress, FirstConfirm, Lift, SecondPress, SecondConfirm, Pause };

    void startRound();
    void enter(Phase phase);
    qint64 elapsedMs() const;
    void showCountdown(const QString &base);
    void pressAccepted(const QByteArray &bytes);
    bool refusal(QString &message) const;
    void finish(Outcome outcome);

    IFingerScanner &m_scanner;
    terminals::EnrolmentBuffers &m_buffers;
    const TemplateTable *m_table;
    QString m_userid;
    int m_finger;
    EnrolView m_view;
    Phase m_phase = Phase::FirstPress;
    QDateTime m_pressStart; // the press's 10 s run from here
    QDateTime m_phaseStart;
    QByteArray m_a, m_b;
    bool m_cancel = false;
    Outcome m_outcome = Outcome::Running;
};

} // namespace personnel
