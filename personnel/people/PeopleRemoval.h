#pragma once

#include "core/jobs/Job.h"

#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <vector>

namespace core {
class JobProgress;
}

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

// Sends people to the terminal side (code 4 upload, 5 delete) with the terminal rights they held
// when the operator asked. Filled by the terminal side's user transfer.
using TerminalUserBatch =
    std::function<void(int code, const QStringList &userids, const std::vector<TerminalRight> &rights)>;
inline constexpr int TerminalDeleteCode = 5;

// The texts of a removal, read on the user-interface thread when the job is made.
struct RemovalTexts {
    QString title;   // DeleteUserFromDB / LeaveUserFromDB
    QString log;     // WriteOPLog6 / WriteOPLog20, followed by the person's number
    QString done;    // CommProcess2
    QString stopped; // CommProcess3
    QString refused; // RemovePeopleFailed ("%s": the people not handled)
    static RemovalTexts current(Removal kind);
};

// Deletes the people with everything that hangs on them, or moves them to the leaving staff, one
// after the other as long work; Stop ends the loop between two people, so each person is handled
// whole or not at all. A person whose database work fails is not counted as done, gets a progress
// line with the database's message, and the run ends by naming the people it could not handle
// instead of reporting completion; the loop goes on.
// At the end, on the user-interface thread: each handled person is logged, a deleted one leaves the
// scanner's template table, and when terminalDelete is given and the loop ran to its end, the
// people handled go to the terminal-side delete with their rights as they stood before the first
// person went (a person the database refused stays on the terminals); then `ended`.
class PeopleRemovalJob final : public core::Job {
public:
    PeopleRemovalJob(QStringList userids, Removal kind, TerminalUserBatch terminalDelete = {},
                     std::function<void(const RemovalOutcome &)> ended = {});
    void run(core::JobContext &context) override;
    // The work itself on a connection of the caller's thread.
    void run(QSqlDatabase db, core::JobProgress &progress);
    void finished(const core::JobEnd &end) override;

    const RemovalOutcome &outcome() const { return m_outcome; }

private:
    QStringList m_userids;
    Removal m_kind;
    TerminalUserBatch m_terminalDelete;
    std::function<void(const RemovalOutcome &)> m_ended;
    RemovalTexts m_texts;
    std::vector<TerminalRight> m_rights;
    RemovalOutcome m_outcome;
};

} // namespace personnel
