/*
 * Builds the add-terminal form inside the terminal list panel, handles the add, modify and delete
 * commands, and runs UDP discovery with its setting dialog. Adding and modifying both collect
 * fields, write them through the registry calls and report any refusal through refuseInput. On
 * success they go through afterChange, which refills the list, checks and selects the row, reloads
 * the server's client-mode terminals and then tests or starts the connection. Discovery replies
 * arrive as terminalFound signals and are appended to m_found; each found-list row stores its
 * m_found index in Qt::UserRole, which ListViewClick and btn19Click read back. refillList keeps
 * the list scoped to m_listGroup, which setListGroup sets.
 */
#include "terminals/forms/TerminalRegistryPanel.h"

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/MainFrame.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "terminals/forms/FoundTerminalsList.h"
#include "terminals/drivers/BatchConfirmation.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/forms/FrmNew.h"
#include "terminals/forms/FrmUDPSet.h"
#include "terminals/forms/TerminalCommandNames.h"
#include "terminals/forms/TerminalRealTime.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/machine/CurrentMachine.h"
#include "terminals/registry/MachineNumbers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace terminals {

namespace {

using core::named;
using core::digitsEdit;

// Every registry call below asks for the data module's ADOConnection1 handle at the moment it
// runs.
QSqlDatabase database()
{
    return core::DM->ADOConnection1();
}

// Puts the error into the %s of TerminalSaveFailed; add, modify, delete and the department grant
// all report through it.
QString savedFailedText(const QString &error)
{
    return core::FormatLangText(core::GetLangText("Message", "TerminalSaveFailed", "终端保存失败：%s"), {error});
}

// Msg85 / Msg86 for the checks both add and modify make; true when it was one of them.
bool refuseInput(const RegistryResult &r, QLineEdit *focus)
{
    // Done returns false with no message and no focus change. Each other outcome shows its box and
    // then falls through to the focus step and true. NotFound reuses the database-error message,
    // with r.error as its detail.
    switch (r.outcome) {
    case RegistryOutcome::Incomplete:
        core::ShowInfoBox(core::MsgCaption1, core::GetLangText("Message", "Msg85", "终端信息输入不完整！"), 1);
        break;
    case RegistryOutcome::Duplicate:
        core::ShowInfoBox(core::MsgCaption1, core::GetLangText("Message", "Msg86", "机器编号或机器序号已经存在！"), 1);
        break;
    case RegistryOutcome::DatabaseError:
    case RegistryOutcome::NotFound:
        core::ShowInfoBox(core::MsgCaption1, savedFailedText(r.error), 1);
        break;
    case RegistryOutcome::Done:
        return false;
    }
    // focus may be null; btn17 passes E_ID and the modify dialog passes its E_SID, so the operator
    // lands on a number field.
    if (focus)
        focus->setFocus();
    return true;
}

} // namespace

// The discovery endpoints are read from attIni once here; btn18Click reads them again before each
// search.
TerminalRegistryPanel::TerminalRegistryPanel(core::MainFrame &frame, MachineListModel &list, TerminalDrivers &drivers,
                                             TerminalRealTime &realTime)
    : m_frame(frame), m_list(list), m_drivers(drivers), m_realTime(realTime),
      m_discovery(discovery::DiscoveryEndpoints::fromIni(frame.attIni()))
{
    // build creates every widget that the bound commands and the discovery slots touch.
    build();
    frame.bindCommands({
        {cmd::S_AddC, [this] { S_AddCClick(); }},
        {cmd::S_ModifyC, [this] { S_ModifyCClick(); }},
        {cmd::S_DelC, [this] { S_DelCClick(); }},
    });
    // The sender address is dropped; ListViewClick later copies the reply's own ip field into E_IP
    // and F_IP.
    connect(&m_discovery, &discovery::UdpDiscovery::terminalFound, this,
            [this](const discovery::DiscoveredTerminal &t, const QHostAddress &) { addFoundRow(t); });
    // An acknowledgement only shows a message; the found list is not refreshed by it.
    connect(&m_discovery, &discovery::UdpDiscovery::settingAcknowledged, this, &TerminalRegistryPanel::showAcknowledgement);
}

