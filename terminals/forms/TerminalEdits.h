#pragma once

#include "core/database/TerminalKinds.h"
#include "terminals/registry/TerminalRegistry.h"

#include <array>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace terminals {

// The link choice of the add panel and the modify dialog (rb7..rb11 / RB1..RB5).
struct LinkChoiceWidgets {
    QRadioButton *usbSerial = nullptr, *tcp = nullptr, *serial = nullptr, *usbDrive = nullptr, *serverPeer = nullptr;
    // The five choices in `group`, named `names` in the order above; the driver-bound USB one hidden.
    static LinkChoiceWidgets make(QWidget *group, const std::array<const char *, 5> &names);
    core::LinkMode chosen() const;
    void choose(core::LinkMode mode);
};

// The edits that describe one terminal; the add panel and the modify dialog both have them.
struct TerminalEdits {
    QLineEdit *clientNumber, *machineNo, *name;
    QComboBox *recStatus, *deviceFlag, *deviceType, *group;
    const LinkChoiceWidgets &links;
    QLineEdit *address;
    QComboBox *serialPort;
    QLineEdit *port, *password;
    QLineEdit *faceAddress, *facePort, *facePassword;
};

// What the edits say. A face terminal always talks TCP through its own address, port and password;
// a serial terminal's address is its port number.
TerminalFields GatherTerminalFields(const TerminalEdits &edits, const QString &timeZone);

} // namespace terminals
