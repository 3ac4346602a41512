#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace core {

// "UpdateClient.ini" of the program folder, shared with the separate updater:
//   [Server]     URL (ends in "/"), NeverPrompt ("1": never check), PromptDate (yyyymmdd)
//   [CurrentVer] Version (the text shown), VerNumber (the number compared)
QString updateClientIniPath();

// [CurrentVer] Version, "1.0.0.0" by default: the status bar and the about box show it.
QString GetCurrentVersion();

// A version number: a decimal integer of 64 bits (an optional sign, surrounding blanks allowed).
std::optional<qint64> parseVersionNumber(const QString &text);

// Once per start: ten seconds (on the program's clock) after start(), asks the update server for
// "Upgrade.html?v=<current number>", keeps the answer as "Upgrade.html" in the program folder
// and reads its [NewVersion] VerNumber. finished() tells whether that number is greater than
// the current one. Any failure (no network, an error status, an answer over kMaxReplyBytes, a
// version that is not a number) is quiet: no update.
class TUpdateCheck : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxReplyBytes = qint64{64} * 1024;
    static constexpr int kDelaySeconds = 10;
    static constexpr int kTransferTimeoutMs = 30000;

    explicit TUpdateCheck(QObject *parent = nullptr);
    ~TUpdateCheck() override;

    void start();
    bool isRunning() const { return m_state != State::Idle && m_state != State::Done; }
    bool updateAvailable() const { return m_available; }

public slots:
    // Looks at the clock: once the delay has passed, the check runs. A timer calls it while waiting.
    void tick();

signals:
    void requestStarted(const QUrl &url);
    void finished(bool updateAvailable);

private:
    enum class State { Idle, Waiting, Requesting, Done };
    void check();
    void replyFinished();
    void finish(bool available);

    State m_state = State::Idle;
    QDateTime m_due;
    QTimer m_timer;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr;
    QByteArray m_body;
    qint64 m_currentNumber = 0;
    bool m_tooLarge = false;
    bool m_available = false;
};

} // namespace core
