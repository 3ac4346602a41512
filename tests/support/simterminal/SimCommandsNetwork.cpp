// The network record, dynamic DNS, Wi-Fi, mobile network and the hardware address.

#include "support/simterminal/SimTerminal.h"

#include "terminals/protocol/CommandCodes.h"

using namespace terminals;

namespace simterminal {

namespace {

// Cuts at the first zero byte; without one, the field is returned whole.
QByteArray upToZero(const QByteArray &field)
{
    const qsizetype end = field.indexOf('\0');
    return end < 0 ? field : field.left(end);
}

} // namespace

void installNetworkCommands(SimTerminal &t)
{
    // Answers the stored record exactly as it was last written or set.
    t.registerCommand(cmd::ReadNetwork, [](SimRequest &r) { return SimReply::ok(r.state.network); });
    t.registerCommand(cmd::WriteNetwork, [](SimRequest &r) {
        if (r.frame.data.size() != 27)
            return SimReply::refuse();
        // Only exactly 27 bytes are accepted, and they replace the old record whole.
        r.state.network = r.frame.data; // the endpoint stays as it is
        return SimReply::ok();
    });
    t.registerCommand(cmd::ReadDdns, [](SimRequest &r) { return SimReply::ok(r.state.ddns); });
    t.registerCommand(cmd::WriteDdns, [](SimRequest &r) {
        if (r.frame.data.size() != 104)
            return SimReply::refuse();
        r.state.ddns = r.frame.data;
        return SimReply::ok();
    });
    t.registerCommand(cmd::ReadWifi, [](SimRequest &r) {
        // Both Wi-Fi commands need wifiSupported and a leading subcommand byte 0x01.
        if (!r.state.wifiSupported || r.frame.data != QByteArray(1, '\x01'))
            return SimReply::refuse();
        // The name and the password are each padded or cut to 64 bytes, which makes a 128-byte
        // answer.
        return SimReply::ok(r.state.wifiName.leftJustified(64, '\0', true) + r.state.wifiPassword.leftJustified(64, '\0', true));
    });
    t.registerCommand(cmd::WriteWifi, [](SimRequest &r) {
        const QByteArray &d = r.frame.data;
        // The layout is 0x01, a 64-byte name and a 64-byte password; both are stored without their
        // trailing zeros.
        if (!r.state.wifiSupported || d.size() != 129 || d[0] != '\x01')
            return SimReply::refuse();
        r.state.wifiName = upToZero(d.mid(1, 64));
        r.state.wifiPassword = upToZero(d.mid(65, 64));
        return SimReply::ok();
    });
    t.registerCommand(cmd::ReadMobileNetwork, [](SimRequest &r) {
        // Layout 1 answers 108 bytes and any other layout 80; the stored data is zero-padded or
        // cut to fit.
        return SimReply::ok(r.state.mobile.leftJustified(r.state.mobileLayout == 1 ? 108 : 80, '\0', true));
    });
    t.registerCommand(cmd::WriteMobileNetwork, [](SimRequest &r) {
        const qsizetype size = r.frame.data.size();
        if (size != 108 && size != 80)
            return SimReply::refuse();
        r.state.mobile = r.frame.data;
        // The layout follows the size of the last write, so a later read answers at the same size.
        r.state.mobileLayout = size == 108 ? 1 : 2;
        return SimReply::ok();
    });
    // Answers the stored hardware address as it is.
    t.registerCommand(cmd::ReadMac, [](SimRequest &r) { return SimReply::ok(r.state.mac); });
}

} // namespace simterminal
