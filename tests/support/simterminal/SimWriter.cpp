/*
 * Queues each output of an answer with its due time and writes it once due, rearming a single-shot
 * timer for the next one.
 */
#include "support/simterminal/SimWriter.h"

namespace simterminal {

SimWriter::SimWriter(std::function<void(const QByteArray &)> write, std::function<void()> close, QObject *parent)
    : QObject(parent), m_write(std::move(write)), m_close(std::move(close))
{
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SimWriter::drain);
}

void SimWriter::send(const SimAnswer &answer)
{
    for (const SimOutput &out : answer) {
        // Pauses add up after the last queued output. Delays of 100 and 50 sent at 0 fall due at
        // 100 and 150, and an output sent at 120 with no delay still waits until 150, so order is
        // kept.
        const qint64 due = std::max(m_clock.elapsed(), m_lastDue) + out.delayMs;
        m_lastDue = due;
        m_queue.push_back({out, due});
    }
    drain();
}

void SimWriter::drain()
{
    while (!m_queue.empty() && m_queue.front().due <= m_clock.elapsed()) {
        const SimOutput out = m_queue.front().out;
        m_queue.pop_front();
        if (!out.bytes.isEmpty())
            m_write(out.bytes);
        // Closing drops everything still queued, even outputs already due.
        if (out.closeAfter) {
            m_queue.clear();
            m_close();
            return;
        }
    }
    if (!m_queue.empty())
        m_timer.start(int(std::max<qint64>(0, m_queue.front().due - m_clock.elapsed())));
}

} // namespace simterminal
