/*
 * Holds the model rules and preparation steps of the single-terminal dialogs. After the model and
 * device information are read, SingleCommandAllowed decides whether the dialog may open at all.
 * PrepareSingleCommand then does the code's read or action on the open link and fills
 * SingleCommandReads for the dialog. When that step fails and reports that it tells its own
 * failure, the caller fetches SingleCommandFailureText on the user-interface thread.
 */
#include "terminals/drivers/SingleCommand.h"

#include "core/language/LanguageTexts.h"
#include "terminals/commands/InfoCommands.h"
#include "terminals/commands/NetworkCommands.h"
#include "terminals/commands/UtilityCommands.h"
#include "terminals/models/ModelFeatures.h"

namespace terminals {

namespace {

// Case-sensitive prefix test; an empty list gives false.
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
    // Feature tests depend on the firmware version as well as the model name.
    const auto has = [&](int f) { return ModelHasFeature(m, f, machine.FirmwareVer); };
    switch (code) {
    case single::OpenDoor:
        return has(feature::OpenDoor);
    case single::Messages:
        return has(feature::MessagesAccessBells) && !has(feature::NoMessagesOrStatusNames);
    case single::ClearAdministrators:
        // Refused only for models that have ExtraUserBytes and do not start with "K639". A model
        // with that feature that does start with "K639" is allowed.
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
        // Firmware update is also refused for R917L models linked through a USB drive, even when
        // the feature is present.
        return has(feature::RecordQueryAndFirmware)
            && !(machine.LinkMode == core::LinkMode::UsbDrive && m.contains(QLatin1String("R917L")));
    case single::StatusSwitching:
        return has(feature::StatusSwitching) || has(feature::StatusSwitchingEx);
    // Codes without a rule here (network, information, parameters) are allowed for every model.
    default:
        return true;
    }
}

bool PrepareSingleCommand(int code, const CommandContext &ctx, bool *ownMessage, SingleCommandReads *reads)
{
    // A null pointer is redirected to a local, so the switch below can write its results and the
    // ownMessage flag unconditionally.
    SingleCommandReads unused;
    SingleCommandReads &out = reads ? *reads : unused;
    bool ignored = false;
    bool &tells = ownMessage ? *ownMessage : ignored;
    tells = false;
    switch (code) {
    case single::Network: {
        if (!ReadNetInfo(ctx, out.netParams)) {
            tells = true;
            return false;
        }
        // Byte 25 of the network record holds the mode. The Wi-Fi settings are read only in client
        // Wi-Fi mode, and a failed Wi-Fi read returns false with ownMessage left false.
        return quint8(out.netParams[25]) != netmode::ClientWifi || ReadWifiInfo(ctx, out.wifi);
    }
    case single::OpenDoor:
        // For the door and administrator commands the preparation is the action itself, so any
        // failure is one the caller must announce.
        tells = !OpenDoor(ctx);
        return !tells;
    case single::ClearAdministrators:
        tells = !ClearAdmins(ctx);
        return !tells;
    case single::MachineNumber:
        // These reads fail without setting ownMessage, so the caller treats the failure as the
        // terminal going offline.
        return ReadTerminalNumber(ctx, out.machineNumber);
    case single::AdministratorCards:
        return ReadManagementCards(ctx, out.addCard, out.deleteCard);
    case single::MobileNetwork:
        return ReadMobileNet(ctx, out.mobileRecord);
    default:
        return true;
    }
}

// Each text comes from the Message section of the language file, with the built-in wording when
// the key is absent.
QString SingleCommandFailureText(int code)
{
    using core::GetLangText;
    switch (code) {
    case single::Network:
        return GetLangText(QStringLiteral("Message"), QStringLiteral("Msg123"), QStringLiteral("获取网络参数失败"));
    case single::OpenDoor:
        return GetLangText(QStringLiteral("Message"), QStringLiteral("Msg5"), QStringLiteral("软件开门失败"));
    case single::ClearAdministrators:
        return GetLangText(QStringLiteral("Message"), QStringLiteral("Msg163"), QStringLiteral("清除管理员失败"));
    default:
        return {};
    }
}

} // namespace terminals