void TerminalRegistryPanel::build()
{
    const core::TerminalListPanel panel = m_frame.terminalListPanel();
    QWidget *pnl5 = panel.addTerminalArea;
    auto *form = new QWidget(pnl5);
    auto *columns = new QHBoxLayout(form);

    auto *basics = new QFormLayout;
    // The number edits accept up to 10 digits; btn17Click still normalizes both before saving.
    E_ID = digitsEdit("E_ID", form, 10);
    E_SID = digitsEdit("E_SID", form, 10);
    E_Name = named<QLineEdit>("E_Name", form);
    E_Name->setMaxLength(20);
    E_ZT = named<QComboBox>("E_ZT", form);
    E_ZT->addItems({QStringLiteral("实际状态"), QStringLiteral("上班"), QStringLiteral("下班")});
    E_bs = named<QComboBox>("E_bs", form);
    E_bs->addItems({QStringLiteral("考勤"), QStringLiteral("门禁"), QStringLiteral("考勤和门禁")});
    // E_TypeChange compares the index with ToStored(DeviceType::Face), so the item order here has
    // to follow the stored device types.
    E_Type = named<QComboBox>("E_Type", form);
    E_Type->addItems({QStringLiteral("指纹和卡 识别"), QStringLiteral("面部 识别")});
    ComboBox1 = named<QComboBox>("ComboBox1", form);
    ComboBox1->setProperty("dataItems", true); // group names are data, not texts to translate
    const auto label = [form](const char *name, const char *text) {
        auto *l = named<QLabel>(name, form);
        l->setText(QString::fromUtf8(text));
        return l;
    };
    basics->addRow(label("lbl16", "终端编号"), E_ID);
    basics->addRow(label("lbl17", "机器号"), E_SID);
    basics->addRow(label("lbl18", "终端名称"), E_Name);
    basics->addRow(label("lbl19", "考勤状态"), E_ZT);
    basics->addRow(label("lbl20", "终端用途"), E_bs);
    basics->addRow(label("lbl21", "终端类型"), E_Type);
    basics->addRow(label("lbl22", "设备组"), ComboBox1);
    columns->addLayout(basics);

    grp3 = named<QGroupBox>("grp3", form);
    grp3->setTitle(QStringLiteral("通讯方式"));
    auto *link = new QFormLayout(grp3);
    // The radio buttons get the names rb7 to rb11. USB drive starts checked, so it is the link
    // until the operator or a discovered reply picks another.
    links = LinkChoiceWidgets::make(grp3, {"rb7", "rb8", "rb9", "rb10", "rb11"});
    links.usbDrive->setChecked(true);
    E_IP = named<QLineEdit>("E_IP", grp3);
    E_IP->setMaxLength(100);
    E_Com2 = named<QComboBox>("E_Com2", grp3);
    E_Com2->setProperty("dataItems", true);
    // Offers COM1 to COM8 as untranslated data items.
    for (int i = 1; i <= 8; ++i)
        E_Com2->addItem(QStringLiteral("COM%1").arg(i));
    edt1 = digitsEdit("edt1", grp3, 5);
    // edt1 starts at the fingerprint TCP port and F_Port at the face port; ListViewClick
    // overwrites edt1 with a discovered server port.
    edt1->setText(QString::number(core::FingerprintTcpPort));
    edt2 = named<QLineEdit>("edt2", grp3);
    edt2->setEchoMode(QLineEdit::Password);
    edt2->setText(QStringLiteral("68093")); // the terminals' factory password
    link->addRow(links.tcp, E_IP);
    link->addRow(links.serial, E_Com2);
    link->addRow(links.usbDrive);
    link->addRow(links.serverPeer);
    link->addRow(label("lbl23", "端口"), edt1);
    link->addRow(label("lbl24", "通讯密码"), edt2);
    columns->addWidget(grp3);

    grp2 = named<QGroupBox>("grp2", form);
    grp2->setTitle(QStringLiteral("通讯参数"));
    auto *face = new QFormLayout(grp2);
    F_IP = named<QLineEdit>("F_IP", grp2);
    F_Port = digitsEdit("F_Port", grp2, 5);
    F_Port->setText(QString::number(core::FaceTcpPort));
    F_pwd = digitsEdit("F_pwd", grp2, 12);
    F_pwd->setEchoMode(QLineEdit::Password);
    face->addRow(label("lbl25", "IP/SN"), F_IP);
    face->addRow(label("lbl26", "端口"), F_Port);
    face->addRow(label("lbl27", "通讯密码"), F_pwd);
    // The face parameters start hidden while the link group shows; E_TypeChange swaps the two.
    grp2->hide();
    columns->addWidget(grp2);

    auto *buttons = new QVBoxLayout;
    btn17 = named<QPushButton>("btn17", form);
    btn17->setText(QStringLiteral("添加"));
    btn18 = named<QPushButton>("btn18", form);
    btn18->setText(QStringLiteral("搜索"));
    btn19 = named<QPushButton>("btn19", form);
    btn19->setText(QStringLiteral("设置"));
    // Setting stays disabled until a found terminal is selected; ListViewClick and btn18Click
    // switch it.
    btn19->setEnabled(false);
    btn22 = named<QPushButton>("btn22", form);
    btn22->setText(QStringLiteral("关闭"));
    for (QPushButton *b : {btn17, btn18, btn19, btn22})
        buttons->addWidget(b);
    buttons->addStretch();
    columns->addLayout(buttons);
    columns->addStretch();
    // Index 0 puts the form above whatever pnl5 already holds; pnl5's layout is used as a
    // QBoxLayout.
    static_cast<QBoxLayout *>(pnl5->layout())->insertWidget(0, form);

    SetUpFoundTerminalsList(panel.foundTerminals);

    connect(E_Type, &QComboBox::currentIndexChanged, this, &TerminalRegistryPanel::E_TypeChange);
    connect(btn17, &QPushButton::clicked, this, &TerminalRegistryPanel::btn17Click);
    connect(btn18, &QPushButton::clicked, this, &TerminalRegistryPanel::btn18Click);
    connect(btn19, &QPushButton::clicked, this, &TerminalRegistryPanel::btn19Click);
    // Close undoes S_AddCClick: it hides the add area and shows the real-time monitor again.
    connect(btn22, &QPushButton::clicked, this, [this] {
        m_frame.terminalListPanel().addTerminalArea->hide();
        if (QWidget *monitor = m_frame.realTimeArea().panel)
            monitor->show();
    });
    // Every selection change runs ListViewClick, including the one caused by clear() in
    // btn18Click.
    connect(panel.foundTerminals, &QTreeWidget::itemSelectionChanged, this, &TerminalRegistryPanel::ListViewClick);
}

