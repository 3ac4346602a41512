/*
 * Implements the serial links over QSerialPort. OpenSerialPort opens and configures the port.
 * open() adds a settle wait after a successful open. transact() hands each attempt to
 * ExchangeOverStream with a write bound that grows with the frame length.
 */
#include "terminals/link/SerialLink.h"

#include "terminals/link/StreamExchange.h"

namespace terminals {

bool OpenSerialPort(QSerialPort &port, const QString &devicePath, qint32 baudRate)
{
    // Closing first lets the same port object be reopened on a new path.
    port.close();
    port.setPortName(devicePath);
    if (devicePath.isEmpty() || !port.open(QIODevice::ReadWrite))
        return false;
    const bool set = port.setBaudRate(baudRate) && port.setDataBits(QSerialPort::Data8)
        && port.setParity(QSerialPort::NoParity) && port.setStopBits(QSerialPort::OneStop)
        && port.setFlowControl(QSerialPort::NoFlowControl);
    // If any line setting is refused, the port is closed again, so a false result never leaves it
    // half set up.
    if (!set) {
        port.close();
        return false;
    }
    return true;
}

SerialLink::SerialLink(QString devicePath, qint32 baudRate, LinkEnv env)
    : m_path(std::move(devicePath)), m_baud(baudRate), m_env(std::move(env))
{
}

SerialLink::~SerialLink()
{
    m_port.close();
}

bool SerialLink::open()
{
    if (!OpenSerialPort(m_port, m_path, m_baud))
        return false;
    // The result of the settle wait is ignored, so a cancellation during it still reports the port
    // as open.
    WaitSliced(m_env.timings.serialSettleMs, m_env);
    return true;
}

void SerialLink::close()
{
    m_port.close();
}

bool SerialLink::isOpen() const
{
    return m_port.isOpen();
}

AttemptResult SerialLink::transact(const QByteArray &request, int responseTimeoutMs)
{
    if (!isOpen())
        return AttemptResult::of(AttemptResult::Outcome::LinkLost);
    // A long frame takes its time on a slow line: 10 bits a byte, plus the reply time-out.
    const qint64 sendingMs = qint64(request.size()) * 10 * 1000 / qMax(1, m_baud);
    // Example: 100 bytes at 9600 baud take 100*10*1000/9600 = 104 ms, so the write bound is 104 ms
    // plus the timeout. The port counts as down once it is closed or reports a resource error.
    return ExchangeOverStream(m_port, request, responseTimeoutMs, int(sendingMs) + responseTimeoutMs, m_env,
                              [this] { return m_port.isOpen() && m_port.error() != QSerialPort::ResourceError; });
}

} // namespace terminals
