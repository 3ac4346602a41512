/*
 * Implements the client TCP link. TcpPortFor picks the terminal's port. open() connects with a
 * sliced wait that can be cancelled. transact() runs each attempt through ExchangeOverStream,
 * using the connected state as the liveness test.
 */
#include "terminals/link/TcpLink.h"

#include "terminals/link/StreamExchange.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace terminals {

quint16 TcpPortFor(std::optional<core::DeviceType> deviceType, int commPort)
{
    using core::FaceTcpPort;
    using core::FingerprintTcpPort;
    // A fingerprint terminal stored with 0 or FaceTcpPort gets FingerprintTcpPort. Any other type,
    // including an unknown one, stored with 0 or FingerprintTcpPort gets FaceTcpPort. Every other
    // stored value is used as given.
    if (deviceType == core::DeviceType::Fingerprint)
        return quint16(commPort == 0 || commPort == FaceTcpPort ? FingerprintTcpPort : commPort);
    return quint16(commPort == 0 || commPort == FingerprintTcpPort ? FaceTcpPort : commPort);
}

TcpLink::TcpLink(QString host, quint16 port, LinkEnv env)
    : m_host(std::move(host)), m_port(port), m_env(std::move(env))
{
}

TcpLink::~TcpLink()
{
    m_socket.abort();
}

bool TcpLink::open()
{
    // A socket that is not idle is aborted, and a pause follows before reconnecting.
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        m_socket.abort();
        WaitSliced(m_env.timings.tcpReconnectPauseMs, m_env);
    }
    // waitForConnected() gives up the connection when it times out, so the wait runs in slices of
    // an event loop instead, which can look at the cancel flag.
    m_socket.connectToHost(m_host, m_port);
    QDeadlineTimer deadline(m_env.timings.connectTimeoutMs);
    // The loop ends on connection, on failure (the socket drops back to unconnected), at the
    // deadline, or on cancellation.
    while (m_socket.state() != QAbstractSocket::ConnectedState
           && m_socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()
           && !m_env.isCancelled()) {
        QEventLoop slice;
        QObject::connect(&m_socket, &QAbstractSocket::connected, &slice, &QEventLoop::quit);
        QObject::connect(&m_socket, &QAbstractSocket::errorOccurred, &slice, &QEventLoop::quit);
        // Each slice quits on connected, on error, or after at most 100 ms.
        QTimer::singleShot(int(qMin<qint64>(deadline.remainingTime(), 100)), &slice, &QEventLoop::quit);
        slice.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        return true;
    // Every outcome short of connected aborts the socket, so isOpen() reports false afterwards.
    m_socket.abort();
    return false;
}

void TcpLink::close()
{
    m_socket.abort();
}

bool TcpLink::isOpen() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

AttemptResult TcpLink::transact(const QByteArray &request, int responseTimeoutMs)
{
    if (!isOpen())
        return AttemptResult::of(AttemptResult::Outcome::LinkLost);
    // The write bound equals the response time-out on this link.
    return ExchangeOverStream(m_socket, request, responseTimeoutMs, responseTimeoutMs, m_env,
                              [this] { return isOpen(); });
}

} // namespace terminals