void TerminalRegistryPanel::E_TypeChange(int index)
{
    // For the face type only the face parameters show; any other type shows the link group.
    const bool face = index == core::ToStored(core::DeviceType::Face);
    grp2->setVisible(face);
    grp3->setVisible(!face);
    // The serial of the face terminal that connected last ("0": none yet) is what the operator adds.
    if (face && F_IP->text().isEmpty())
        F_IP->setText(lastFaceSerial ? lastFaceSerial() : QStringLiteral("0"));
}

void TerminalRegistryPanel::S_AddCClick()
{
    // Opening the add panel hides the real-time monitor. When the time-zone box is hidden, the
    // time-zone combo is cleared to no selection.
    const core::TerminalListPanel panel = m_frame.terminalListPanel();
    if (QWidget *monitor = m_frame.realTimeArea().panel)
        monitor->hide();
    panel.addTerminalArea->show();
    if (panel.timeZoneBox->isHidden())
        panel.timeZone->setCurrentIndex(-1);
}

TerminalFields TerminalRegistryPanel::panelFields() const
{
    const core::TerminalListPanel panel = m_frame.terminalListPanel();
    // A visible time-zone box gives its current text; a hidden one gives an empty QString.
    return GatherTerminalFields({E_ID, E_SID, E_Name, E_ZT, E_bs, E_Type, ComboBox1, links, E_IP, E_Com2, edt1, edt2, F_IP, F_Port, F_pwd},
                                panel.timeZoneBox->isHidden() ? QString() : panel.timeZone->currentText());
}

