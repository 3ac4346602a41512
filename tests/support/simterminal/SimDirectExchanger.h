#pragma once

#include "support/simterminal/SimTerminal.h"
#include "terminals/link/PacketExchanger.h"
#include "terminals/protocol/FrameReader.h"

#include <memory>

namespace simterminal {

// Hands each request straight to a simulated terminal on the caller's thread, as one attempt of a
// link would: no transport, no delays. The terminal's fault rules still decide the outcome: silence
// and cut replies fail with no reply, a bad checksum fails with the broken reply in hand (so the
// caller sees that a reply came), and a dropped connection fails this and every later exchange.
// Unsolicited pushes and status reports before the reply are skipped, as the links skip them.
class SimDirectExchanger : public terminals::IPacketExchanger {
public:
    explicit SimDirectExchanger(std::shared_ptr<SimTerminal> terminal) : m_terminal(std::move(terminal)) {}

    bool ExchangePacket(const QByteArray &request, QByteArray &reply) override;

    bool dropped() const { return m_dropped; }
    int exchanges() const { return m_exchanges; }

private:
    std::shared_ptr<SimTerminal> m_terminal;
    SimSession m_session;
    bool m_dropped = false;
    int m_exchanges = 0;
};

} // namespace simterminal
