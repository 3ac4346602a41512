#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>
#include <atomic>
#include <vector>

namespace terminals {

// Which bytes of a frame the traffic log must not show: the communication password of the login,
// the PINs of user records, the terminal's own password on parameter page 1 and the Wi-Fi and
// mobile-network passwords. When anything is hidden, the checksum is hidden too, since it would
// let a short password be found by trying. fromProgram: the frame is a request.
std::vector<bool> SecretBytes(const QByteArray &frame, bool fromProgram);

// The log lines, without the line end: a request is "HH:mm:ss" then " XX" per byte; a reply is
// " XX" per byte; a reply with a wrong checksum is "E:" then " XX" per byte. Hidden bytes read "**".
QString TrafficRequestLine(const QByteArray &frame, const QDateTime &now);
QString TrafficReplyLine(const QByteArray &frame);
QString TrafficBadReplyLine(const QByteArray &frame);

// The terminal traffic log "Log/yyyy-mm-dd.txt" in the program folder, one file a day, lines ending
// in CR LF. It writes only while EnableLog is on and real-time monitoring is off. One writer for the
// whole program: the worker, the terminal server and the user-interface thread share it.
class TrafficLog {
public:
    static TrafficLog &instance();

    void setEnableLog(bool on) { m_enableLog = on; }
    void setRealTimeMode(bool on) { m_realTime = on; }
    bool writing() const { return m_enableLog && !m_realTime; }

    void request(const QByteArray &frame);
    void reply(const QByteArray &frame);
    void badReply(const QByteArray &frame);

    // The file of a day.
    static QString filePath(const QDate &day);

private:
    void append(const QString &line);

    std::atomic<bool> m_enableLog{false};
    std::atomic<bool> m_realTime{false};
    QMutex m_mutex;
    bool m_warned = false;
};

} // namespace terminals
