/*
 * Runs a delayed, one-time update check. start() moves the object from Idle to Waiting with a due
 * time on the program clock, and a 500 ms timer calls tick() until that time has passed. check()
 * reads UpdateClient.ini, gives up quietly on any unusable setting and otherwise sends one GET,
 * gathering the body chunk by chunk under a size cap. replyFinished() saves the body as
 * Upgrade.html, reads it as an ini file and compares its version number with the current one.
 * finish() is the single exit: it sets Done, which is never left, so a later start() does nothing.
 */
#include "core/update/UpdateCheck.h"

#include "core/settings/CoreSettings.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/MadeFiles.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace core {

namespace {

int todayNumber()
{
    // The date's yyyyMMdd digits read as one integer, so a later day is always a larger number and
    // two days can be subtracted as check() does.
    return platform::Clock::now().date().toString(QStringLiteral("yyyyMMdd")).toInt();
}

} // namespace

QString updateClientIniPath()
{
    return platform::appFile(QStringLiteral("UpdateClient.ini"));
}

QString GetCurrentVersion()
{
    const platform::IniFile ini(updateClientIniPath());
    return CoreSettings::UpdateVersion.read(ini);
}

std::optional<qint64> parseVersionNumber(const QString &text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

TUpdateCheck::TUpdateCheck(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &TUpdateCheck::tick);
}

TUpdateCheck::~TUpdateCheck()
{
    if (m_reply) {
        // Disconnecting first keeps abort(), which emits finished, from calling replyFinished() on
        // an object that is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void TUpdateCheck::start()
{
    if (m_state != State::Idle)
        return;
    m_state = State::Waiting;
    m_due = platform::Clock::now().addSecs(kDelaySeconds);
    m_timer.start();
}

void TUpdateCheck::tick()
{
    // Early ticks and ticks after the wait are ignored. The timer stops before check() so that the
    // check runs only once.
    if (m_state != State::Waiting || platform::Clock::now() < m_due)
        return;
    m_timer.stop();
    check();
}

void TUpdateCheck::check()
{
    m_available = false;
    const platform::IniFile ini(updateClientIniPath());
    const QString url = CoreSettings::UpdateServerUrl.read(ini);
    if (CoreSettings::UpdateNeverPrompt.read(ini).trimmed() == QLatin1String("1"))
        return finish(false);
    // A PromptDate later than today skips the check. Today's date, which UpdateThreadDone writes,
    // or an earlier one lets it run.
    if (todayNumber() - CoreSettings::UpdatePromptDate.read(ini) < 0)
        return finish(false);
    const auto current = parseVersionNumber(CoreSettings::UpdateVerNumber.read(ini));
    if (!current)
        return finish(false);
    m_currentNumber = *current;

    const QUrl address(url + QStringLiteral("Upgrade.html?v=") + QString::number(m_currentNumber));
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return finish(false); // no server configured: nothing to ask

    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    request.setTransferTimeout(kTransferTimeoutMs);
    m_body.clear();
    m_tooLarge = false;
    m_state = State::Requesting;
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        m_body += m_reply->readAll();
        // m_tooLarge is set before abort() so that replyFinished(), reached through the aborted
        // reply's finished signal, gives up on it.
        if (m_body.size() > kMaxReplyBytes) {
            m_tooLarge = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &TUpdateCheck::replyFinished);
    emit requestStarted(address);
}

void TUpdateCheck::replyFinished()
{
    QNetworkReply *reply = m_reply;
    // m_reply is cleared first so that the destructor never aborts a finished reply. deleteLater
    // is used because this runs inside that reply's own signal.
    m_reply = nullptr;
    reply->deleteLater();
    if (m_tooLarge || reply->error() != QNetworkReply::NoError)
        return finish(false);
    m_body += reply->readAll();
    if (m_body.size() > kMaxReplyBytes)
        return finish(false);

    const QString page = platform::appFile(QStringLiteral("Upgrade.html"));
    if (!platform::saveFile(page, m_body))
        return finish(false);
    const platform::IniFile answer(page);
    const auto offered = parseVersionNumber(answer.readString(QStringLiteral("NewVersion"), QStringLiteral("VerNumber"), QStringLiteral("0")));
    finish(offered && *offered > m_currentNumber);
}

void TUpdateCheck::finish(bool available)
{
    m_state = State::Done;
    m_available = available;
    emit finished(available);
}

} // namespace core
