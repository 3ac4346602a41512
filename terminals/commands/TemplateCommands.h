#pragma once

#include "terminals/commands/CommandContext.h"

namespace terminals {

// The terminal's "no such template" return code.
constexpr int kNoTemplate = 7;

// Reads template `number` of a user (0x44; FACE models always ask for 10, numbers above 11 are
// reduced by 11). Returns 0 on failure, 1 with the model's template size in `bytes`, or the
// terminal's other return code (kNoTemplate: the user has no such template).
int ReadTemplate(const CommandContext &ctx, quint64 userId, int number, QByteArray &bytes);

enum class TemplateWrite { Sent, Failed, TooShort };

// Writes a template (0x45). A template shorter than the model's size is not sent (TooShort), so the
// caller can tell the operator; longer ones are cut to the size.
TemplateWrite WriteTemplate(const CommandContext &ctx, quint64 userId, int number, const QByteArray &bytes);

// The enrolment buffers the personnel editor fills from a fetched template: two 256-byte buffers per
// finger (one per press), of which a 338-byte template fills the first 169 bytes of each, and the
// face buffer.
// NOLINTNEXTLINE(bugprone-reserved-identifier): clang-tidy 14 sees the implicit copy's loop over the arrays
struct EnrolmentBuffers {
    static constexpr int kPressBytes = 256;
    QByteArray finger1[2];
    QByteArray finger2[2];
    QByteArray face;

    // Puts a fetched template into the slot (1 first finger, 2 second finger, 11 face); false for
    // another slot or a template of the wrong size.
    bool put(int slot, const QByteArray &templateBytes);
};

} // namespace terminals
