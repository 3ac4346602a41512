#pragma once

#include "terminals/commands/CommandContext.h"
#include "terminals/protocol/NetworkCodec.h"
#include "terminals/protocol/WirelessCodec.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace terminals {

// What the network dialog holds when OK is pressed: each field with its check box.
struct NetworkEdits {
    bool ipChecked = false, gatewayChecked = false, maskChecked = false, portChecked = false;
    bool modeChecked = false, serverIpChecked = false, urlChecked = false, dnsChecked = false;
    QString ip, gateway, mask, port, serverIp, url, dns;
    int mode = 0;         // the working mode's item index
    WifiSettings wifi;    // the Wi-Fi group's name and password
};

// What the single-terminal network step read; the base of every write.
struct NetworkRead {
    QByteArray netParams; // the 27-byte record of 0x3A
    TDDNS ddns;           // as read when mode 2 was chosen
    bool ddnsRead = false; // the DDNS record was read: only a record read may be written back
    WifiSettings wifi;    // as read by the network step or when mode 3 was chosen
};

// The checked fields, validated before anything is written.
struct NetworkChangePlan {
    // DdnsNotRead: server URL or DNS checked, but the terminal's DDNS record was never read.
    enum class Field { None, Ip, Gateway, Mask, ServerIp, Dns, DdnsNotRead };
    Field invalid = Field::None;             // the first field that cannot be written
    std::optional<WifiSettings> wifi;        // mode 3 with a changed name or password
    std::optional<TDDNS> ddns;               // server URL or DNS checked
    std::optional<QByteArray> netParams;     // some field checked
    QString portShown;                       // the port as written ("5010" for one that is not a number)
    bool sendsNothing() const { return !wifi && !ddns && !netParams; }
};

// An address the terminal can take: four decimal parts of 0-255, not 255.255.255.255.
bool ValidTerminalAddress(const QString &text);

// Validates every checked address field first, then that a DDNS change has the record read to
// build on: one refused field gives a plan that writes nothing.
NetworkChangePlan PlanNetworkChange(const NetworkEdits &edits, const NetworkRead &read);

// Writes the plan on the open link: Wi-Fi, then dynamic DNS (their results do not stop the rest),
// then the network record. True when the network record was written (or had nothing to write).
bool ApplyNetworkChange(const CommandContext &ctx, const NetworkChangePlan &plan);

} // namespace terminals
