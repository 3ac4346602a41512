// Which single-terminal dialogs a model may open, decided before any preparation is sent.

#include "terminals/drivers/SingleCommand.h"

#include <gtest/gtest.h>

using namespace terminals;

namespace {

TEST(SingleCommandAllowed, ModelRulesOfTheTerminalDialogs)
{
    struct Case {
        int code;
        const char *model;
        core::LinkMode link;
        bool allowed;
    };
    constexpr auto tcp = core::LinkMode::Tcp;
    constexpr auto usbDrive = core::LinkMode::UsbDrive;
    const Case cases[] = {
        // firmware: feature 30, but never an R917L behind the USB drive link
        {single::FirmwareUpdate, "K8PRO", tcp, true},
        {single::FirmwareUpdate, "K8", tcp, false},
        {single::FirmwareUpdate, "R917L", usbDrive, false},
        {single::FirmwareUpdate, "R917L", tcp, true},
        {single::FirmwareUpdate, "R917", usbDrive, true},
        // machine number: refused by name prefix only
        {single::MachineNumber, "Z2PRO", tcp, false},
        {single::MachineNumber, "G6MAXI", tcp, false},
        {single::MachineNumber, "H8", tcp, false},
        {single::MachineNumber, "G9T5", tcp, false},
        {single::MachineNumber, "UVO", tcp, false},
        {single::MachineNumber, "K8NANO", tcp, false},
        {single::MachineNumber, "G9", tcp, true},
        {single::MachineNumber, "K8", tcp, true},
        // cards, photos and mobile network by features 22, 25 and 26
        {single::AdministratorCards, "K8NANO", tcp, true},
        {single::AdministratorCards, "K8", tcp, false},
        {single::Photos, "XR7413", tcp, true},
        {single::Photos, "Z48", tcp, false},
        {single::MobileNetwork, "Z48", tcp, true},
        {single::MobileNetwork, "K8NANO", tcp, false},
    };
    for (const Case &c : cases) {
        TMachineInfo machine;
        machine.Model = QString::fromLatin1(c.model);
        machine.LinkMode = c.link;
        EXPECT_EQ(SingleCommandAllowed(c.code, machine), c.allowed)
            << "code " << c.code << ", " << c.model << " on link " << int(c.link);
    }
}

} // namespace