void TerminalRegistryPanel::btn17Click()
{
    // NormalizeMachineNumber writes back into the edits, so the operator sees the form that gets
    // stored.
    E_ID->setText(NormalizeMachineNumber(E_ID->text()));
    E_SID->setText(NormalizeMachineNumber(E_SID->text()));
    const TerminalFields fields = panelFields();
    QSqlDatabase db = database();
    // The question says the terminal is added: it is asked once it is stored.
    const RegistryResult r = AddTerminal(db, fields, core::LoginUser.OPid, std::nullopt);
    // A refused add stops here, with focus on E_ID: it writes no log, asks no question and leaves
    // the list unchanged.
    if (refuseInput(r, E_ID))
        return;
    // The log names r.clientNumber, the number the registry stored, not the typed text.
    core::AddOpLog(core::GetLangText("Resource", "WriteOPLog16", "增加终端") + QLatin1Char(' ') + QString::number(r.clientNumber));
    // Only a yes answer (1) grants the terminal to the operator's DeptList departments. A failed
    // grant is reported, but the terminal stays added and afterChange still runs.
    if (core::AskSure(core::MsgCaption2,
                      core::GetLangText("Message", "Msg157", "增加终端成功,是否要设置所有人员对该终端有权限？"))
        == 1) {
        QString error;
        if (!GrantTerminalToDepartments(db, r.clientNumber, DepartmentIds(core::LoginUser.DeptList), &error))
            core::ShowInfoBox(core::MsgCaption1, savedFailedText(error), 1);
    }
    // A face terminal counts as TCP for the connection step, whatever link radio is checked.
    afterChange(r.clientNumber, fields.deviceType == core::DeviceType::Face ? core::LinkMode::Tcp : fields.linkMode);
}

void TerminalRegistryPanel::afterChange(quint32 clientNumber, core::LinkMode mode,
                                        std::optional<std::pair<quint32, quint32>> renumbered)
{
    // The list is refilled first so the new or changed row exists. rowOfClientNumber gives -1 when
    // the row is outside the current scope, for example another group, and then nothing is
    // checked, selected or tested.
    refillList();
    const int row = m_list.rowOfClientNumber(int(clientNumber));
    if (row >= 0) {
        m_list.setChecked(row, true);
        m_frame.terminalListPanel().terminals->setCurrentIndex(m_list.index(row, 0));
    }
    // Runs after every add and modify, so the server's client-mode set follows the database even
    // when a terminal left client mode.
    m_realTime.server().reloadClientModeTerminals(database());
    // A client-mode terminal's connection moves to its new number, as the list menu's machine-number
    // dialog does: its next pushes are taken under that number.
    if (renumbered)
        m_realTime.server().machineNumberChanged(renumbered->first, renumbered->second);
    // Only the server-peer link returns before the test; every other link, face terminals
    // included, is tested by its row when that row is shown.
    if (mode == core::LinkMode::ServerPeer) {
        m_realTime.startServerIfNeeded(); // it connects by itself: no test
        return;
    }
    if (row >= 0)
        m_drivers.TestMachineConnection(row);
}

void TerminalRegistryPanel::refillList()
{
    // An empty m_listGroup means all of the operator's terminals; otherwise only the named group.
    // Both fills are filtered by the logged-in OPid.
    if (m_listGroup.isEmpty())
        m_list.FillMachineList(database(), MachineListScope::OperatorTerminals, core::LoginUser.OPid);
    else
        m_list.FillMachineListByGroup(database(), core::LoginUser.OPid, m_listGroup);
}

