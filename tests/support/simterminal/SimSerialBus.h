#pragma once

#include "support/simterminal/SimTerminal.h"
#include "support/simterminal/SimWriter.h"
#include "terminals/protocol/FrameReader.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <vector>

namespace simterminal {

// A serial line with one or more terminals on it (RS-485 lets several share a line; only the
// addressed one answers). The line is a pseudo-terminal pair: the simulator holds the master, the
// program opens devicePath(). A line has no connections, so a session lasts until the line stays
// quiet for sessionIdleMs.
class SimSerialBus : public QObject {
    Q_OBJECT
public:
    explicit SimSerialBus(std::vector<std::shared_ptr<SimTerminal>> terminals, QObject *parent = nullptr);
    ~SimSerialBus() override;

    bool open();
    QString devicePath() const { return m_path; }
    void setSessionIdleMs(int ms) { m_sessionIdleMs = ms; }
    // The line's clock in milliseconds; a test that sets it makes the line quiet without waiting.
    void setClock(std::function<qint64()> nowMs);
    // Every answer given so far is on the line.
    bool allWritten() const;
    // Bytes on the line that no request asked for: pushes, garbage.
    void sendRaw(const QByteArray &bytes);

private:
    void onReadable();
    void onWritable();
    void write(const QByteArray &bytes);
    qint64 nowMs() const;

    std::vector<std::shared_ptr<SimTerminal>> m_terminals;
    std::vector<SimSession> m_sessions;
    int m_master = -1;
    int m_slave = -1; // kept open so the line stays up while the program has it closed
    QString m_path;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_outgoing;
    SimWriter *m_writer = nullptr;
    terminals::FrameReader m_reader{terminals::FrameSource::Program};
    QElapsedTimer m_uptime;
    std::function<qint64()> m_clock; // none: m_uptime
    qint64 m_lastFrameMs = 0;
    int m_sessionIdleMs = 60000;
};

} // namespace simterminal
