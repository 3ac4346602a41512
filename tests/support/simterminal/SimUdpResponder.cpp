/*
 * Simulates terminals on the UDP discovery protocol. readDatagrams hands each datagram to answer.
 * For command 0x02, answer sends one search reply per registered terminal; a 0x03 network setting
 * of 67 or 171 bytes goes to applySetting. Replies are A5 frames: header builds them, put and
 * putText fill them at fixed offsets, and appendCrc closes them. applySetting rewrites the
 * matching entry of m_terminals, so later searches report the new values. SimUdpOptions only
 * change how send delivers a reply: twice, or from the second socket.
 */
#include "support/simterminal/SimUdpResponder.h"

#include "terminals/protocol/Crc16.h"

#include <QNetworkDatagram>

namespace simterminal {

namespace {

// Appends the CRC16 of every byte so far, low byte first, so it must come after all other fields
// are written.
void appendCrc(QByteArray &frame)
{
    const quint16 crc = terminals::CalcCRC16(frame);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
}

// Copies the N bytes starting at offset; the frame must already hold offset + N bytes, which the
// zero-filled size from header gives.
template <size_t N>
void put(QByteArray &frame, int offset, const std::array<quint8, N> &bytes)
{
    for (size_t i = 0; i < N; ++i)
        frame[offset + int(i)] = char(bytes[i]);
}

// Longer texts are cut to width. Shorter ones leave header's zero fill after them, so "V1.2.3" in
// the 8-byte firmware field ends in two zero bytes.
void putText(QByteArray &frame, int offset, const QString &text, int width)
{
    const QByteArray bytes = text.toLatin1().left(width);
    frame.replace(offset, bytes.size(), bytes);
}

// A zero-filled frame of the given size: start byte 0xA5, the machine number big-endian in bytes 1
// to 4 (machine 5 gives 00 00 00 05), then the command and the return code.
QByteArray header(quint32 id, quint8 command, quint8 rc, int size)
{
    QByteArray frame(size, '\0');
    frame[0] = char(0xA5);
    frame[1] = char(id >> 24);
    frame[2] = char(id >> 16);
    frame[3] = char(id >> 8);
    frame[4] = char(id);
    frame[5] = char(command);
    frame[6] = char(rc);
    return frame;
}

// Reads at most width bytes and stops at the first zero byte, so a full 12-byte field with no
// terminator still gives all its text.
QString textAt(const QByteArray &d, int offset, int width)
{
    QByteArray bytes = d.mid(offset, width);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(bytes);
}

template <size_t N>
std::array<quint8, N> bytesAt(const QByteArray &d, int offset)
{
    std::array<quint8, N> out{};
    for (size_t i = 0; i < N; ++i)
        out[i] = quint8(d.at(offset + int(i)));
    return out;
}

} // namespace

SimUdpResponder::SimUdpResponder(QObject *parent) : QObject(parent)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &SimUdpResponder::readDatagrams);
}

bool SimUdpResponder::bind(const QHostAddress &address, quint16 port)
{
    // Both sockets must bind. The second takes an ephemeral port on the same address and sends
    // only when foreignSender is set.
    return m_socket.bind(address, port) && m_foreign.bind(address, 0);
}

QByteArray SimUdpResponder::searchReply(const SimUdpTerminal &t)
{
    // The length field counts the bytes after the 9-byte header and before the CRC: 72 - 9 = 63
    // for the short reply, 176 - 9 = 167 for the long one.
    const int dataLength = t.longReply ? 176 - 9 : 72 - 9;
    QByteArray frame = header(t.machineNo, 0x82, 0, t.longReply ? 176 : 72);
    frame[7] = char(dataLength >> 8);
    frame[8] = char(dataLength & 0xFF);
    putText(frame, 9, t.deviceType, 10);
    putText(frame, 19, t.serialNumber, 16);
    put(frame, 35, t.ip);
    put(frame, 39, t.mask);
    put(frame, 43, t.gateway);
    put(frame, 47, t.mac);
    put(frame, 53, t.serverIp);
    frame[57] = char(t.serverPort >> 8);
    frame[58] = char(t.serverPort & 0xFF);
    frame[59] = char(t.mode);
    putText(frame, 60, t.firmware, 8);
    // Only the long reply carries the DNS server at 72 and the URL at 76; the short one ends after
    // the firmware field.
    if (t.longReply) {
        put(frame, 72, t.dns);
        putText(frame, 76, t.serverUrl, 100);
    }
    appendCrc(frame);
    return frame;
}

