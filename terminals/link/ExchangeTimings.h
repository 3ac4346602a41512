#pragma once

#include "core/database/TerminalKinds.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace core {
struct TBaseSet;
}

namespace terminals {

// Every wait of the links, in milliseconds. The defaults are the program's; the settings give the
// reply time-outs and the delays, and tests pass short values so that nothing is waited out.
struct ExchangeTimings {
    int connectTimeoutMs = 3000;      // TCP connect
    int tcpReconnectPauseMs = 100;    // after dropping a still-open TCP connection
    int netRespTimeoutMs = 5000;      // reply time-out on TCP and server connections
    int comRespTimeoutMs = 3000;      // reply time-out on serial lines
    int delayMs = 20;                 // before every attempt
    int rs485DelayMs = 250;           // before every attempt on an RS-232/485 line, in addition
    int enrolTimeoutMs = 30000;       // enrolment on the terminal (0x5C)
    int faceEnrolTimeoutMs = 120000;  // the same on models whose name begins with "FACE"
    int peerReconnectWaitMs = 10000;  // a server-mode terminal's time to come back after a failure
    int serialSettleMs = 20;          // after opening a serial port
    int probeSilenceMs = 1000;        // the COM-port probe gives up after this long without bytes
    int xdiskEnrolPreWaitMs = 3100;   // USB drive link: pause before reading an enrolment's reply
    int xdiskFirstReadMs = 10000;     // USB drive link: until the first read succeeds
    int xdiskReplyWaitMs = 20000;     // USB drive link: until the reply shows its command
    int xdiskPollMs = 100;            // USB drive link: between reads
    int scsiCommandTimeoutMs = 5000;  // one SCSI command
    int faceConnectWaitMs = 30000;    // a face terminal's connect event

    // The settings' time-outs (seconds) and delays (ms); the rest keeps its default.
    static ExchangeTimings fromSettings(const core::TBaseSet &settings);
};

// How many attempts a request gets: one for the handshake's counters, for enrolment and for
// clearing the new-record marks (none may run twice: a lost reply does not mean the terminal did
// nothing, and clearing the marks again would take those of punches that came meanwhile), three
// for the rest.
int MaxAttempts(quint8 command);

// The batched reads whose callers repeat a lost batch themselves (mode 16): once a reply arrived,
// however broken, another attempt would move the terminal's cursor on.
bool StopsAfterReplyArrived(quint8 command);

// TCP and server-mode links reconnect (with the handshake) between attempts; the others retry on
// the open link.
bool ReconnectsBetweenAttempts(std::optional<core::LinkMode> linkMode);

// The pause before every attempt.
int DelayBeforeAttemptMs(std::optional<core::LinkMode> linkMode, const ExchangeTimings &timings);

// How long a transport waits for the reply, counted from the end of sending.
int ResponseTimeoutMs(quint8 command, std::optional<core::LinkMode> linkMode, const QString &model,
                      const ExchangeTimings &timings);

} // namespace terminals
