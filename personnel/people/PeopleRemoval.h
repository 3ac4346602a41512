#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <vector>

namespace personnel {

// One UserPower row: a person's right on a terminal.
struct TerminalRight {
    QString userid;
    int clientNumber = 0;
    friend bool operator==(const TerminalRight &, const TerminalRight &) = default;
};

// The people's terminal rights as they stand, taken before the people are deleted or leave so
// that the terminal side still finds them on their terminals.
std::vector<TerminalRight> SnapshotTerminalRights(QSqlDatabase db, const QStringList &userids);

enum class Removal { Delete, Leave };

struct RemovalOutcome {
    QStringList done;   // the people handled, in order
    QStringList failed; // the people the database refused, in order
    bool stopped = false;
};

// Deletes the people with everything that hangs on them, or moves them to the leaving staff, one
// after the other in the progress window; Stop ends the loop between two people, so each person is
// handled whole or not at all. Each handled person is logged; a person whose database work fails
// is not counted as done, gets a progress line with the database's message, and the run ends by
// naming the people it could not handle instead of reporting completion; the loop goes on.
RemovalOutcome RemovePeople(QSqlDatabase db, const QStringList &userids, Removal kind);

// Sends people to the terminal side (code 4 upload, 5 delete) with the terminal rights they held
// when the operator asked. Filled by the terminal side's user transfer.
using TerminalUserBatch =
    std::function<void(int code, const QStringList &userids, const std::vector<TerminalRight> &rights)>;
inline constexpr int TerminalDeleteCode = 5;

// RemovePeople, and when terminalDelete is given, the terminal-side delete of the people handled
// after a loop that ran to its end, with their rights as they stood before the first person went;
// a person the database refused stays on the terminals.
RemovalOutcome RemovePeopleAndFromTerminals(QSqlDatabase db, const QStringList &userids, Removal kind,
                                            const TerminalUserBatch &terminalDelete);

} // namespace personnel
