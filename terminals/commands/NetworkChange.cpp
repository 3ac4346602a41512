/*
 * Turns the network dialog's checked fields into a NetworkChangePlan, then writes that plan to the
 * terminal. PlanNetworkChange does all validation and record building without touching the link,
 * and builds every write on what NetworkRead holds. ApplyNetworkChange sends only the parts the
 * plan holds, through the NetworkCommands writers.
 */
#include "terminals/commands/NetworkChange.h"

#include "terminals/commands/NetworkCommands.h"

namespace terminals {

namespace {

constexpr int kDefaultPort = 5010;

void putAddress(QByteArray &record, int offset, const QString &text)
{
    // Precondition: the text must parse as an address. PlanNetworkChange calls this only after
    // validating every checked address.
    const std::array<quint8, 4> parts = *ParseIpv4(text);
    for (int i = 0; i < 4; ++i)
        record[offset + i] = char(parts[i]);
}

} // namespace

bool ValidTerminalAddress(const QString &text)
{
    const std::optional<std::array<quint8, 4>> parts = ParseIpv4(text);
    return parts && *parts != std::array<quint8, 4>{255, 255, 255, 255};
}

NetworkChangePlan PlanNetworkChange(const NetworkEdits &e, const NetworkRead &read)
{
    using Field = NetworkChangePlan::Field;
    NetworkChangePlan plan;
    const struct {
        bool checked;
        const QString &text;
        Field field;
    } addresses[] = {{e.ipChecked, e.ip, Field::Ip},
                     {e.gatewayChecked, e.gateway, Field::Gateway},
                     {e.maskChecked, e.mask, Field::Mask},
                     {e.serverIpChecked, e.serverIp, Field::ServerIp},
                     {e.dnsChecked, e.dns, Field::Dns}};
    // Validation runs before anything is built, so the first bad field returns a plan with no
    // wifi, ddns or netParams.
    for (const auto &a : addresses) {
        if (a.checked && !ValidTerminalAddress(a.text)) {
            plan.invalid = a.field;
            return plan;
        }
    }
    if ((e.urlChecked || e.dnsChecked) && !read.ddnsRead) {
        plan.invalid = Field::DdnsNotRead; // its other fields would be written blank
        return plan;
    }

    // Wi-Fi is planned only in netmode::ClientWifi, and only when the name or password differs
    // from what was read.
    if (e.mode == netmode::ClientWifi && (e.wifi.name != read.wifi.name || e.wifi.password != read.wifi.password))
        plan.wifi = e.wifi;
    if (e.urlChecked || e.dnsChecked) {
        // The read record is the base, so the fields that were not checked are written back
        // unchanged.
        TDDNS ddns = read.ddns;
        if (e.urlChecked)
            ddns.ServerUrl = e.url.left(kServerUrlMax);
        if (e.dnsChecked)
            ddns.DnsAddr = e.dns;
        plan.ddns = ddns;
    }

    const bool anyNetField = e.ipChecked || e.gatewayChecked || e.maskChecked || e.portChecked || e.modeChecked
                          || e.serverIpChecked;
    // If only DDNS or Wi-Fi fields were checked, or the read record is shorter than
    // kNetParamsSize, the plan carries no network record.
    if (!anyNetField || read.netParams.size() < kNetParamsSize)
        return plan;
    QByteArray record = read.netParams;
    if (e.ipChecked)
        putAddress(record, 0, e.ip);
    if (e.gatewayChecked)
        putAddress(record, 4, e.gateway);
    if (e.maskChecked)
        putAddress(record, 8, e.mask);
    if (e.serverIpChecked)
        putAddress(record, 18, e.serverIp);
    if (e.modeChecked)
        record[25] = char(e.mode);
    if (e.portChecked) {
        bool ok = false;
        int port = e.port.trimmed().toInt(&ok);
        // "abc" or "70000" becomes 5010, which portShown reports back. " 8080 " is trimmed and
        // kept as 8080.
        if (!ok || port < 0 || port > 65535)
            port = kDefaultPort;
        plan.portShown = QString::number(port);
        // The port is stored big-endian: 5010 is 0x1392, so 0x13 goes to offset 23 and 0x92 to
        // offset 24.
        record[23] = char(port >> 8);
        record[24] = char(port & 0xFF);
    }
    plan.netParams = record;
    return plan;
}

bool ApplyNetworkChange(const CommandContext &ctx, const NetworkChangePlan &plan)
{
    if (plan.invalid != NetworkChangePlan::Field::None)
        return false;
    if (plan.wifi)
        WriteWifiInfo(ctx, *plan.wifi);
    if (plan.ddns)
        WriteDDNS(ctx, *plan.ddns);
    return !plan.netParams || WriteNetInfo(ctx, *plan.netParams);
}

} // namespace terminals
