#pragma once

#include "terminals/discovery/UdpDiscovery.h"
#include "terminals/forms/TerminalEdits.h"
#include "terminals/registry/TerminalRegistry.h"

#include <QObject>
#include <functional>
#include <QPointer>
#include <optional>
#include <utility>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace core {
class MainFrame;
}

namespace terminals {

class MachineListModel;
class TerminalDrivers;
class TerminalServer;
class TerminalRealTime;

// The terminal registry on the terminal tab: the add panel pnl5 (with the terminals found on the
// network), the commands S_AddC, S_ModifyC and S_DelC, and the network-setting dialog. Every
// change goes to the database first; the terminal list, the server's client-mode terminals and
// the connection test follow it.
class TerminalRegistryPanel : public QObject {
    Q_OBJECT
public:
    TerminalRegistryPanel(core::MainFrame &frame, MachineListModel &list, TerminalDrivers &drivers, TerminalRealTime &realTime);

    // The device-group combo of the add panel (ComboBox1): items carry the stored name in
    // Qt::UserRole; personnel fills it with the tree.
    QComboBox *groupCombo() const { return ComboBox1; }
    discovery::UdpDiscovery &discovery() { return m_discovery; }
    // The serial of the face terminal that connected last, offered when the type becomes face;
    // none: "0".
    std::function<QString()> lastFaceSerial;

    void S_AddCClick();
    void btn17Click();
    void ListViewClick();
    void S_ModifyCClick();
    void S_DelCClick();
    void btn18Click();
    void btn19Click();

    // The list's rows again, as the device-group tree last chose them.
    void refillList();
    // The tree's choice: all of the operator's terminals (empty name) or one group's.
    void setListGroup(const QString &storedGroupName);

    // The add panel's widgets, by their component names.
    QLineEdit *E_ID, *E_SID, *E_Name, *E_IP, *edt1, *edt2, *F_IP, *F_Port, *F_pwd;
    QComboBox *E_ZT, *E_bs, *E_Type, *ComboBox1, *E_Com2;
    QGroupBox *grp2, *grp3;
    LinkChoiceWidgets links;
    QPushButton *btn17, *btn18, *btn19, *btn22;

private:
    void build();
    void E_TypeChange(int index);
    TerminalFields panelFields() const;
    // renumbered: the machine number before and after a modification that changed it.
    void afterChange(quint32 clientNumber, core::LinkMode mode,
                     std::optional<std::pair<quint32, quint32>> renumbered = std::nullopt);
    void addFoundRow(const discovery::DiscoveredTerminal &terminal);
    void showAcknowledgement();

    core::MainFrame &m_frame;
    MachineListModel &m_list;
    TerminalDrivers &m_drivers;
    TerminalRealTime &m_realTime;
    QString m_listGroup;
    discovery::UdpDiscovery m_discovery;
    std::vector<discovery::DiscoveredTerminal> m_found;
};

} // namespace terminals
