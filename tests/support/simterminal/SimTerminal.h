#pragma once

#include "support/simterminal/SimFaults.h"
#include "support/simterminal/SimState.h"
#include "terminals/protocol/Frame.h"

#include <QMutex>
#include <QElapsedTimer>
#include <functional>
#include <map>

namespace simterminal {

// One conversation with the program: a TCP connection, or a serial line until it stays quiet.
struct SimSession {
    bool loggedIn = false;
};

// What a command handler answers. Silent handlers send nothing.
struct SimReply {
    quint8 returnCode = 0;
    QByteArray data;
    bool silent = false;

    static SimReply ok(QByteArray data = {}) { return {0, std::move(data), false}; }
    static SimReply refuse(quint8 rc = 1) { return {rc, {}, false}; }
    static SimReply none() { return {0, {}, true}; }
};

struct SimRequest {
    const terminals::Frame &frame;
    SimSession &session;
    SimState &state;
};

// A terminal without a transport: it takes the program's frames and says what to send back. It is
// safe to use from several threads; the transports run it on the simulator's thread while tests
// read and change its state from theirs.
class SimTerminal {
public:
    using Handler = std::function<SimReply(SimRequest &)>;
    struct LogEntry {
        bool incoming = true;
        QByteArray bytes;
    };

    SimTerminal(); // with the standard commands installed

    // Adds or replaces the handler of a command: how a test teaches the terminal a new command.
    // Handlers run under the terminal's lock: they use the request's state, never the terminal.
    void registerCommand(quint8 command, Handler handler);
    // The handler of a command (empty when none), so that a test can wrap it.
    Handler handler(quint8 command);

    // The answer to one frame from the program. Frames for another id are ignored (several terminals
    // may share one line); the greeting 0x38 is also answered on id 0.
    SimAnswer handle(const terminals::Frame &request, SimSession &session);

    // Frames the terminal sends on its own.
    QByteArray greetingReplyFrame();
    QByteArray keepAliveFrame(QByteArrayView data = {});
    // Adds the punch to the records and returns its 0xDF frame.
    QByteArray punch(const terminals::AttendanceRecord &record, bool markNew = true);
    QByteArray statusReportFrame();

    // Faults for the next matching requests.
    void addFault(const SimFaultRule &rule);
    void clearFaults();
    // When set, commands without a handler are refused with return code 1 instead of ignored.
    void setRefuseUnknown(bool on);

    // State access under the terminal's lock.
    template <typename F>
    auto withState(F &&f)
    {
        QMutexLocker lock(&m_mutex);
        return f(m_state);
    }
    SimState snapshot();
    quint32 machineNo();
    void addRecords(const std::vector<terminals::AttendanceRecord> &records, bool markNew = true);

    // What went over the line, in order.
    std::vector<LogEntry> log();
    // The data of every request received with the command.
    std::vector<QByteArray> requestsOf(quint8 command);

private:
    SimAnswer applyFault(const terminals::Frame &request, QByteArray reply);
    std::optional<SimFaultRule> takeFault(quint8 command);

    QMutex m_mutex;
    SimState m_state;
    std::map<quint8, Handler> m_handlers;
    std::vector<SimFaultRule> m_faults;
    std::map<quint8, int> m_seen; // requests per command, for the fault rules
    bool m_refuseUnknown = false;
    std::vector<LogEntry> m_log;
};

// The standard command sets, installed by the constructor; registerCommand adds more.
void installLinkCommands(SimTerminal &terminal);      // greeting, counters/handshake, login
void installRecordCommands(SimTerminal &terminal);    // download, marks, query, clock, initialise, status
void installParameterCommands(SimTerminal &terminal); // model, serial, cards, parameter pages
void installUtilityCommands(SimTerminal &terminal);   // bells, status names, door, messages, switching, enrolment
void installNetworkCommands(SimTerminal &terminal);   // network record, DDNS, Wi-Fi, mobile network, MAC
void installUserCommands(SimTerminal &terminal);      // users, templates, user deletion
void installFirmwareCommands(SimTerminal &terminal);  // firmware blocks, update status, restart, photos

} // namespace simterminal
