/*
 * Builds the five link radio buttons shared by the add panel and the modify dialog, maps between
 * them and core::LinkMode, and reads a full set of terminal edits into a TerminalFields. The
 * device type decides which edits count: a face terminal uses the face edits with a fixed TCP
 * link, and any other type uses the link choice with the plain address, port and password.
 */
#include "terminals/forms/TerminalEdits.h"

#include "core/forms/NamedWidgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace terminals {

LinkChoiceWidgets LinkChoiceWidgets::make(QWidget *group, const std::array<const char *, 5> &names)
{
    LinkChoiceWidgets made;
    // The driver-bound USB button is made first and hidden at once, so choose() can still check it
    // from stored data while the operator cannot pick it.
    made.usbSerial = core::captioned<QRadioButton>(names[0], "USB(有驱)", group);
    made.usbSerial->hide();
    made.tcp = core::captioned<QRadioButton>(names[1], "网络（服务器）", group);
    made.serial = core::captioned<QRadioButton>(names[2], "RS485", group);
    made.usbDrive = core::captioned<QRadioButton>(names[3], "USB(无驱)", group);
    made.serverPeer = core::captioned<QRadioButton>(names[4], "网络（客户端）", group);
    return made;
}

// Buttons are tested in order, and ServerPeer is the fallback, so a group where none of the first
// four is checked reads as ServerPeer.
core::LinkMode LinkChoiceWidgets::chosen() const
{
    using core::LinkMode;
    if (usbSerial->isChecked())
        return LinkMode::UsbSerial;
    if (tcp->isChecked())
        return LinkMode::Tcp;
    if (serial->isChecked())
        return LinkMode::Serial;
    if (usbDrive->isChecked())
        return LinkMode::UsbDrive;
    return LinkMode::ServerPeer;
}

void LinkChoiceWidgets::choose(core::LinkMode mode)
{
    using core::LinkMode;
    switch (mode) {
    case LinkMode::UsbSerial: usbSerial->setChecked(true); break;
    case LinkMode::Tcp: tcp->setChecked(true); break;
    case LinkMode::Serial: serial->setChecked(true); break;
    case LinkMode::UsbDrive: usbDrive->setChecked(true); break;
    case LinkMode::ServerPeer: serverPeer->setChecked(true); break;
    }
}

TerminalFields GatherTerminalFields(const TerminalEdits &e, const QString &timeZone)
{
    TerminalFields f;
    f.clientNumber = e.clientNumber->text();
    f.machineNo = e.machineNo->text();
    f.name = e.name->text();
    // An empty combo gives index -1, which qMax turns into 0.
    f.recStatus = qMax(0, e.recStatus->currentIndex());
    f.deviceFlag = qMax(0, e.deviceFlag->currentIndex());
    // Only index 1 means face; every other index, including -1, gives Fingerprint.
    f.deviceType = e.deviceType->currentIndex() == 1 ? core::DeviceType::Face : core::DeviceType::Fingerprint;
    f.groupName = e.group->currentData().toString();
    f.timeZone = timeZone;
    if (f.deviceType == core::DeviceType::Face) {
        f.linkMode = core::LinkMode::Tcp;
        f.address = e.faceAddress->text();
        f.password = e.facePassword->text();
        f.port = e.facePort->text();
    } else {
        f.linkMode = e.links.chosen();
        // A serial terminal stores its 1-based port number as the address: combo index 0 gives
        // "1", index 2 gives "3".
        f.address = f.linkMode == core::LinkMode::Serial ? QString::number(e.serialPort->currentIndex() + 1) : e.address->text();
        f.password = e.password->text();
        f.port = e.port->text();
    }
    return f;
}

} // namespace terminals