void TerminalRegistryPanel::setListGroup(const QString &storedGroupName)
{
    m_listGroup = storedGroupName;
    refillList();
}

void TerminalRegistryPanel::S_ModifyCClick()
{
    // Modify needs exactly one checked row; none or several give Msg52.
    if (m_list.CountCheckedMachines() != 1) {
        core::ShowInfoBox(core::MsgCaption1, core::GetLangText("Message", "Msg52", "请只选择一个考勤机！"), 1);
        return;
    }
    const int row = m_list.checkedRows().front();
    // The dialog shares the add panel's group combo and the terminal list panel, and is loaded
    // from the checked row's item.
    TFrmNew dialog(m_frame.frameWidget(), ComboBox1, m_frame.terminalListPanel());
    dialog.load(m_list.item(row), database());
    // onSave returns false to keep the dialog open after a refusal, with focus on the dialog's
    // E_SID. It returns true once the change is stored and followed up. The lambda holds dialog by
    // reference, and it is only called while exec runs.
    dialog.onSave = [this, &dialog](const TerminalFields &fields) {
        const RegistryResult r = ModifyTerminal(database(), fields);
        if (refuseInput(r, dialog.E_SID))
            return false;
        const core::LinkMode mode = fields.deviceType == core::DeviceType::Face ? core::LinkMode::Tcp : fields.linkMode;
        std::optional<std::pair<quint32, quint32>> renumbered;
        // A renumbering is passed on only when both numbers parse and differ: "12" to "15" gives
        // (12, 15). An old number that does not parse gives none, and machineNumberChanged is not
        // called.
        const std::optional<quint32> before = ParseMachineNumber(r.oldMachineNo);
        const std::optional<quint32> after = ParseMachineNumber(r.machineNo);
        if (before && after && *before != *after)
            renumbered = std::make_pair(*before, *after);
        afterChange(r.clientNumber, mode, renumbered);
        return true;
    };
    dialog.exec();
}

void TerminalRegistryPanel::S_DelCClick()
{
    // Delete acts on the checked rows, not on the current row.
    const std::vector<int> rows = m_list.checkedRows();
    if (rows.empty()) {
        core::ShowInfoBox(core::MsgCaption1, core::GetLangText("Message", "Msg40", "尚未选择考勤机！"), 1);
        return;
    }
    QStringList captions;
    for (int row : rows)
        captions << m_list.item(row).caption();
    // The question lists the caption of each checked terminal; answer 2 cancels before anything is
    // deleted.
    const QString question =
        BatchConfirmationText(core::GetLangText("Message", "Msg00", "本操作将处理所有选择的机器：%s确定要继续吗？"), captions);
    if (core::AskSure(core::MsgCaption2, question) == 2)
        return;
    QSqlDatabase db = database();
    // Rows are walked from the last checked to the first. The list is refilled only after the
    // loop, so each index still names the terminal shown in the question.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const TMachineInfo machine = m_list.machineFromRow(*it);
        QString error;
        // The first failure ends the loop. Terminals deleted before it stay deleted and the rest
        // are kept, and the reload and refill below still run.
        if (!DeleteTerminal(db, quint32(machine.ClientNumber), &error)) {
            core::ShowInfoBox(core::MsgCaption1, savedFailedText(error), 1);
            break;
        }
        core::AddOpLog(core::GetLangText("Resource", "WriteOPLog17", "删除终端") + QLatin1Char(' ')
                       + QString::number(machine.ClientNumber));
        // A deleted server-peer terminal that has a live connection bound to its machine number is
        // disconnected at once.
        if (machine.LinkMode == core::LinkMode::ServerPeer)
            if (auto peer = m_realTime.server().peers()->findBound(machine.MachineNo))
                peer->disconnect();
    }
    // Its later pushes are dropped: it is no longer a registered client-mode terminal.
    m_realTime.server().reloadClientModeTerminals(db);
    refillList();
}

