#include "terminals/drivers/SingleCommand.h"

#include "terminals/commands/InfoCommands.h"
#include "terminals/models/ModelFeatures.h"
#include "terminals/protocol/CommandCodes.h"

namespace terminals {

namespace {

bool startsWithAny(const QString &model, std::initializer_list<const char *> prefixes)
{
    for (const char *p : prefixes)
        if (model.startsWith(QLatin1String(p)))
            return true;
    return false;
}

} // namespace

bool SingleCommandAllowed(int code, const TMachineInfo &machine)
{
    const QString &m = machine.Model;
    const auto has = [&](int f) { return ModelHasFeature(m, f, machine.FirmwareVer); };
    switch (code) {
    case single::OpenDoor:
        return has(feature::OpenDoor);
    case single::Messages:
        return has(feature::MessagesAccessBells) && !has(feature::NoMessagesOrStatusNames);
    case single::ClearAdministrators:
        return !(has(feature::ExtraUserBytes) && !m.startsWith(QLatin1String("K639")));
    case single::MachineNumber:
        return !startsWithAny(m, {"Z2", "G6", "H8", "G9T", "UVO", "K8NANO"});
    case single::AdministratorCards:
        return has(feature::AdminCards);
    case single::Photos:
        return has(feature::Photos);
    case single::MobileNetwork:
        return has(feature::MobileNetwork);
    case single::FirmwareUpdate:
        return has(feature::RecordQueryAndFirmware)
            && !(machine.LinkMode == core::LinkMode::UsbDrive && m.contains(QLatin1String("R917L")));
    case single::StatusSwitching:
        return has(feature::StatusSwitching) || has(feature::StatusSwitchingEx);
    default:
        return true;
    }
}

bool PrepareSingleCommand(int code, const CommandContext &ctx)
{
    switch (code) {
    case single::Network: {
        const CommandReply net = SendCommand(ctx, cmd::ReadNetwork);
        if (!net.accepted)
            return false;
        if (net.data().size() > 25 && quint8(net.data()[25]) == 3)
            return SendCommand(ctx, cmd::ReadWifi).accepted;
        return true;
    }
    case single::OpenDoor:
        return SendCommand(ctx, cmd::OpenDoor).accepted;
    case single::ClearAdministrators:
        return SendCommand(ctx, cmd::ClearAdministrators).accepted;
    case single::MachineNumber:
        return SendCommand(ctx, ModelHasFeature(ctx.machine.Model, feature::MachineNoPair) ? cmd::ReadMachineNo
                                                                                           : cmd::ReadMachineNoAlt)
            .accepted;
    case single::AdministratorCards: {
        QString add, del;
        return ReadManagementCards(ctx, add, del);
    }
    case single::MobileNetwork:
        return SendCommand(ctx, cmd::ReadMobileNetwork).accepted;
    default:
        return true;
    }
}

} // namespace terminals
