/*
 * Runs one finger's enrolment on the desktop scanner as a state machine: the caller calls start()
 * once, then tick() until it returns something other than Running. Each tick checks for a cancel,
 * the retry pause and the press deadline, and updates the countdown. It then acts on the phase: it
 * waits for a finger, confirms it 50 ms later and takes a template, or waits for the lift. The
 * second accepted template goes through refusal(). A refusal leads to Pause and a fresh round, and
 * a success writes both templates into the enrolment buffers.
 */
#include "personnel/enrol/ScannerEnroll.h"

#include "core/language/SectionTexts.h"
#include "platform/Clock.h"

namespace personnel {

namespace {

// True for an empty array too, since zero NULs equal size zero; a zero-filled buffer entry counts
// as nothing enrolled.
bool allZero(const QByteArray &bytes)
{
    return bytes.count('\0') == bytes.size();
}

} // namespace

// One function-local static for the whole process, built on the first call, so every caller gets
// the same buffers.
terminals::EnrolmentBuffers &SharedEnrolmentBuffers()
{
    static terminals::EnrolmentBuffers buffers;
    return buffers;
}

ScannerEnroll::ScannerEnroll(IFingerScanner &scanner, terminals::EnrolmentBuffers &buffers, const TemplateTable *table,
                             QString userid, int finger, EnrolView view)
    : m_scanner(scanner), m_buffers(buffers), m_table(table), m_userid(std::move(userid)), m_finger(finger),
      m_view(std::move(view))
{
}

// Clears a cancel left over from an earlier run; the outcome stays Running until finish() is
// called.
void ScannerEnroll::start()
{
    m_outcome = Outcome::Running;
    m_cancel = false;
    startRound();
}

// Forgets both presses and clears both pictures, so a refused round starts clean; the 10 s
// deadline restarts here.
void ScannerEnroll::startRound()
{
    m_a.clear();
    m_b.clear();
    if (m_view.image) {
        m_view.image(0, {});
        m_view.image(1, {});
    }
    if (m_view.prompt)
        m_view.prompt(core::messageText("Msg94", "请按手指..."), false);
    m_pressStart = platform::Clock::now();
    enter(Phase::FirstPress);
}

void ScannerEnroll::enter(Phase phase)
{
    m_phase = phase;
    m_phaseStart = platform::Clock::now();
}

qint64 ScannerEnroll::elapsedMs() const
{
    return m_phaseStart.msecsTo(platform::Clock::now());
}

void ScannerEnroll::cancel()
{
    m_cancel = true;
}

void ScannerEnroll::finish(Outcome outcome)
{
    m_outcome = outcome;
}

// Whole seconds left, rounded down: 3.5 s after the press start shows 10 - 3 = 7s; tick() checks
// the timeout first, so the lowest shown is 0s.
void ScannerEnroll::showCountdown(const QString &base)
{
    const qint64 ms = m_pressStart.msecsTo(platform::Clock::now());
    if (m_view.prompt)
        m_view.prompt(base + QString::number(10 - ms / 1000) + QStringLiteral("s"), false);
}

// Once finished, every later tick returns the same outcome without touching the scanner. Cancel is
// checked before the pause, so it also ends a round during its 2 s refusal message.
ScannerEnroll::Outcome ScannerEnroll::tick()
{
    if (m_outcome != Outcome::Running)
        return m_outcome;
    if (m_cancel) {
        finish(Outcome::Cancelled);
        return m_outcome;
    }
    if (m_phase == Phase::Pause) {
        if (elapsedMs() >= kRetryPauseMs)
            startRound();
        return m_outcome;
    }
    const bool first = m_phase == Phase::FirstPress || m_phase == Phase::FirstConfirm;
    // The deadline counts from m_pressStart, which is reset only at a round's start and after the
    // first accepted press, so the second press's 10 s include the time spent lifting.
    if (m_pressStart.msecsTo(platform::Clock::now()) > kPressMs) {
        if (m_view.prompt)
            m_view.prompt(core::messageText("Msg149", "登记超时！"), true);
        finish(Outcome::TimedOut);
        return m_outcome;
    }
    showCountdown(first ? core::messageText("Msg94", "请按手指...") : core::messageText("Msg150", "请再按手指..."));
    switch (m_phase) {
    case Phase::FirstPress:
    case Phase::SecondPress:
        if (m_scanner.takeImage())
            enter(first ? Phase::FirstConfirm : Phase::SecondConfirm); // look again after 50 ms
        break;
    // Waits until the scanner sees no finger, so the first press still lying on it cannot count as
    // the second.
    case Phase::Lift:
        if (!m_scanner.takeImage())
            enter(Phase::SecondPress);
        break;
    case Phase::FirstConfirm:
    case Phase::SecondConfirm: {
        // The finger must still be there 50 ms after it was first seen; if it is gone, or
        // process() at quality 94 gives nothing, the phase goes back to waiting for that same
        // press.
        if (elapsedMs() < kConfirmMs)
            break;
        const QByteArray bytes = m_scanner.takeImage() ? m_scanner.process(kScanQuality) : QByteArray();
        if (bytes.isEmpty())
            enter(first ? Phase::FirstPress : Phase::SecondPress);
        else
            pressAccepted(bytes);
        break;
    }
    case Phase::Pause: break;
    }
    return m_outcome;
}

// The first accepted press is kept in m_a with its picture, restarts the 10 s for the second press
// and waits for the lift; the second press goes through refusal() before anything is stored.
void ScannerEnroll::pressAccepted(const QByteArray &bytes)
{
    if (m_phase == Phase::FirstConfirm) {
        m_a = bytes;
        if (m_view.image)
            m_view.image(0, m_scanner.lastImage());
        if (m_view.prompt)
            m_view.prompt(core::messageText("Msg150", "请再按手指..."), false);
        m_pressStart = platform::Clock::now();
        enter(Phase::Lift);
        return;
    }
    m_b = bytes;
    if (m_view.image)
        m_view.image(1, m_scanner.lastImage());
    QString refused;
    if (refusal(refused)) {
        if (m_view.prompt)
            m_view.prompt(refused, true);
        // The red message stays for 2 s in Pause, then tick() starts a new round from the first
        // press.
        enter(Phase::Pause);
        return;
    }
    // finger 0 fills finger1 and 1 fills finger2; both entries are cut or zero-padded to exactly
    // kTemplateBytes, so a shorter template ends in zeros.
    QByteArray(&target)[2] = m_finger == 0 ? m_buffers.finger1 : m_buffers.finger2;
    target[0] = m_a.left(IFingerScanner::kTemplateBytes);
    target[1] = m_b.left(IFingerScanner::kTemplateBytes);
    for (QByteArray &t : target)
        t.append(QByteArray(IFingerScanner::kTemplateBytes - t.size(), '\0'));
    if (m_view.prompt)
        m_view.prompt(core::messageText("Msg95", "登记成功！"), false);
    finish(Outcome::Enrolled);
}

// Three checks, in order, and the first that fails sets the text: the two presses must match each
// other; the second press must not match a table slot of another Userid; the first press must not
// match the other finger's buffer.
bool ScannerEnroll::refusal(QString &text) const
{
    if (!m_scanner.match(m_a, m_b)) {
        text = core::messageText("Msg151", "两次手指比对失败，需要重新登记！");
        return true;
    }
    const QString duplicate = core::messageText("Msg152", "指纹重复，需要重新登记！");
    if (m_table) {
        const int slot = m_scanner.matchN(m_b, m_table->templates());
        if (slot >= 0 && slot < m_table->count() && m_table->userid(slot) != m_userid) {
            text = duplicate; // another person's finger; the person's own slot is fine
            return true;
        }
    }
    // The other finger as enrolled in this run: for finger 1 the first press of finger 2, for
    // finger 2 the second press of finger 1.
    const QByteArray &other = m_finger == 0 ? m_buffers.finger2[0] : m_buffers.finger1[1];
    // An empty or all-zero entry means the other finger is not enrolled in this run, so that
    // comparison is skipped.
    if (!other.isEmpty() && !allZero(other) && m_scanner.match(m_a, other)) {
        text = duplicate;
        return true;
    }
    return false;
}

} // namespace personnel
