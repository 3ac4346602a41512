#pragma once

#include "support/simterminal/SimTerminal.h"
#include "support/simterminal/SimWriter.h"
#include "terminals/protocol/FrameReader.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <atomic>
#include <memory>

namespace simterminal {

struct SimClientOptions {
    int reconnectDelayMs = 1000; // after a drop; the program waits 10 s for a terminal to come back
    int keepAliveMs = 0;         // 0: no keep-alives
    bool bindWithKeepAlive = false; // announce the id with a keep-alive as soon as connected
    QByteArray keepAliveData;
};

// A terminal in client mode: it connects to the program's server, answers the greeting with 0xB8,
// sends keep-alives and pushes punches, and answers the program's requests on the same connection.
// Only loopback addresses are accepted.
class SimClientConnector : public QObject {
    Q_OBJECT
public:
    SimClientConnector(std::shared_ptr<SimTerminal> terminal, QHostAddress host, quint16 port,
                       SimClientOptions options = {}, QObject *parent = nullptr);

    bool start();
    void stop();

    // Test hooks; run them on the simulator's thread.
    void punch(const terminals::AttendanceRecord &record, bool markNew = true);
    void raiseAlarm(bool on);
    void sendKeepAlive();
    void sendRaw(const QByteArray &bytes);
    void drop(); // closes the connection; it comes back after the reconnect delay

    bool isConnected() const { return m_connected; }
    int connects() const { return m_connects; }
    int keepAliveAnswers() const { return m_keepAliveAnswers; }

private:
    void connectNow();
    void onConnected();
    void onDisconnected();
    void onReadyRead();
    void write(const QByteArray &bytes);

    std::shared_ptr<SimTerminal> m_terminal;
    QHostAddress m_host;
    quint16 m_port;
    SimClientOptions m_options;
    QPointer<QTcpSocket> m_socket;
    SimWriter *m_writer = nullptr;
    terminals::FrameReader m_reader{terminals::FrameSource::Program};
    SimSession m_session;
    QTimer m_keepAlive;
    bool m_running = false;
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_connects{0};
    std::atomic<int> m_keepAliveAnswers{0};
};

} // namespace simterminal
