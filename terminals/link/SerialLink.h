#pragma once

#include "terminals/link/Link.h"

#include <QSerialPort>

namespace terminals {

constexpr qint32 kUsbSerialBaud = 57600; // USB virtual serial port (link 0)
constexpr qint32 kSerialLineBaud = 9600; // RS-232 / RS-485 line (link 2)

// Links 0 and 2: a serial port at the given speed, 8 data bits, no parity, one stop bit.
class SerialLink : public ILink {
public:
    SerialLink(QString devicePath, qint32 baudRate, LinkEnv env);
    ~SerialLink() override;

    bool open() override;
    void close() override;
    bool isOpen() const override;
    AttemptResult transact(const QByteArray &request, int responseTimeoutMs) override;

    QSerialPort &port() { return m_port; }

private:
    QString m_path;
    qint32 m_baud;
    LinkEnv m_env;
    QSerialPort m_port;
};

// Opens a serial port with the link's line settings; false (and closed) when it cannot.
bool OpenSerialPort(QSerialPort &port, const QString &devicePath, qint32 baudRate);

} // namespace terminals
