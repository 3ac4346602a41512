/*
 * Stands in for the operator during tests. The constructor installs it as core::operatorUi and the
 * destructor reinstalls the previous one. sureBox records every request and takes queued answers
 * first in, first out. Info boxes and progress calls only update recorded state for the test to
 * inspect. pumpEvents counts pumps, runs the test's hook, and can press Stop at a chosen pump.
 */
#include "support/ScriptedOperatorUi.h"

#include <gtest/gtest.h>

namespace testsupport {

ScriptedOperatorUi::ScriptedOperatorUi() : m_previous(core::operatorUi())
{
    core::setOperatorUi(this);
}

ScriptedOperatorUi::~ScriptedOperatorUi()
{
    core::setOperatorUi(m_previous);
    if (!m_answers.empty())
        ADD_FAILURE() << m_answers.size() << " queued confirmation answer(s) were never asked for";
}

void ScriptedOperatorUi::setNextAnswer(bool ok, std::optional<bool> checked)
{
    m_answers.push_back({ok, checked});
}

QStringList ScriptedOperatorUi::infoMessages() const
{
    QStringList messages;
    for (const Info &info : m_infos)
        messages << info.message;
    return messages;
}

void ScriptedOperatorUi::infoBox(const QString &caption, const QString &message, int icon)
{
    m_infos.push_back({caption, message, icon});
}

core::SureAnswer ScriptedOperatorUi::sureBox(const core::SureRequest &request)
{
    m_questions.push_back(request);
    // With nothing queued, the request is still recorded and answered Cancel with the check box as
    // it started. Only the cancelUnscripted mode skips the failure.
    if (m_answers.empty()) {
        if (m_cancelUnscripted)
            return {false, request.checkedAtStart};
        ADD_FAILURE() << "unexpected confirmation: " << request.message.toStdString();
        return {false, request.checkedAtStart};
    }
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    // An answer queued without a check box state keeps the request's starting state. For example,
    // setNextAnswer(true) on a box checked at start returns OK and checked.
    return {answer.ok, answer.checked.value_or(request.checkedAtStart)};
}

// A new progress run resets position, lines and the ended flag. It keeps caption and step text
// from any earlier run.
void ScriptedOperatorUi::progressBegin(int steps)
{
    progressShown = true;
    progressEnded = false;
    progressSteps = steps;
    progressPositionValue = 0;
    progressLines.clear();
}

void ScriptedOperatorUi::progressCaption(const QString &caption)
{
    progressCaptionText = caption;
}

void ScriptedOperatorUi::progressStep(const QString &text)
{
    progressStepText = text;
}

void ScriptedOperatorUi::progressLine(const QString &line)
{
    progressLines << line;
}

void ScriptedOperatorUi::progressPosition(int position)
{
    progressPositionValue = position;
}

void ScriptedOperatorUi::progressRange(int steps)
{
    progressSteps = steps;
}

void ScriptedOperatorUi::progressEnd()
{
    progressEnded = true;
}

void ScriptedOperatorUi::pumpEvents()
{
    ++pumps;
    if (m_pumpHook)
        m_pumpHook(pumps);
    // The hook runs before the stop check, so with stopAtPump(2) the hook sees pump 2 before Stop
    // is pressed.
    if (m_stopAtPump > 0 && pumps == m_stopAtPump)
        pressStop();
}

void ScriptedOperatorUi::pressStop()
{
    core::OpRunning = false;
    if (m_stopHandler)
        m_stopHandler();
}

} // namespace testsupport
