#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <array>
#include <vector>

namespace simterminal {

// The network identity one simulated terminal reports to a search.
struct SimUdpTerminal {
    quint32 machineNo = 1;
    QString deviceType = QStringLiteral("FP-800");
    QString serialNumber = QStringLiteral("SN0001");
    std::array<quint8, 4> ip{192, 168, 1, 201};
    std::array<quint8, 4> mask{255, 255, 255, 0};
    std::array<quint8, 4> gateway{192, 168, 1, 1};
    std::array<quint8, 6> mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::array<quint8, 4> serverIp{192, 168, 1, 10};
    quint16 serverPort = 5010;
    quint8 mode = 0;
    QString firmware = QStringLiteral("V1.2.3");
    bool longReply = false; // 178 bytes with DNS and URL
    std::array<quint8, 4> dns{8, 8, 8, 8};
    QString serverUrl = QStringLiteral("att.example.org");
    QString userName = QStringLiteral("admin"); // the set-up credentials
    QString password = QStringLiteral("68093");
};

// How the responder misbehaves.
struct SimUdpOptions {
    bool answerTwice = false;     // each search reply and acknowledgement is sent twice
    bool truncatedReply = false;  // a 20-byte 0x82 datagram before the replies
    bool foreignSender = false;   // the replies come from another socket (another "host")
};

// Terminals answering the search and the network setting over UDP, as A5-framed datagrams. It
// binds 127.0.0.1 on an ephemeral port; replies go to the sender's address on replyPort (0: the
// sender's own port). The credentials of every setting received are kept for assertions.
class SimUdpResponder : public QObject {
    Q_OBJECT
public:
    explicit SimUdpResponder(QObject *parent = nullptr);

    bool bind(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const { return m_socket.localPort(); }
    void setReplyPort(quint16 port) { m_replyPort = port; }
    void setOptions(const SimUdpOptions &options) { m_options = options; }
    void addTerminal(const SimUdpTerminal &terminal) { m_terminals.push_back(terminal); }
    const SimUdpTerminal &terminal(int index) const { return m_terminals.at(size_t(index)); }

    int searchesReceived() const { return m_searches; }
    int settingsReceived() const { return m_settings; }
    // The user name and password of each setting received, in order.
    const std::vector<std::pair<QString, QString>> &receivedCredentials() const { return m_credentials; }

    // The reply a terminal sends to a search (74 or 178 bytes).
    static QByteArray searchReply(const SimUdpTerminal &terminal);

signals:
    void settingApplied(int terminalIndex);

private:
    void readDatagrams();
    void answer(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort);
    void applySetting(const QByteArray &datagram, const QHostAddress &to, quint16 toPort);
    void send(const QByteArray &datagram, const QHostAddress &to, quint16 port);

    QUdpSocket m_socket;
    QUdpSocket m_foreign;
    quint16 m_replyPort = 0;
    SimUdpOptions m_options;
    std::vector<SimUdpTerminal> m_terminals;
    int m_searches = 0;
    int m_settings = 0;
    std::vector<std::pair<QString, QString>> m_credentials;
};

} // namespace simterminal
