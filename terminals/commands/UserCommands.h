#pragma once

#include "terminals/commands/CommandContext.h"
#include "terminals/protocol/UserRecord.h"

#include <vector>

namespace terminals {

UserCodecContext UserCodecFor(const TMachineInfo &machine);

enum class UserReadOutcome { Read, NoUsers, CountsFailed, ReadFailed, Stopped };

// Every user on the terminal: the user count (0x3C), then batches of the layout's size (mode 1 for
// the first, 0 for the next; a broken reply is asked again with mode 16 up to three times).
// `announced` is the terminal's user count.
UserReadOutcome ReadTerminalUsers(const CommandContext &ctx, std::vector<TerminalUser> &users, int &announced);

// What became of one person in an upload.
enum class UserWriteResult { Accepted, RefusedByTerminal, BadPassword, BadCard, BadUserId, RequestFailed };

// Writes people in batches of the layout's size (0x23 / 0x73). A person whose record cannot be built
// is refused alone and never sent. Returns false when a request failed; `results` has one entry per
// person up to there, in order.
bool WriteTerminalUsers(const CommandContext &ctx, const std::vector<TerminalUser> &people,
                        std::vector<UserWriteResult> &results);

// One write request of `count` records: true unless the terminal refused the whole request (rc 1) or
// the exchange failed; `accepted` has bit h set for every accepted record h.
bool SendUserRecords(const CommandContext &ctx, const QByteArray &records, int count, quint16 &accepted);

// Deletes one user and the user's templates (0x4C). The terminal's return codes are not documented:
// any answer with the right command counts, and its code is handed back for the memo.
bool DeleteMachineUser(const CommandContext &ctx, quint64 userId, quint8 &returnCode);

} // namespace terminals
