/*
 * Runs terminal discovery over a single UDP socket. DiscoveryEndpoints, defaulted or read from the
 * [UDP] section of an ini file, gives the target of outgoing datagrams and the local reply port.
 * search and sendSetting bind the socket on first use, and it stays bound until stop. Incoming
 * datagrams are read on readyRead, classified, and become terminalFound or settingAcknowledged
 * signals. Each signal is deduplicated through a set: terminals by MAC text and acknowledgements
 * by AcknowledgementKey.
 */
#include "terminals/discovery/UdpDiscovery.h"

#include "platform/IniFile.h"

#include <QNetworkDatagram>

namespace terminals::discovery {

namespace {

const QString kSection = QStringLiteral("UDP");

quint16 portSetting(const platform::IniFile &ini, const QString &key, quint16 fallback)
{
    // A stored value outside 0-65535 falls back to the default rather than being truncated into
    // another port.
    const int value = ini.readInteger(kSection, key, fallback);
    return value >= 0 && value <= 0xFFFF ? quint16(value) : fallback;
}

QHostAddress addressSetting(const platform::IniFile &ini, const QString &key, const QHostAddress &fallback)
{
    // An empty or unparsable text gives a null address and therefore the default.
    const QHostAddress address(ini.readString(kSection, key, QString()));
    return address.isNull() ? fallback : address;
}

} // namespace

DiscoveryEndpoints DiscoveryEndpoints::fromIni(const platform::IniFile &ini)
{
    DiscoveryEndpoints e;
    e.target = addressSetting(ini, QStringLiteral("TargetAddress"), e.target);
    e.targetPort = portSetting(ini, QStringLiteral("TargetPort"), e.targetPort);
    e.bindAddress = addressSetting(ini, QStringLiteral("BindAddress"), e.bindAddress);
    e.replyPort = portSetting(ini, QStringLiteral("ReplyPort"), e.replyPort);
    return e;
}

UdpDiscovery::UdpDiscovery(DiscoveryEndpoints endpoints, QObject *parent)
    : QObject(parent), m_endpoints(std::move(endpoints))
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &UdpDiscovery::readDatagrams);
}

bool UdpDiscovery::ensureBound(QString *error)
{
    if (m_socket.state() == QAbstractSocket::BoundState)
        return true;
    // The shared, reusable binding lets another socket bind the same reply port; port 0 takes any
    // free port, which localPort then reports.
    if (m_socket.bind(m_endpoints.bindAddress, m_endpoints.replyPort,
                      QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        return true;
    if (error)
        *error = m_socket.errorString();
    return false;
}

bool UdpDiscovery::search(QString *error)
{
    if (!ensureBound(error))
        return false;
    // Clearing before sending lets terminals that answered an earlier search be listed again.
    m_foundMacs.clear();
    const QByteArray request = SearchRequest();
    // Success means the whole datagram was written; a partial or failed write yields the socket's
    // error text.
    if (m_socket.writeDatagram(request, m_endpoints.target, m_endpoints.targetPort) == request.size())
        return true;
    if (error)
        *error = m_socket.errorString();
    return false;
}

bool UdpDiscovery::sendSetting(QByteArray &datagram, QString *error)
{
    bool sent = ensureBound(error);
    if (sent) {
        sent = m_socket.writeDatagram(datagram, m_endpoints.target, m_endpoints.targetPort) == datagram.size();
        if (!sent && error)
            *error = m_socket.errorString();
    }
    // Wiped whether or not the send worked, and even when binding failed.
    datagram.fill('\0'); // it carries the terminal's user name and password
    datagram.clear();
    return sent;
}

void UdpDiscovery::resetLists()
{
    m_foundMacs.clear();
    m_acknowledged.clear();
}

void UdpDiscovery::stop()
{
    m_socket.close();
}

bool UdpDiscovery::isListening() const
{
    return m_socket.state() == QAbstractSocket::BoundState;
}

quint16 UdpDiscovery::localPort() const
{
    return m_socket.localPort();
}

void UdpDiscovery::readDatagrams()
{
    while (m_socket.hasPendingDatagrams()) {
        // One byte more than kMaxDatagram is read so that an over-long datagram keeps a length
        // ClassifyDatagram refuses instead of being cut to a valid size.
        const QNetworkDatagram datagram = m_socket.receiveDatagram(kMaxDatagram + 1);
        handle(datagram.data(), datagram.senderAddress());
    }
}

void UdpDiscovery::handle(const QByteArray &datagram, const QHostAddress &sender)
{
    switch (ClassifyDatagram(datagram)) {
    case DatagramKind::SearchReply:
        if (const auto terminal = ParseSearchReply(datagram)) {
            // A terminal that answers twice within one search is reported only the first time.
            if (m_foundMacs.contains(terminal->mac))
                return;
            m_foundMacs.insert(terminal->mac);
            emit terminalFound(*terminal, sender);
        }
        return;
    case DatagramKind::SetAcknowledgement: {
        const QString key = AcknowledgementKey(datagram);
        // Repeated acknowledgements stay silent until forgetAcknowledgements or resetLists clears
        // the set.
        if (m_acknowledged.contains(key))
            return;
        m_acknowledged.insert(key);
        emit settingAcknowledged();
        return;
    }
    case DatagramKind::Ignored:
        return;
    }
}

} // namespace terminals::discovery
