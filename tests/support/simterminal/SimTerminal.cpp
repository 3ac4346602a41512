/*
 * Holds one simulated terminal's state, command handlers, fault rules and traffic log behind one
 * mutex, so the simulator's thread and a test's thread can both use it. handle() checks the
 * addressing and the login, runs the handler on the state, then takes at most one matching fault
 * rule. It builds the reply and shapes it into timed output pieces. The frame builders and
 * handle() append each frame they produce to the log, which requestsOf() filters.
 */
#include "support/simterminal/SimTerminal.h"

#include "terminals/protocol/CommandCodes.h"

using namespace terminals;

namespace simterminal {

SimTerminal::SimTerminal()
{
    installLinkCommands(*this);
    installRecordCommands(*this);
    installParameterCommands(*this);
    installUtilityCommands(*this);
    installNetworkCommands(*this);
    installUserCommands(*this);
    installFirmwareCommands(*this);
}

void SimTerminal::registerCommand(quint8 command, Handler handler)
{
    QMutexLocker lock(&m_mutex);
    // Plain assignment, so registering a command again replaces the earlier handler.
    m_handlers[command] = std::move(handler);
}

SimTerminal::Handler SimTerminal::handler(quint8 command)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_handlers.find(command);
    return it == m_handlers.end() ? Handler() : it->second;
}

void SimTerminal::addFault(const SimFaultRule &rule)
{
    QMutexLocker lock(&m_mutex);
    m_faults.push_back(rule);
}

void SimTerminal::clearFaults()
{
    QMutexLocker lock(&m_mutex);
    m_faults.clear();
}

void SimTerminal::setRefuseUnknown(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_refuseUnknown = on;
}

SimState SimTerminal::snapshot()
{
    QMutexLocker lock(&m_mutex);
    // Returned by value, so a test can inspect it while the terminal goes on changing.
    return m_state;
}

quint32 SimTerminal::machineNo()
{
    QMutexLocker lock(&m_mutex);
    return m_state.machineNo;
}

void SimTerminal::addRecords(const std::vector<AttendanceRecord> &records, bool markNew)
{
    QMutexLocker lock(&m_mutex);
    for (const AttendanceRecord &r : records)
        m_state.records.push_back({r, markNew});
}

std::vector<SimTerminal::LogEntry> SimTerminal::log()
{
    QMutexLocker lock(&m_mutex);
    return m_log;
}

std::vector<QByteArray> SimTerminal::requestsOf(quint8 command)
{
    QMutexLocker lock(&m_mutex);
    std::vector<QByteArray> data;
    // Keeps the incoming entries whose byte 5 is the command and returns each with its first 8 and
    // last 2 bytes removed; a 14-byte request yields 4 bytes.
    for (const LogEntry &e : m_log)
        if (e.incoming && e.bytes.size() >= 10 && quint8(e.bytes[5]) == command)
            data.push_back(e.bytes.mid(8, e.bytes.size() - 10));
    return data;
}

QByteArray SimTerminal::greetingReplyFrame()
{
    QMutexLocker lock(&m_mutex);
    QByteArray frame = BuildReply(m_state.machineNo, cmd::GreetingReply, 0, QByteArray(6, '\0'));
    m_log.push_back({false, frame});
    return frame;
}

QByteArray SimTerminal::keepAliveFrame(QByteArrayView data)
{
    QMutexLocker lock(&m_mutex);
    QByteArray frame = BuildRequest(m_state.machineNo, cmd::KeepAlive, data);
    m_log.push_back({false, frame});
    return frame;
}

QByteArray SimTerminal::punch(const AttendanceRecord &record, bool markNew)
{
    QMutexLocker lock(&m_mutex);
    // The record is stored in the records as well as returned as a pushed frame for the caller to
    // send.
    m_state.records.push_back({record, markNew});
    QByteArray frame = BuildReply(m_state.machineNo, cmd::PushedRecord, 0, EncodeRecord(record));
    m_log.push_back({false, frame});
    return frame;
}

QByteArray SimTerminal::statusReportFrame()
{
    QMutexLocker lock(&m_mutex);
    QByteArray frame = BuildReply(m_state.machineNo, cmd::StatusReport, 0, QByteArray(1, char(m_state.status)));
    m_log.push_back({false, frame});
    return frame;
}

