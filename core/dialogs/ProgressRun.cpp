/*
 * Wraps one operation's use of the operator's progress window, forwarding each call to the
 * OperatorUi when one exists and otherwise only tracking the position and OpRunning. Construction
 * sets OpRunning and begins the bar. stopRequested lets pending events run, which may clear
 * OpRunning, before it reads the flag. finish ends the bar and clears the flag, and the destructor
 * calls finish.
 */
#include "core/dialogs/ProgressRun.h"

#include "core/dialogs/OperatorUi.h"
#include "platform/Clock.h"

namespace core {

ProgressRun::ProgressRun(int steps)
{
    OpRunning = true;
    if (OperatorUi *ui = operatorUi())
        ui->progressBegin(steps);
}

ProgressRun::~ProgressRun()
{
    finish();
}

void ProgressRun::caption(const QString &text)
{
    if (OperatorUi *ui = operatorUi())
        ui->progressCaption(text);
}

void ProgressRun::step(const QString &text)
{
    if (OperatorUi *ui = operatorUi())
        ui->progressStep(text);
}

void ProgressRun::line(const QString &line)
{
    if (OperatorUi *ui = operatorUi())
        ui->progressLine(line);
}

void ProgressRun::advance()
{
    // The position counts from 0, so after three advance() calls on a fresh run the window shows
    // position 3.
    setPosition(m_position + 1);
}

void ProgressRun::setPosition(int position)
{
    m_position = position;
    if (OperatorUi *ui = operatorUi())
        ui->progressPosition(position);
}

bool ProgressRun::stopRequested()
{
    if (OperatorUi *ui = operatorUi())
        ui->pumpEvents();
    return !OpRunning;
}

void ProgressRun::finish()
{
    // The guard stops a destructor that runs after an explicit finish from ending the window again
    // or clearing an OpRunning that a later run has set.
    if (m_finished)
        return;
    m_finished = true;
    if (OperatorUi *ui = operatorUi())
        ui->progressEnd();
    OpRunning = false;
}

QString ProgressMemoLine(const QString &caption, const QString &text)
{
    // A path ("/srv/import/people.xlsx") is a word of its own too.
    const bool apart = !caption.isEmpty() && !caption.back().isSpace() && !text.isEmpty()
        && ((text.front().unicode() < 0x2E80 && text.front().isLetterOrNumber()) || text.front() == QLatin1Char('/'));
    // For example, the caption "Importing the employees" and the text "/srv/people.xlsx" give
    // "[hh:mm:ss]Importing the employees /srv/people.xlsx". A caption that ends in a blank, or an
    // empty text, gets no extra blank.
    return QLatin1Char('[') + platform::Clock::now().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(']') + caption
        + (apart ? QStringLiteral(" ") : QString()) + text;
}

} // namespace core
