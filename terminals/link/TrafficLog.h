#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>
#include <atomic>
#include <vector>

namespace core {
struct TBaseSet;
}

namespace terminals {

// Which bytes of a frame the traffic log must not show: the communication password of the login,
// the PINs of user records, the terminal's own password on parameter page 1 and the Wi-Fi and
// mobile-network passwords. When anything is hidden, the checksum is hidden too, since it would
// let a short password be found by trying. fromProgram: the frame is a request. The frame may be
// only the head of a longer one: the positions follow the length its header announces.
std::vector<bool> SecretBytes(const QByteArray &frame, bool fromProgram);

// The log lines, without the line end: a request is "HH:mm:ss" then " XX" per byte; a reply is
// " XX" per byte; a reply with a wrong checksum is "E:" then " XX" per byte. Hidden bytes read "**".
QString TrafficRequestLine(const QByteArray &frame, const QDateTime &now);
QString TrafficReplyLine(const QByteArray &frame);
// A bad frame shows at most its first kBadFrameShown bytes, then " ... (N bytes)" when it was
// longer: `bytes` may be only its head, `span` its whole length (-1: from the length in its header).
QString TrafficBadReplyLine(const QByteArray &bytes, qsizetype span = -1);
constexpr qsizetype kBadFrameShown = 32;

// The terminal traffic log "Log/yyyy-mm-dd.txt" in the program folder, one file a day, lines ending
// in CR LF. It writes only while EnableLog is on and real-time monitoring is off. One writer for the
// whole program: the worker, the terminal server and the user-interface thread share it. The day's
// file stays open; once it reaches the size limit one line says so and nothing more is written
// that day.
class TrafficLog {
public:
    static TrafficLog &instance();

    void setEnableLog(bool on) { m_enableLog = on; }
    void setRealTimeMode(bool on) { m_realTime = on; }
    bool writing() const { return m_enableLog && !m_realTime; }
    // [CommSetting] EnableLog and TrafficLogLimitMB, and the language's text of the limit line.
    void applySettings(const core::TBaseSet &settings);
    void setSizeLimit(qint64 bytes, const QString &limitLine);

    void request(const QByteArray &frame);
    void reply(const QByteArray &frame);
    void badReply(const QByteArray &bytes, qsizetype span = -1);
    // The bad frames of one connection that were not written one by one.
    void suppressedBadFrames(qint64 count, qint64 bytes);

    // The file of a day.
    static QString filePath(const QDate &day);

private:
    void append(const QString &line);
    void openDay(const QString &path);

    std::atomic<bool> m_enableLog{false};
    std::atomic<bool> m_realTime{false};
    QMutex m_mutex;
    QFile m_file; // the day's file, while it is written
    QString m_path;
    qint64 m_size = 0;
    qint64 m_limit = qint64(100) << 20;
    QString m_limitLine;
    bool m_full = false;
    bool m_warned = false;
};

} // namespace terminals