void TerminalRegistryPanel::btn18Click()
{
    // The found list and m_found are cleared together so that row indexes stored in Qt::UserRole
    // stay valid.
    m_frame.terminalListPanel().foundTerminals->clear();
    m_found.clear();
    btn19->setEnabled(false);
    QString error;
    m_discovery.setEndpoints(discovery::DiscoveryEndpoints::fromIni(m_frame.attIni()));
    // Only the sending can fail here; replies come later through terminalFound.
    if (!m_discovery.search(&error))
        core::ShowInfoBox(core::MsgCaption1,
                          core::FormatLangText(core::GetLangText("Message", "UdpSearchFailed", "搜索设备失败：%s"), {error}), 1);
}

void TerminalRegistryPanel::addFoundRow(const discovery::DiscoveredTerminal &t)
{
    // The row stores its position in m_found: the third reply is pushed as element 2 and its row
    // carries 2.
    m_found.push_back(t);
    AddFoundTerminalRow(m_frame.terminalListPanel().foundTerminals, int(m_found.size() - 1), t);
}

void TerminalRegistryPanel::ListViewClick()
{
    QTreeWidget *found = m_frame.terminalListPanel().foundTerminals;
    QTreeWidgetItem *item = found->currentItem();
    // Setting is disabled when nothing is selected, and also after clear() empties the list.
    if (!item || !item->isSelected() || found->topLevelItemCount() == 0) {
        btn19->setEnabled(false);
        return;
    }
    btn19->setEnabled(true);
    const discovery::DiscoveredTerminal &t = m_found.at(size_t(item->data(0, Qt::UserRole).toInt()));
    // When NextClientNumber gives a number, E_ID takes it and the name and machine-number fields
    // take the discovered machine number. When it gives none, all three become "1".
    const auto next = NextClientNumber(database());
    const QString machine = QString::number(t.machineNo);
    E_ID->setText(next ? QString::number(*next) : QStringLiteral("1"));
    E_Name->setText(next ? machine : QStringLiteral("1"));
    E_SID->setText(next ? machine : QStringLiteral("1"));
    // Each combo goes to its first item; an empty combo gets -1.
    for (QComboBox *combo : {ComboBox1, E_ZT, E_Type, E_bs})
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    // Called directly because setting E_Type to an index it already has emits no change signal.
    E_TypeChange(0);
    // A reply in server mode is set up as TCP; any other mode becomes a server peer.
    if (t.mode == discovery::ReplyMode::Server)
        links.tcp->setChecked(true);
    else
        links.serverPeer->setChecked(true);
    edt1->setText(QString::number(t.serverPort));
    F_IP->setText(t.ip);
    E_IP->setText(t.ip);
}

void TerminalRegistryPanel::btn19Click()
{
    // Acknowledgements are forgotten first, whether or not the dialog opens below.
    m_discovery.forgetAcknowledgements();
    QTreeWidget *found = m_frame.terminalListPanel().foundTerminals;
    if (found->topLevelItemCount() == 0) {
        btn19->setEnabled(false);
        return;
    }
    QTreeWidgetItem *item = found->currentItem();
    if (!item || !item->isSelected()) {
        core::ShowInfoBox(core::MsgCaption1, core::GetLangText("Message", "Msg40", "尚未选择考勤机！"), 1);
        return;
    }
    TFrmUDPSet dialog(m_frame.frameWidget());
    dialog.load(m_found.at(size_t(item->data(0, Qt::UserRole).toInt())));
    // The datagram is passed by non-const reference, so sendSetting may change it before or while
    // sending.
    dialog.onSend = [this](QByteArray &datagram, QString *error) { return m_discovery.sendSetting(datagram, error); };
    dialog.exec();
}

void TerminalRegistryPanel::showAcknowledgement()
{
    // Shown after a terminal acknowledges a setting; the operator is told to search again to check
    // it.
    core::ShowInfoBox(QStringLiteral("System"), core::GetLangText("Message", "Msg249", "设置完成，请重新搜索设备，进行确认。"), 2);
}

} // namespace terminals
