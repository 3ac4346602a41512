/*
 * Turns the database's COM numbers into device paths, using the Att.ini map or the ttyS rule.
 * Lists this computer's serial ports with those numbers, and finds the port on which a terminal
 * answers a greeting probe. SystemComPorts puts the unnumbered devices first and then the numbered
 * ones in ascending order. FindTerminalComPort walks that list backwards, calling ProbeComPort on
 * each port, so the highest COM numbers are tried first and the unnumbered devices last.
 */
#include "terminals/link/ComPorts.h"

#include "core/settings/SettingsKeys.h"
#include "platform/IniFile.h"
#include "terminals/link/SerialLink.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/Frame.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

namespace terminals {

namespace {
constexpr qsizetype kProbeReplySize = 17;
} // namespace

ComPortMap ReadComPortMap(const platform::IniFile &attIni)
{
    // Keys are trimmed and matched without regard to case, so "com3" counts; entries with number 0
    // or an empty path are skipped.
    static const QRegularExpression comKey(QStringLiteral("^COM([0-9]+)$"), QRegularExpression::CaseInsensitiveOption);
    ComPortMap map;
    for (const QString &key : attIni.keys(QLatin1String(core::SettingsKeys::CommSetting))) {
        const QRegularExpressionMatch m = comKey.match(key.trimmed());
        if (!m.hasMatch())
            continue;
        const QString path = attIni.readString(QLatin1String(core::SettingsKeys::CommSetting), key).trimmed();
        const int number = m.captured(1).toInt();
        if (number > 0 && !path.isEmpty())
            map.insert(number, path);
    }
    return map;
}

QString ComDevicePath(int comNumber, const ComPortMap &map)
{
    if (comNumber < 1)
        return {};
    // For example, an unmapped COM 2 gives /dev/ttyS1; numbers below 1 give an empty path.
    return map.value(comNumber, QStringLiteral("/dev/ttyS%1").arg(comNumber - 1));
}

QList<ComPort> SystemComPorts(const ComPortMap &map)
{
    static const QRegularExpression ttyS(QStringLiteral("^/dev/ttyS([0-9]+)$"));
    QMap<int, QString> numbered;
    QStringList unnumbered;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString path = info.systemLocation();
        // An unmapped path gets 0. A ttyS device takes n+1 only when no mapping already claims
        // that number: with COM2 mapped to /dev/ttyUSB0, /dev/ttyS1 stays unnumbered.
        int number = map.key(path, 0);
        if (number == 0) {
            const QRegularExpressionMatch m = ttyS.match(path);
            if (m.hasMatch() && !map.contains(m.captured(1).toInt() + 1))
                number = m.captured(1).toInt() + 1;
        }
        if (number > 0)
            numbered.insert(number, path);
        else
            unnumbered << path;
    }
    // Mapped devices that exist but are not listed are added; a number already held by a listed
    // device keeps that device.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!numbered.contains(it.key()) && QFileInfo::exists(it.value()))
            numbered.insert(it.key(), it.value());
    }
    QList<ComPort> ports;
    for (const QString &path : unnumbered)
        ports << ComPort{0, path};
    for (auto it = numbered.cbegin(); it != numbered.cend(); ++it)
        ports << ComPort{it.key(), it.value()};
    return ports;
}

bool ProbeComPort(const ComPort &port, quint32 terminalId, const LinkEnv &env)
{
    QSerialPort serial;
    if (!OpenSerialPort(serial, port.path, kUsbSerialBaud))
        return false;
    // Bytes that arrived while the port settled are discarded, so they are not counted toward the
    // reply.
    WaitSliced(env.timings.serialSettleMs, env);
    serial.readAll();
    const QByteArray probe = BuildRequest(terminalId, cmd::Greeting);
    serial.write(probe);
    QElapsedTimer quiet;
    quiet.start();
    // Sending waits at most probeSilenceMs, in 100 ms slices, so a cancellation is noticed.
    while (serial.bytesToWrite() > 0 && quiet.elapsed() < env.timings.probeSilenceMs && !env.isCancelled())
        serial.waitForBytesWritten(100);

    QByteArray received;
    quiet.restart();
    while (!env.isCancelled()) {
        // The timer restarts whenever bytes arrive, so a slow but steady reply can take longer
        // than probeSilenceMs in total.
        const qint64 left = env.timings.probeSilenceMs - quiet.elapsed();
        if (left <= 0)
            break;
        if (serial.bytesAvailable() == 0 && !serial.waitForReadyRead(int(qMin<qint64>(left, 100))))
            continue;
        received += serial.readAll();
        quiet.restart();
        // More than 17 bytes fails the probe; exactly 17 decides by the byte at index 5; fewer
        // keep waiting.
        if (received.size() > kProbeReplySize)
            break;
        if (received.size() == kProbeReplySize)
            return quint8(received[5]) == cmd::GreetingReply;
    }
    return false;
}

std::optional<ComPort> FindTerminalComPort(const QList<ComPort> &ports, quint32 terminalId, const LinkEnv &env)
{
    for (qsizetype i = ports.size() - 1; i >= 0; --i) {
        if (env.isCancelled())
            break;
        if (ProbeComPort(ports[i], terminalId, env))
            return ports[i];
    }
    return std::nullopt;
}

} // namespace terminals
