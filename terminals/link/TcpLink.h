#pragma once

#include "core/database/TerminalKinds.h"
#include "terminals/link/Link.h"

#include <QTcpSocket>

#include <optional>

namespace terminals {

// The TCP port a terminal is reached on: a fingerprint terminal listens on 5010 (a stored 0 or
// 33302, the other kind's port, means 5010); any other device type, known or not, on 33302 (0 or
// 5010 mean 33302).
quint16 TcpPortFor(std::optional<core::DeviceType> deviceType, int commPort);

// Link 1: the program connects to the terminal.
class TcpLink : public ILink {
public:
    TcpLink(QString host, quint16 port, LinkEnv env);
    ~TcpLink() override;

    bool open() override;
    void close() override;
    bool isOpen() const override;
    AttemptResult transact(const QByteArray &request, int responseTimeoutMs) override;

private:
    QString m_host;
    quint16 m_port;
    LinkEnv m_env;
    QTcpSocket m_socket;
};

} // namespace terminals
