#pragma once

#include "terminals/discovery/DiscoveryFrames.h"

#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QUdpSocket>

namespace platform {
class IniFile;
}

namespace terminals::discovery {

// Where the search goes and where replies arrive. Att.ini [UDP] "TargetAddress" (default
// 255.255.255.255), "TargetPort" (5050), "ReplyPort" (5060), "BindAddress" (every interface).
struct DiscoveryEndpoints {
    QHostAddress target = QHostAddress::Broadcast;
    quint16 targetPort = 5050;
    QHostAddress bindAddress = QHostAddress::AnyIPv4;
    quint16 replyPort = 5060; // 0: any free port
    static DiscoveryEndpoints fromIni(const platform::IniFile &ini);
};

// The search for terminals on the local network and the network-setting datagram, on the
// user-interface thread. The socket binds on the first search and stays until stop(). Each search
// lists a terminal (by MAC) once; each opening of the setting dialog announces an acknowledgement
// (by its first 11 bytes) once. Datagrams of any other shape are dropped.
class UdpDiscovery : public QObject {
    Q_OBJECT
public:
    explicit UdpDiscovery(DiscoveryEndpoints endpoints = {}, QObject *parent = nullptr);

    void setEndpoints(const DiscoveryEndpoints &endpoints) { m_endpoints = endpoints; }
    // Forgets the terminals found and broadcasts the search. False with the socket's error text.
    bool search(QString *error = nullptr);
    // Sends a network-setting datagram built by BuildNetworkSetting; the datagram is wiped afterwards.
    bool sendSetting(QByteArray &datagram, QString *error = nullptr);
    // A new setting dialog: acknowledgements are announced again.
    void forgetAcknowledgements() { m_acknowledged.clear(); }
    // Forgets both lists (start-up).
    void resetLists();
    void stop();
    bool isListening() const;
    quint16 localPort() const;

signals:
    void terminalFound(const terminals::discovery::DiscoveredTerminal &terminal, const QHostAddress &sender);
    void settingAcknowledged();

private:
    bool ensureBound(QString *error);
    void readDatagrams();
    void handle(const QByteArray &datagram, const QHostAddress &sender);

    DiscoveryEndpoints m_endpoints;
    QUdpSocket m_socket;
    QSet<QString> m_foundMacs;
    QSet<QString> m_acknowledged;
};

} // namespace terminals::discovery