void SimUdpResponder::readDatagrams()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket.receiveDatagram();
        answer(d.data(), d.senderAddress(), quint16(d.senderPort()));
    }
}

void SimUdpResponder::send(const QByteArray &datagram, const QHostAddress &to, quint16 port)
{
    // With foreignSender the reply leaves from the second socket's port, so it arrives from a port
    // other than the one the search was sent to.
    QUdpSocket &from = m_options.foreignSender ? m_foreign : m_socket;
    const int times = m_options.answerTwice ? 2 : 1;
    for (int i = 0; i < times; ++i)
        from.writeDatagram(datagram, to, port);
}

void SimUdpResponder::answer(const QByteArray &d, const QHostAddress &sender, quint16 senderPort)
{
    if (d.size() < 10 || quint8(d.at(0)) != 0xA5)
        return;
    // A set reply port receives every answer instead of the sender's own port.
    const quint16 port = m_replyPort ? m_replyPort : senderPort;
    if (quint8(d.at(5)) == 0x02) {
        ++m_searches;
        // The cut datagram goes out once, on the main socket, ahead of the real replies, whatever
        // answerTwice and foreignSender say. With no terminals it is cut from a reply with default
        // values.
        if (m_options.truncatedReply) {
            QByteArray cut = searchReply(m_terminals.empty() ? SimUdpTerminal{} : m_terminals.front()).left(20);
            m_socket.writeDatagram(cut, sender, port);
        }
        for (const SimUdpTerminal &t : m_terminals)
            send(searchReply(t), sender, port);
    } else if (quint8(d.at(5)) == 0x03 && (d.size() == 67 || d.size() == 171)) {
        applySetting(d, sender, port);
    }
}

void SimUdpResponder::applySetting(const QByteArray &d, const QHostAddress &to, quint16 toPort)
{
    ++m_settings;
    // Credentials are recorded before any MAC match, so a setting aimed at no known terminal still
    // counts and is kept.
    const QString user = textAt(d, 41, 12);
    const QString password = textAt(d, 53, 12);
    m_credentials.emplace_back(user, password);
    // The MAC at offset 20 picks the target. The first terminal with that MAC handles the setting;
    // when none matches, nothing is sent.
    const auto mac = bytesAt<6>(d, 20);
    for (size_t i = 0; i < m_terminals.size(); ++i) {
        SimUdpTerminal &t = m_terminals[i];
        if (t.mac != mac)
            continue; // another terminal's setting: silence
        // Wrong credentials leave the terminal unchanged and get a 9-byte 0x83 header with return
        // code 1, plus the CRC.
        if (user != t.userName || password != t.password) {
            QByteArray refused = header(t.machineNo, 0x83, 1, 9);
            appendCrc(refused);
            send(refused, to, toPort);
            return;
        }
        t.ip = bytesAt<4>(d, 8);
        t.mask = bytesAt<4>(d, 12);
        t.gateway = bytesAt<4>(d, 16);
        t.serverIp = bytesAt<4>(d, 26);
        t.serverPort = quint16(quint8(d.at(30)) << 8 | quint8(d.at(31)));
        t.mode = quint8(d.at(32));
        // Bytes 33 to 36 form the new machine number, big-endian.
        t.machineNo = quint32(quint8(d.at(33))) << 24 | quint32(quint8(d.at(34))) << 16
                      | quint32(quint8(d.at(35))) << 8 | quint8(d.at(36));
        if (d.size() == 171) {
            t.longReply = true;
            t.dns = bytesAt<4>(d, 65);
            t.serverUrl = textAt(d, 69, 100);
        }
        // The acknowledgement already carries the machine number just taken from the setting.
        QByteArray ack = header(t.machineNo, 0x83, 0, 9);
        appendCrc(ack);
        send(ack, to, toPort);
        emit settingApplied(int(i));
        return;
    }
}

} // namespace simterminal
