#pragma once

#include <QByteArray>

namespace terminals {

// Carries one request frame and its reply over the open link to the current terminal, with the
// link's attempts, time-outs and reply acceptance rules. Command functions are written against
// this, so they run the same over every link and against scripted links in tests.
class IPacketExchanger {
public:
    virtual ~IPacketExchanger() = default;
    // True when a complete reply with a correct checksum is in reply; the caller checks the reply
    // command and return code. False with bytes in reply: a reply came but was broken (wrong
    // checksum), which the batched reads answer with their repeat request.
    virtual bool ExchangePacket(const QByteArray &request, QByteArray &reply) = 0;
};

} // namespace terminals
