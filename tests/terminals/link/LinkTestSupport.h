#pragma once

// Short waits and a terminal record for the link tests against the simulated terminal.

#include "support/simterminal/SimHost.h"
#include "terminals/link/TerminalSession.h"

namespace linktest {

// How long a reply is waited for. A test that waits out a silence waits this long for each attempt;
// a shorter wait (300 ms) was passed by replies of the simulated terminal in the sanitizer build on
// a loaded machine.
inline constexpr int kReplyWaitMs = 2000;

inline terminals::SessionOptions fastOptions()
{
    terminals::SessionOptions o;
    terminals::ExchangeTimings &t = o.env.timings;
    t.connectTimeoutMs = 1000;
    t.netRespTimeoutMs = kReplyWaitMs;
    t.comRespTimeoutMs = kReplyWaitMs;
    t.delayMs = 0;
    t.rs485DelayMs = 5;
    t.tcpReconnectPauseMs = 0;
    t.peerReconnectWaitMs = 50;
    t.probeSilenceMs = 200;
    t.serialSettleMs = 0;
    t.xdiskEnrolPreWaitMs = 150;
    t.xdiskFirstReadMs = 300;
    t.xdiskReplyWaitMs = 300;
    t.xdiskPollMs = 10;
    t.faceConnectWaitMs = 300;
    return o;
}

inline std::shared_ptr<simterminal::SimTerminal> simTerminal(quint32 machineNo, const QString &password = {})
{
    auto t = std::make_shared<simterminal::SimTerminal>();
    t->withState([&](simterminal::SimState &s) {
        s.machineNo = machineNo;
        s.commPassword = password;
        s.model = QStringLiteral("LJ82");
    });
    return t;
}

inline int countOf(simterminal::SimTerminal &t, quint8 command)
{
    return int(t.requestsOf(command).size());
}

} // namespace linktest
