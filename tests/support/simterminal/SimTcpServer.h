#pragma once

#include "support/simterminal/SimTerminal.h"
#include "support/simterminal/SimWriter.h"
#include "terminals/protocol/FrameReader.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

namespace simterminal {

// A terminal the program connects to over TCP. It listens on 127.0.0.1 on an ephemeral port and talks
// to one connection at a time (a new one replaces the old); each connection is a session.
class SimTcpServer : public QObject {
    Q_OBJECT
public:
    explicit SimTcpServer(std::shared_ptr<SimTerminal> terminal, QObject *parent = nullptr);

    bool listen();
    quint16 port() const { return m_port; }
    int connectionsAccepted() const { return m_accepted; }
    // Waits until every accepted connection is closed, by either side; false when one is still
    // open after timeoutMs. Call it from another thread than the server's (SimHost's own thread).
    bool waitUntilAllClosed(int timeoutMs = 5000);
    // Closes the current connection, as a terminal that loses its network would.
    void dropConnection();

private:
    void onNewConnection();
    void onReadyRead();

    std::shared_ptr<SimTerminal> m_terminal;
    // The connections not closed yet; declared before m_server, whose sockets still report their
    // close while it is destroyed.
    std::mutex m_openMutex;
    std::condition_variable m_allClosed;
    std::set<const QObject *> m_open;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    SimWriter *m_writer = nullptr;
    terminals::FrameReader m_reader{terminals::FrameSource::Program};
    SimSession m_session;
    std::atomic<quint16> m_port{0};
    std::atomic<int> m_accepted{0};
};

} // namespace simterminal
