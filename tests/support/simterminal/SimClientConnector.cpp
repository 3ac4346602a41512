/*
 * Runs a simulated terminal in client mode over TCP. start() opens a socket to a loopback host.
 * onReadyRead feeds the incoming bytes through a FrameReader and passes each whole frame to the
 * terminal, and the reply goes back through a SimWriter that is built for each connection. When
 * the connection drops, onDisconnected releases the socket and writer and, while running,
 * schedules connectNow after the reconnect delay. The reader buffer and the session therefore
 * start fresh on every connection. The test hooks push punches, status reports and raw bytes
 * through the current writer and send nothing while there is no connection.
 */
#include "support/simterminal/SimClientConnector.h"

#include "terminals/protocol/CommandCodes.h"

using namespace terminals;

namespace simterminal {

SimClientConnector::SimClientConnector(std::shared_ptr<SimTerminal> terminal, QHostAddress host, quint16 port,
                                       SimClientOptions options, QObject *parent)
    : QObject(parent), m_terminal(std::move(terminal)), m_host(host), m_port(port), m_options(std::move(options))
{
    // The one timer serves every connection: onConnected starts it, and onDisconnected and stop
    // stop it.
    connect(&m_keepAlive, &QTimer::timeout, this, &SimClientConnector::sendKeepAlive);
}

bool SimClientConnector::start()
{
    // Refusing here leaves m_running false, so no connection is ever attempted for a non-loopback
    // host.
    if (!m_host.isLoopback())
        return false;
    m_running = true;
    connectNow();
    return true;
}

void SimClientConnector::stop()
{
    m_running = false;
    m_keepAlive.stop();
    if (m_socket)
        m_socket->abort();
}

void SimClientConnector::connectNow()
{
    // A non-null m_socket means an attempt is already pending or connected, so a late reconnect
    // timer or a second start cannot open a second socket.
    if (!m_running || m_socket)
        return;
    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    m_reader.clear();
    m_session = {};
    // The abort callback captures this socket rather than m_socket, so it always aborts the
    // connection the writer was built for.
    m_writer = new SimWriter([this](const QByteArray &b) { write(b); }, [socket] { socket->abort(); }, socket);
    connect(socket, &QTcpSocket::connected, this, &SimClientConnector::onConnected);
    connect(socket, &QTcpSocket::readyRead, this, &SimClientConnector::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &SimClientConnector::onDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        // Only failures before a connection is made are routed here. A socket that did connect
        // reports its loss through disconnected, and the null check in onDisconnected turns any
        // second call into nothing.
        if (socket->state() != QAbstractSocket::ConnectedState)
            onDisconnected(); // refused or unreachable: try again later
    });
    socket->connectToHost(m_host, m_port);
}

void SimClientConnector::onConnected()
{
    m_connected = true;
    ++m_connects;
    // Sends one keep-alive at once, so the program gets the id before the first timer tick.
    if (m_options.bindWithKeepAlive)
        sendKeepAlive();
    if (m_options.keepAliveMs > 0)
        m_keepAlive.start(m_options.keepAliveMs);
}

void SimClientConnector::onDisconnected()
{
    if (!m_socket)
        return;
    m_connected = false;
    m_keepAlive.stop();
    // The socket is deleted later because this can run inside one of its own signals.
    m_socket->deleteLater();
    m_socket = nullptr;
    // With the writer cleared, the hooks send nothing until the next connection is made.
    m_writer = nullptr;
    if (m_running)
        QTimer::singleShot(m_options.reconnectDelayMs, this, &SimClientConnector::connectNow);
}

void SimClientConnector::onReadyRead()
{
    // Keeps a local pointer because handling a frame can abort the connection and null the
    // QPointer m_socket.
    QTcpSocket *socket = m_socket;
    if (!socket)
        return;
    m_reader.append(socket->readAll());
    while (auto item = m_reader.next()) {
        // Whatever the reader does not judge a whole frame is skipped.
        if (item->verdict != FrameReader::Verdict::Frame)
            continue;
        // Keep-alive answers from the program are only counted and never reach the terminal.
        if (item->frame.command == cmd::KeepAliveAnswer) {
            ++m_keepAliveAnswers;
            continue;
        }
        m_writer->send(m_terminal->handle(item->frame, m_session));
        // A reply can abort the socket through the writer's callback; the remaining buffered
        // frames are then left unhandled.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

void SimClientConnector::write(const QByteArray &bytes)
{
    // Bytes written while not connected are dropped.
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(bytes);
}

void SimClientConnector::punch(const AttendanceRecord &record, bool markNew)
{
    const QByteArray frame = m_terminal->punch(record, markNew);
    if (m_writer)
        m_writer->send({{frame}});
}

void SimClientConnector::raiseAlarm(bool on)
{
    // Sets or clears bit 0x02 and keeps the other bits. For example, status 0x01 becomes 0x03 when
    // on, and 0x03 becomes 0x01 when off. The state changes even while offline; the report goes
    // out only if a writer exists.
    m_terminal->withState([on](SimState &s) { s.status = on ? quint8(s.status | 0x02) : quint8(s.status & ~0x02); });
    if (m_writer)
        m_writer->send({{m_terminal->statusReportFrame()}});
}

void SimClientConnector::sendKeepAlive()
{
    if (m_writer)
        m_writer->send({{m_terminal->keepAliveFrame(m_options.keepAliveData)}});
}

void SimClientConnector::sendRaw(const QByteArray &bytes)
{
    if (m_writer)
        m_writer->send({{bytes}});
}

void SimClientConnector::drop()
{
    // Aborting a connected socket emits disconnected, so while running the connection comes back
    // after reconnectDelayMs.
    if (m_socket)
        m_socket->abort();
}

} // namespace simterminal
