#pragma once

#include "terminals/commands/TemplateCommands.h"
#include "terminals/link/TerminalSession.h"

#include <QString>
#include <functional>

namespace personnel {

// The end of an enrolment on a terminal: whether a template arrived, and the text shown (red unless
// it arrived).
struct TerminalEnrolResult {
    bool enrolled = false;
    QString text;
};

// The texts an enrolment on a terminal shows, taken on the user-interface thread before the work
// goes to the terminal worker.
struct TerminalEnrolTexts {
    QString pressFinger, pressAgain, enrolled, timeout, noFeature, userExists, fingerExists, enrolFace, faceExists;
    static TerminalEnrolTexts current(); // from the language file
};

// Shows a line of the enrolment (L_info and the log memo); error lines are shown red.
using EnrolLine = std::function<void(const QString &text, bool error)>;

// Enrols finger 1 or 2 of a person on a terminal with the enrolment feature: the person is deleted
// on the terminal, enrolled with two presses, the template fetched into the buffers, and deleted
// again (the terminal keeps no copy). Refused before connecting on a model without a second finger.
// The link is closed on every path.
TerminalEnrolResult TerminalEnroll(terminals::TMachineInfo machine, terminals::SessionOptions options, int finger,
                                   quint64 userId, terminals::EnrolmentBuffers &buffers, const TerminalEnrolTexts &texts,
                                   const EnrolLine &line);

// Enrols a face on a FACE terminal into the face buffer.
TerminalEnrolResult TerminalEnrollFace(terminals::TMachineInfo machine, terminals::SessionOptions options,
                                       quint64 userId, terminals::EnrolmentBuffers &buffers,
                                       const TerminalEnrolTexts &texts, const EnrolLine &line);

} // namespace personnel