std::optional<SimFaultRule> SimTerminal::takeFault(quint8 command)
{
    std::optional<SimFaultRule> chosen;
    for (auto it = m_faults.begin(); it != m_faults.end();) {
        // Rules for another command are left untouched; a rule with no command matches every
        // request.
        if (it->command && *it->command != command) {
            ++it;
            continue;
        }
        // A rule that is still waiting counts this matching request down. Example: from 3 with
        // count 2 skips the first two matching requests, applies to the third and fourth, and is
        // then erased; count -1 never reaches zero, so the rule stays.
        if (it->from > 1) {
            --it->from;
        } else if (!chosen) {
            chosen = *it;
            if (it->count > 0 && --it->count == 0) {
                it = m_faults.erase(it);
                continue;
            }
        }
        ++it;
    }
    return chosen;
}

SimAnswer SimTerminal::handle(const Frame &request, SimSession &session)
{
    QMutexLocker lock(&m_mutex);
    // A greeting to id 0 is answered whatever the machine number; other requests for another id
    // get nothing and are not logged.
    const bool probe = request.command == cmd::Greeting && request.id == 0;
    if (request.id != m_state.machineNo && !probe)
        return {};
    m_log.push_back({true, request.raw});
    // Replies carry the id the request reached, also when the command changes the machine number.
    quint32 id = m_state.machineNo;

    SimReply reply;
    const auto handler = m_handlers.find(request.command);
    const bool loginRequired = !m_state.commPassword.isEmpty() && !session.loggedIn;
    // An unknown command is refused or ignored before login is even checked.
    if (handler == m_handlers.end()) {
        reply = m_refuseUnknown ? SimReply::refuse() : SimReply::none();
    } else if (loginRequired && request.command != cmd::Login && request.command != cmd::Greeting) {
        reply = SimReply::refuse(); // also the handshake's 0x3C: rc 1 asks for the login
    } else {
        SimRequest r{request, session, m_state};
        reply = handler->second(r);
    }

    // Taken after the handler has run, so a faulted request still changes the state; a fault is
    // also used up when the reply is silent.
    const std::optional<SimFaultRule> fault = takeFault(request.command);
    if (reply.silent || (fault && fault->fault == SimFault::Silence))
        return {};

    quint8 replyCommand = quint8(request.command + cmd::kReplyFlag);
    if (fault && fault->fault == SimFault::WrongCommand)
        ++replyCommand;
    if (fault && fault->fault == SimFault::WrongId)
        id = quint32(fault->value);
    if (fault && fault->fault == SimFault::ReturnCode)
        reply.returnCode = quint8(fault->value);
    QByteArray frame = BuildReply(id, replyCommand, reply.returnCode, reply.data);
    // Changes the last byte after the frame is built, leaving the bytes before it as built.
    if (fault && fault->fault == SimFault::BadChecksum)
        frame[frame.size() - 1] = char(frame.back() ^ 0x5A);

    SimAnswer answer;
    if (!fault) {
        answer.push_back({frame});
    } else {
        switch (fault->fault) {
        case SimFault::CutReply:
            // A 21-byte frame yields its first 10 bytes.
            answer.push_back({frame.left(frame.size() / 2)});
            break;
        case SimFault::DropConnection:
            // Only the close and no bytes, so nothing is logged for it.
            answer.push_back({{}, 0, true});
            break;
        case SimFault::Delay:
            answer.push_back({frame, fault->value});
            break;
        case SimFault::Chunked: {
            // At least two pieces, each ceil(size / pieces) bytes: a 25-byte frame with value 3
            // goes out as 9, 9 and 7 bytes, each piece after the first following a 20 ms pause.
            const int pieces = std::max(2, fault->value);
            const qsizetype size = (frame.size() + pieces - 1) / pieces;
            for (qsizetype at = 0; at < frame.size(); at += size)
                answer.push_back({frame.mid(at, size), at == 0 ? 0 : 20});
            break;
        }
        case SimFault::GarbageBefore:
            answer.push_back({QByteArray("\x01\x02garbage\xFF") + frame});
            break;
        case SimFault::PushBefore: {
            AttendanceRecord r;
            r.userId = 99;
            r.seconds = RecordSeconds(m_state.now());
            answer.push_back({BuildReply(id, cmd::PushedRecord, 0, EncodeRecord(r))});
            answer.push_back({frame});
            break;
        }
        case SimFault::StatusBefore:
            answer.push_back({BuildReply(id, cmd::StatusReport, 0, QByteArray(1, '\x02'))});
            answer.push_back({frame});
            break;
        case SimFault::Duplicate:
            answer.push_back({frame});
            answer.push_back({frame});
            break;
        default:
            answer.push_back({frame});
            break;
        }
    }
    // Each non-empty piece is logged, so cut and duplicated replies appear as they were sent.
    for (const SimOutput &out : answer)
        if (!out.bytes.isEmpty())
            m_log.push_back({false, out.bytes});
    return answer;
}

} // namespace simterminal
