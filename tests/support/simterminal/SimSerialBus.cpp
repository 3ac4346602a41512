/*
 * Simulates terminals that share one serial line, using a pseudo-terminal pair. Frames the program
 * writes to the slave side are read from the master and offered to each terminal in turn. The
 * first non-empty answer goes through a SimWriter back onto the master. Bytes the line cannot take
 * yet wait in a buffer that a write notifier drains. Sessions are reset when the gap between
 * frames exceeds the idle limit, measured on a clock a test may replace.
 */
#include "support/simterminal/SimSerialBus.h"

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace terminals;

namespace simterminal {

SimSerialBus::SimSerialBus(std::vector<std::shared_ptr<SimTerminal>> terminals, QObject *parent)
    : QObject(parent), m_terminals(std::move(terminals)), m_sessions(m_terminals.size())
{
}

SimSerialBus::~SimSerialBus()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

bool SimSerialBus::open()
{
    char name[128] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
        return false;
    m_path = QString::fromLocal8Bit(name);
    // Non-blocking, so the read and write loops stop on EAGAIN instead of stalling the simulator's
    // thread.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &SimSerialBus::onReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // Enabled only while unwritten bytes remain, since a writable descriptor would otherwise keep
    // triggering it.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &SimSerialBus::onWritable);
    m_writer = new SimWriter([this](const QByteArray &b) { write(b); }, [] {}, this);
    m_uptime.start();
    m_lastFrameMs = nowMs();
    return true;
}

void SimSerialBus::setClock(std::function<qint64()> nowMs)
{
    m_clock = std::move(nowMs);
    // Restarts the idle measurement on the new clock, so the next frame is not compared with a
    // time taken from the old one.
    m_lastFrameMs = this->nowMs();
}

qint64 SimSerialBus::nowMs() const
{
    return m_clock ? m_clock() : m_uptime.elapsed();
}

bool SimSerialBus::allWritten() const
{
    return !m_writer->pending() && m_outgoing.isEmpty();
}

void SimSerialBus::sendRaw(const QByteArray &bytes) { m_writer->send({{bytes}}); }

void SimSerialBus::onReadable()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;
        m_reader.append(QByteArrayView(buf, n));
    }
    while (auto item = m_reader.next()) {
        if (item->verdict != FrameReader::Verdict::Frame)
            continue;
        const qint64 now = nowMs();
        // The test is strictly greater: with the 60000 default, a frame 61000 ms after the last
        // one resets every session, while one exactly 60000 ms after does not.
        if (now - m_lastFrameMs > m_sessionIdleMs)
            std::fill(m_sessions.begin(), m_sessions.end(), SimSession{});
        m_lastFrameMs = now;
        for (size_t i = 0; i < m_terminals.size(); ++i) {
            SimAnswer answer = m_terminals[i]->handle(item->frame, m_sessions[i]);
            // A terminal addressed by another id answers nothing, and so does a Silence fault; in
            // both cases the next terminal is asked.
            if (answer.empty())
                continue;
            for (SimOutput &out : answer)
                out.closeAfter = false; // a line cannot be dropped
            m_writer->send(answer);
            break; // one terminal answers, also to a probe on id 0
        }
    }
}

void SimSerialBus::write(const QByteArray &bytes)
{
    m_outgoing += bytes;
    onWritable();
}

void SimSerialBus::onWritable()
{
    while (!m_outgoing.isEmpty()) {
        const ssize_t n = ::write(m_master, m_outgoing.constData(), size_t(m_outgoing.size()));
        if (n <= 0)
            break; // EAGAIN: wait until the program reads
        m_outgoing.remove(0, n);
    }
    m_writeNotifier->setEnabled(!m_outgoing.isEmpty());
}

} // namespace simterminal
