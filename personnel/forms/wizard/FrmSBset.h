#pragma once

#include "personnel/forms/wizard/FrmGuideMode.h"
#include "terminals/discovery/DiscoveryFrames.h"
#include "terminals/forms/TerminalEdits.h"

#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace terminals::discovery {
class UdpDiscovery;
}

namespace personnel {

// Step 7: the terminals. A network search lists the terminals that answer; a found one can be
// set up (the network-setting dialog of the terminal tab) or taken into the adding page, which
// registers a terminal for operator 1 and, when asked, gives everybody a right on it. Next is
// always allowed and ends the search.
class TFrmSBset : public TFrmGuideMode {
    Q_OBJECT
public:
    explicit TFrmSBset(QWidget *parent);
    ~TFrmSBset() override;

    void PrepareStep() override;
    void ApplyStep() override;

    void E_TypeChange(int index);
    void btnS_OKClick(); // add the terminal
    void B_SelClick();   // search
    void ListViewClick();
    void B_AddClick();   // the selected terminal into the adding page
    void B_SetClick();   // its network setting

private:
    void addFound(const terminals::discovery::DiscoveredTerminal &terminal);
    // The selected found terminal; nullptr (with the message) when none is selected.
    const terminals::discovery::DiscoveredTerminal *selectedFound();

    std::unique_ptr<terminals::discovery::UdpDiscovery> m_search;
    std::vector<terminals::discovery::DiscoveredTerminal> m_found;

    QTabWidget *pgc1;
    QWidget *ts2, *ts1;
    QTreeWidget *ListView;
    QPushButton *B_Sel, *B_Set, *B_Add, *btnS_OK;
    QLineEdit *E_ID, *E_SID, *E_Name, *E_IP, *F_IP, *F_pwd, *F_Port;
    QComboBox *E_Group, *E_ZT, *E_BS, *E_Type, *E_Com2;
    QGroupBox *grp3, *grp2;
    terminals::LinkChoiceWidgets links;
};

} // namespace personnel
