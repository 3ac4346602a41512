/*
 * Accepts TCP connections on the simulator's thread and keeps only the newest as the live one.
 * Each complete request frame on it becomes the terminal's answer, sent through a SimWriter bound
 * to that socket. A mutex-guarded set of sockets that are not yet unconnected lets another thread
 * wait on the condition variable until every connection is closed.
 */
#include "support/simterminal/SimTcpServer.h"

using namespace terminals;

namespace simterminal {

SimTcpServer::SimTcpServer(std::shared_ptr<SimTerminal> terminal, QObject *parent)
    : QObject(parent), m_terminal(std::move(terminal))
{
    connect(&m_server, &QTcpServer::newConnection, this, &SimTcpServer::onNewConnection);
}

bool SimTcpServer::listen()
{
    // Port 0 lets the system pick a free port, which is stored for port().
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        return false;
    m_port = m_server.serverPort();
    return true;
}

void SimTcpServer::dropConnection()
{
    if (m_socket)
        m_socket->abort();
}

bool SimTcpServer::waitUntilAllClosed(int timeoutMs)
{
    std::unique_lock lock(m_openMutex);
    return m_allClosed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_open.empty(); });
}

void SimTcpServer::onNewConnection()
{
    while (QTcpSocket *next = m_server.nextPendingConnection()) {
        if (m_socket) {
            m_socket->abort();
            m_socket->deleteLater();
        }
        {
            std::lock_guard lock(m_openMutex);
            // Registered before any signal is connected, so the later close finds it in the set.
            m_open.insert(next);
        }
        ++m_accepted;
        m_socket = next;
        // A new connection starts with no leftover partial frame and a fresh session.
        m_reader.clear();
        m_session = {};
        QTcpSocket *socket = next;
        // Parented to the socket, so it is deleted along with it; its close callback aborts the
        // socket when an answer asks for the connection to drop.
        m_writer = new SimWriter([socket](const QByteArray &b) { socket->write(b); },
                                 [socket] { socket->abort(); }, socket);
        connect(socket, &QTcpSocket::readyRead, this, &SimTcpServer::onReadyRead);
        connect(socket, &QAbstractSocket::stateChanged, this, [this, socket](QAbstractSocket::SocketState state) {
            if (state != QAbstractSocket::UnconnectedState)
                return;
            {
                std::lock_guard lock(m_openMutex);
                m_open.erase(socket);
            }
            m_allClosed.notify_all();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void SimTcpServer::onReadyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket || socket != m_socket)
        return;
    m_reader.append(socket->readAll());
    while (auto item = m_reader.next()) {
        if (item->verdict != FrameReader::Verdict::Frame)
            continue; // a broken request gets no answer
        m_writer->send(m_terminal->handle(item->frame, m_session));
        if (socket->state() != QAbstractSocket::ConnectedState)
            return; // the answer closed the connection
    }
}

} // namespace simterminal
