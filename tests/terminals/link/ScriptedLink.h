#pragma once

// A link that answers from a script, for the exchange policy: it records what the session did
// (opens, closes, requests) and plays one scripted outcome per attempt.

#include "terminals/link/Link.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/Frame.h"

#include <deque>
#include <vector>

namespace linktest {

struct LinkJournal {
    int opens = 0;
    int closes = 0;
    std::vector<quint8> commands; // every request, in order
    std::vector<int> timeouts;    // the response time-out of each
    std::deque<terminals::AttemptResult> script; // empty: the standard answer (rc 0, no data)
    bool openFails = false;
    quint8 countsReturnCode = 0; // 0x3C answer in the handshake
    bool scriptCounts = false;   // 0x3C takes its answer from the script too
};

class ScriptedLink : public terminals::ILink {
public:
    explicit ScriptedLink(LinkJournal &journal) : m_j(journal) {}

    bool open() override
    {
        ++m_j.opens;
        m_open = !m_j.openFails;
        return m_open;
    }
    void close() override
    {
        ++m_j.closes;
        m_open = false;
    }
    bool isOpen() const override { return m_open; }
    terminals::AttemptResult transact(const QByteArray &request, int timeoutMs) override
    {
        const quint8 command = quint8(request[5]);
        m_j.commands.push_back(command);
        m_j.timeouts.push_back(timeoutMs);
        if (command == terminals::cmd::ReadCounts && (!m_j.scriptCounts || m_j.script.empty()))
            return reply(command, m_j.countsReturnCode);
        if (m_j.script.empty())
            return reply(command, 0);
        terminals::AttemptResult next = m_j.script.front();
        m_j.script.pop_front();
        if (next.ok() && next.reply.isEmpty())
            return reply(command, 0);
        return next;
    }

    static terminals::AttemptResult reply(quint8 command, quint8 rc)
    {
        return terminals::AttemptResult::of(terminals::AttemptResult::Outcome::Reply, true,
                                            terminals::BuildReply(1, quint8(command + 0x80), rc));
    }

private:
    LinkJournal &m_j;
    bool m_open = false;
};

} // namespace linktest
