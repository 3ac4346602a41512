/*
 * Runs a session with one terminal. It builds and opens the link for the machine's link mode, runs
 * the handshake, and carries each request through ExchangePacket. ExchangePacket adds per-attempt
 * delays, retries, traffic logging and reconnects. Face terminals skip links and go through the
 * face server, tracked by the device serial in m_faceDevSn. Command() builds a request and accepts
 * the reply only after it parses and passes IsAcceptedReply. The machine record is updated in
 * place: Connected always, and Address for USB serial. m_inConnect keeps failed handshake attempts
 * from reconnecting and rerunning the handshake.
 */
#include "terminals/link/TerminalSession.h"

#include "core/settings/BaseSet.h"
#include "core/shutdown/ClosingFlag.h"
#include "platform/IniFile.h"
#include "terminals/face/FaceControl.h"
#include "terminals/face/IFaceServer.h"
#include "terminals/link/SerialLink.h"
#include "terminals/link/ScsiLink.h"
#include "terminals/link/TcpLink.h"
#include "terminals/link/TrafficLog.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/TerminalId.h"
#include "terminals/settings/TerminalSettings.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutex>
#include <QTimer>

namespace terminals {

namespace {

constexpr int kLoginFieldSize = 12;
const char kLoginUser[] = "admin";

quint32 idOf(const TMachineInfo &m)
{
    return TerminalIdFor(quint64(m.MachineNo));
}

// Returns null when the link mode is unset, a serial address is not a number, or no USB serial
// port matches the terminal id. ConnectMachine treats null as a failed connect.
std::unique_ptr<ILink> standardLink(TMachineInfo &m, const SessionOptions &o)
{
    if (!m.LinkMode)
        return nullptr;
    switch (*m.LinkMode) {
    case core::LinkMode::UsbSerial: {
        const QList<ComPort> ports = o.listComPorts ? o.listComPorts() : QList<ComPort>{};
        const std::optional<ComPort> found = FindTerminalComPort(ports, idOf(m), o.env);
        if (!found)
            return nullptr;
        // The found port's number, or its path when it has no number, is written back into the
        // machine's address.
        m.Address = found->number > 0 ? QString::number(found->number) : found->path;
        return std::make_unique<SerialLink>(found->path, kUsbSerialBaud, o.env);
    }
    case core::LinkMode::Tcp:
        return std::make_unique<TcpLink>(m.Address.trimmed(), TcpPortFor(m.DeviceType, m.CommPort), o.env);
    case core::LinkMode::Serial: {
        bool numeric = false;
        // The address must parse as an integer. "3" works, while "COM3" is not numeric and yields
        // no link.
        const int number = m.Address.trimmed().toInt(&numeric);
        if (!numeric)
            return nullptr;
        return std::make_unique<SerialLink>(ComDevicePath(number, o.comPorts), kSerialLineBaud, o.env);
    }
    case core::LinkMode::UsbDrive:
        return std::make_unique<ScsiLink>(o.usbDrives, o.env);
    case core::LinkMode::ServerPeer:
        return std::make_unique<ServerPeerLink>(o.peers, m.MachineNo, o.env);
    }
    return nullptr;
}

} // namespace

QString DefaultCommPassword()
{
    return QString::fromLatin1(TerminalSettings::DefaultCommPwd.defaultValue);
}

QByteArray LoginData(const QString &password)
{
    // The user name and the password each fill a 12-byte field. The password is cut to 12 Latin-1
    // bytes and padded with zero bytes, so "1234" gives 12 + 4 + 8 = 24 bytes.
    QByteArray data = QByteArray(kLoginUser).leftJustified(kLoginFieldSize, '\0');
    data += password.toLatin1().left(kLoginFieldSize).leftJustified(kLoginFieldSize, '\0');
    return data;
}

SessionOptions SessionOptions::standard(const core::TBaseSet &settings, const platform::IniFile *attIni)
{
    SessionOptions o;
    o.env.timings = ExchangeTimings::fromSettings(settings);
    // Cancellation follows the program-wide closing flag.
    o.env.cancelled = [] { return core::Closing.load(); };
    if (attIni) {
        o.comPorts = ReadComPortMap(*attIni);
        const QString pwd = TerminalSettings::DefaultCommPwd.read(*attIni);
        // An empty stored password keeps whatever defaultCommPassword already held.
        if (!pwd.isEmpty())
            o.defaultCommPassword = pwd;
    }
    // The port map is captured by value, so the lambda does not depend on o after it is copied.
    o.listComPorts = [map = o.comPorts] { return SystemComPorts(map); };
    o.usbDrives = std::make_shared<LinuxScsiDrives>();
    o.log = &TrafficLog::instance();
    // The peer registry and face server are read at this moment and stay null if they are not set
    // up yet.
    o.peers = ProgramPeerRegistry();
    o.face = ProgramFaceServer();
    return o;
}

TerminalSession::TerminalSession(TMachineInfo &machine, SessionOptions options)
    : m_machine(machine), m_options(std::move(options))
{
    if (!m_options.makeLink)
        m_options.makeLink = [this](TMachineInfo &m) { return standardLink(m, m_options); };
}

TerminalSession::~TerminalSession()
{
    // The destructor disconnects only when a link or a face serial is held.
    if (m_link || !m_faceDevSn.isEmpty())
        DisconnectMachine();
}

bool TerminalSession::ConnectMachine()
{
    if (m_options.env.isCancelled())
        return false;
    if (m_machine.DeviceType == core::DeviceType::Face) {
        m_machine.Connected = connectFace();
        return m_machine.Connected;
    }
    // The old link is destroyed before a new one is made, so a device it held is free to reopen.
    m_link.reset();
    m_link = m_options.makeLink(m_machine);
    if (!m_link || !m_link->open()) {
        m_link.reset();
        m_machine.Connected = false;
        return false;
    }
    // The USB drive link has no handshake; passing its probe in open() counts as connected.
    if (m_machine.LinkMode == core::LinkMode::UsbDrive) {
        m_machine.Connected = true;
        return true;
    }
    // Attempts inside the handshake do not reconnect: a reconnect would run the handshake again.
    m_inConnect = true;
    const bool ok = HandshakeMachine();
    m_inConnect = false;
    // A failed handshake closes and drops the link, so the next ConnectMachine starts fresh.
    if (!ok && m_link) {
        m_link->close();
        m_link.reset();
    }
    m_machine.Connected = ok;
    return ok;
}

void TerminalSession::DisconnectMachine()
{
    if (m_machine.DeviceType == core::DeviceType::Face) {
        // The face server is told to disconnect only when a serial was recorded.
        if (m_options.face && !m_faceDevSn.isEmpty())
            m_options.face->disconnectDevice(m_faceDevSn);
        m_faceDevSn.clear();
        return;
    }
    if (m_link) {
        m_link->close();
        m_link.reset();
    }
}

bool TerminalSession::HandshakeMachine()
{
    QByteArray reply;
    if (!ExchangePacket(BuildRequest(idOf(m_machine), cmd::ReadCounts), reply))
        return false;
    const std::optional<Frame> counts = ParseFrame(reply, FrameLayout::Reply);
    if (!counts || counts->command != quint8(cmd::ReadCounts + cmd::kReplyFlag))
        return false;
    // A return code of 0 on the counts request means no login is needed. Any other code triggers a
    // Login with the machine's password, or the default when it has none.
    if (counts->returnCode == 0)
        return true;
    const QString password = m_machine.CommPwd.isEmpty() ? m_options.defaultCommPassword : m_machine.CommPwd;
    return Command(cmd::Login, LoginData(password)).has_value();
}

std::optional<Frame> TerminalSession::Command(quint8 command, const QByteArray &data)
{
    QByteArray reply;
    if (!ExchangePacket(BuildRequest(idOf(m_machine), command, data), reply))
        return std::nullopt;
    std::optional<Frame> frame = ParseFrame(reply, FrameLayout::Reply);
    // The reply must parse as a reply frame and be accepted for this command, or the result is
    // empty.
    if (!frame || !IsAcceptedReply(*frame, command))
        return std::nullopt;
    return frame;
}

bool TerminalSession::ExchangePacket(const QByteArray &request, QByteArray &reply)
{
    reply.clear();
    const LinkEnv &env = m_options.env;
    // Requests shorter than the header are refused before any attempt, because byte 5 is read as
    // the command.
    if (env.isCancelled() || request.size() < kRequestHeaderSize)
        return false;
    const quint8 command = quint8(request[5]);
    const int attempts = MaxAttempts(command);
    // The number of attempts and the time-out depend on the command, the link mode and the model.
    const int timeout = ResponseTimeoutMs(command, m_machine.LinkMode, m_machine.Model, env.timings);

    for (int attempt = 1; attempt <= attempts; ++attempt) {
        // A delay precedes every attempt, including the first, and cancellation during it ends the
        // exchange.
        if (!WaitSliced(DelayBeforeAttemptMs(m_machine.LinkMode, env.timings), env))
            return false;
        // Without a link the attempt counts as LinkLost, so the retry path can still reconnect.
        AttemptResult result = AttemptResult::of(AttemptResult::Outcome::LinkLost);
        if (m_link) {
            logRequest(request);
            result = m_link->transact(request, timeout);
            // Replies are logged here only for links that do not log them themselves, and a
            // BadReply is logged only when it carries bytes.
            if (m_options.log && !m_link->logsRepliesItself()) {
                if (result.ok())
                    m_options.log->reply(result.reply);
                else if (result.outcome == AttemptResult::Outcome::BadReply && !result.reply.isEmpty())
                    m_options.log->badReply(result.reply);
            }
        }
        if (result.ok()) {
            reply = result.reply;
            return true;
        }
        // A broken reply stays in hand, so that the caller knows one came (the batched reads ask
        // for it again with their repeat mode instead of moving on).
        reply = result.outcome == AttemptResult::Outcome::BadReply ? result.reply : QByteArray();
        // The last attempt, a single-attempt command, or a cancellation ends the exchange without
        // reconnecting.
        if (attempts == 1 || attempt == attempts || result.outcome == AttemptResult::Outcome::Cancelled)
            return false;
        if (ReconnectsBetweenAttempts(m_machine.LinkMode) && !m_inConnect) {
            DisconnectMachine();
            // For server peers the pause before reconnecting can end early through stopRequested.
            // The exchange gives up only when the pause ended because of cancellation; otherwise
            // it reconnects.
            if (m_machine.LinkMode == core::LinkMode::ServerPeer
                && !WaitSliced(env.timings.peerReconnectWaitMs, env, m_options.stopRequested)
                && env.isCancelled())
                return false;
            // The result is ignored. A failed reconnect leaves m_link null, and the next attempt
            // reports LinkLost.
            ConnectMachine();
        }
        // Some commands stop once any reply, even a broken one, arrived, although the reconnect
        // above has already run.
        if (result.replyArrived && StopsAfterReplyArrived(command))
            return false;
    }
    return false;
}

void TerminalSession::logRequest(const QByteArray &frame)
{
    if (m_options.log)
        m_options.log->request(frame);
}

bool TerminalSession::connectFace()
{
    m_faceDevSn.clear();
    IFaceServer *face = m_options.face;
    if (!face || !face->isAvailable())
        return false;
    const QString address = m_machine.Address.trimmed();
    // An address without a dot is taken as the terminal's serial and only checked. An address with
    // a dot is connected to as a network address.
    if (!address.contains(QLatin1Char('.'))) {
        // The address is the terminal's serial.
        if (face->isConnected(address))
            m_faceDevSn = address;
        return !m_faceDevSn.isEmpty();
    }

    // The mutex guards connectedSn, because the event handler runs on whichever thread emits the
    // connect event.
    QMutex mutex;
    QString connectedSn; // FaceConnSn: set by the connect event
    const QMetaObject::Connection watch = QObject::connect(
        face, &IFaceServer::OnEventCConnect, face,
        [&](const FaceEventHeader &header, const FaceConnection &) {
            QMutexLocker lock(&mutex);
            connectedSn = header.devSn;
        },
        Qt::DirectConnection);
    const QString serial = face->connectDevice(address, m_machine.CommPort, QLatin1String(kLoginUser), m_machine.CommPwd);
    // An empty serial from connectDevice means the connect failed, and no wait follows.
    if (!serial.isEmpty()) {
        bool connected = face->isConnected(serial);
        // The connect event may take a while; bounded like every other face wait.
        QDeadlineTimer deadline(m_options.env.timings.faceConnectWaitMs);
        // The loop polls in 20 ms event-loop slices until the connect event has set connectedSn,
        // the deadline passes, or the job is cancelled.
        while (!connected && !deadline.hasExpired() && !m_options.env.isCancelled()) {
            QEventLoop slice;
            QTimer::singleShot(20, &slice, &QEventLoop::quit);
            slice.exec(QEventLoop::ExcludeUserInputEvents);
            QMutexLocker lock(&mutex);
            connected = !connectedSn.isEmpty();
        }
        if (connected)
            m_faceDevSn = serial;
    }
    // The handler captures locals by reference, so it is disconnected before they go out of scope.
    QObject::disconnect(watch);
    return !m_faceDevSn.isEmpty();
}

} // namespace terminals
