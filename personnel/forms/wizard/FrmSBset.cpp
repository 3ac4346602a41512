/*
 * Lets the operator register terminals in the last wizard step, either by hand on the add tab or
 * from a UDP search on the search tab. A search fills m_found and the list in the same order, so a
 * selected row's index picks its entry. Add copies that entry into the add form, and Set opens the
 * settings dialog, which sends through the same search object. btnS_OKClick checks the fields with
 * the registry, refuses a fingerprint TCP address that is not a bare IPv4 and then adds the
 * terminal, optionally granting it to everyone.
 */
#include "personnel/forms/wizard/FrmSBset.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/FieldWidths.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/TranslateForm.h"
#include "core/language/LangFormat.h"
#include "core/language/LangItems.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "personnel/trees/DeviceGroups.h"
#include "personnel/wizard/WizardDatabase.h"
#include "platform/IniFile.h"
#include "terminals/discovery/UdpDiscovery.h"
#include "terminals/forms/FoundTerminalsList.h"
#include "terminals/forms/FrmUDPSet.h"
#include "terminals/forms/Ipv4LineEdit.h"
#include "terminals/registry/TerminalRegistry.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace personnel {

namespace {

using core::named;
using namespace terminals;

constexpr auto button = core::captioned<QPushButton>;
constexpr auto caption = core::captioned<QLabel>;

// Item texts of the page's language section, one a line, the designed ones by default.
void fillItems(QComboBox *combo, const char *key, const QStringList &designed)
{
    combo->clear();
    combo->addItems(core::GetLangItems(QStringLiteral("FrmSBset"), QLatin1String(key), designed));
    // On an empty list, setCurrentIndex(0) leaves the combo with no item selected.
    combo->setCurrentIndex(0);
}

} // namespace

TFrmSBset::TFrmSBset(QWidget *parent) : TFrmGuideMode(parent, "FrmSBset")
{
    setWindowTitle(QStringLiteral("_设备"));
    pgc1 = named<QTabWidget>("pgc1", this);
    (new QVBoxLayout(this))->addWidget(pgc1);

    ts2 = named<QWidget>("ts2", pgc1);
    pgc1->addTab(ts2, QStringLiteral("搜索设备"));
    auto *search = new QVBoxLayout(ts2);
    ListView = named<QTreeWidget>("ListView", ts2);
    SetUpFoundTerminalsList(ListView); // its headers take the language's captions
    search->addWidget(ListView, 1);
    auto *searchButtons = new QHBoxLayout;
    B_Sel = button("B_Sel", "搜索", ts2);
    B_Set = button("B_Set", "设置", ts2);
    B_Add = button("B_Add", "增加", ts2);
    // Set and Add stay off until a found terminal is selected in the list.
    B_Set->setEnabled(false);
    B_Add->setEnabled(false);
    for (QPushButton *b : {B_Sel, B_Set, B_Add})
        searchButtons->addWidget(b);
    searchButtons->addStretch();
    search->addLayout(searchButtons);

    ts1 = named<QWidget>("ts1", pgc1);
    pgc1->addTab(ts1, QStringLiteral("增加设备"));
    auto *add = new QHBoxLayout(ts1);
    auto *basics = new QFormLayout;
    E_ID = core::digitsEdit("E_ID", ts1, 10);
    E_SID = core::digitsEdit("E_SID", ts1, 10);
    E_Name = named<QLineEdit>("E_Name", ts1);
    E_Name->setMaxLength(20);
    E_Group = named<QComboBox>("E_Group", ts1);
    E_Group->setProperty("dataItems", true); // the device groups
    E_ZT = named<QComboBox>("E_ZT", ts1);
    E_BS = named<QComboBox>("E_BS", ts1);
    E_Type = named<QComboBox>("E_Type", ts1);
    for (QComboBox *c : {E_ZT, E_BS, E_Type})
        c->setProperty("dataItems", true); // from the language file's item lists, below
    fillItems(E_ZT, "E_ZT.Items.Text", {QStringLiteral("实际状态"), QStringLiteral("上班"), QStringLiteral("下班")});
    fillItems(E_BS, "E_BS.Items.Text", {QStringLiteral("考勤"), QStringLiteral("门禁"), QStringLiteral("考勤和门禁")});
    fillItems(E_Type, "E_Type.Items.Text", {QStringLiteral("指纹和卡 识别"), QStringLiteral("面部 识别")});
    basics->addRow(caption("Label1", "终端编号", ts1), E_ID);
    basics->addRow(caption("Label2", "机器号", ts1), E_SID);
    basics->addRow(caption("Label3", "终端名称", ts1), E_Name);
    basics->addRow(caption("Label7", "设备组", ts1), E_Group);
    basics->addRow(caption("Label4", "考勤状态", ts1), E_ZT);
    basics->addRow(caption("Label5", "终端用途", ts1), E_BS);
    basics->addRow(caption("Label6", "终端类型", ts1), E_Type);
    add->addLayout(basics);

    grp3 = named<QGroupBox>("grp3", ts1);
    grp3->setTitle(QStringLiteral("通讯方式"));
    auto *link = new QFormLayout(grp3);
    links.usbSerial = named<QRadioButton>("RB1", grp3);
    links.usbSerial->setText(QStringLiteral("USB(有驱)"));
    // RB1 is created but hidden and left out of the form, so only the other four link choices
    // appear.
    links.usbSerial->hide();
    links.tcp = named<QRadioButton>("RB2", grp3);
    links.tcp->setText(QStringLiteral("网络（服务器）"));
    // TCP is preselected, matching the address row shown first.
    links.tcp->setChecked(true);
    links.serial = named<QRadioButton>("RB3", grp3);
    links.serial->setText(QStringLiteral("RS485"));
    links.usbDrive = named<QRadioButton>("RB4", grp3);
    links.usbDrive->setText(QStringLiteral("USB(无驱)"));
    links.serverPeer = named<QRadioButton>("RB5", grp3);
    links.serverPeer->setText(QStringLiteral("网络（客户端）"));
    E_IP = named<Ipv4LineEdit>("E_IP", grp3); // an address only: the step has no port field
    E_IP->setMaxLength(15);
    core::keepWideEnoughFor(E_IP, QStringLiteral("255.255.255.255"));
    E_Com2 = named<QComboBox>("E_Com2", grp3);
    E_Com2->setProperty("dataItems", true);
    // Entries COM1 to COM8 sit at indexes 0 to 7; btnS_OKClick stores index + 1 as the address.
    for (int i = 1; i <= 8; ++i)
        E_Com2->addItem(QStringLiteral("COM%1").arg(i));
    link->addRow(links.tcp, E_IP);
    link->addRow(links.serial, E_Com2);
    link->addRow(links.usbDrive);
    link->addRow(links.serverPeer);
    add->addWidget(grp3);

    grp2 = named<QGroupBox>("grp2", ts1);
    grp2->setTitle(QStringLiteral("通讯参数"));
    auto *face = new QFormLayout(grp2);
    F_IP = named<QLineEdit>("F_IP", grp2);
    F_pwd = core::digitsEdit("F_pwd", grp2, 12);
    F_pwd->setEchoMode(QLineEdit::Password);
    F_Port = core::digitsEdit("F_Port", grp2, 5);
    // The face terminal's port field starts filled in; the operator may change it.
    F_Port->setText(QStringLiteral("33302"));
    face->addRow(caption("Label8", "IP/SN", grp2), F_IP);
    face->addRow(caption("Label9", "端口", grp2), F_Port);
    face->addRow(caption("Label10", "通讯密码", grp2), F_pwd);
    // Hidden to match the initial type at index 0; E_TypeChange swaps it with grp3 when the type
    // becomes index 1.
    grp2->hide();
    add->addWidget(grp2);
    btnS_OK = button("btnS_OK", "添加", ts1);
    add->addWidget(btnS_OK, 0, Qt::AlignBottom);

    // Connected after fillItems has set the initial index, so building the page does not run
    // E_TypeChange.
    connect(E_Type, &QComboBox::currentIndexChanged, this, &TFrmSBset::E_TypeChange);
    connect(btnS_OK, &QPushButton::clicked, this, &TFrmSBset::btnS_OKClick);
    connect(B_Sel, &QPushButton::clicked, this, &TFrmSBset::B_SelClick);
    connect(B_Set, &QPushButton::clicked, this, &TFrmSBset::B_SetClick);
    connect(B_Add, &QPushButton::clicked, this, &TFrmSBset::B_AddClick);
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, &TFrmSBset::ListViewClick);
}

TFrmSBset::~TFrmSBset() = default;

void TFrmSBset::PrepareStep()
{
    stepResult().CanNext = true;
    E_Group->clear();
    // Each entry shows the display name and keeps the stored name as data; btnS_OKClick reads the
    // data, so an empty combo gives an empty group name.
    for (const QString &name : DeviceGroupNames(WizardDatabase()))
        E_Group->addItem(DeviceGroupDisplayName(name), name);
    E_Group->setCurrentIndex(E_Group->count() > 0 ? 0 : -1);
    // Every visit starts on the search tab.
    pgc1->setCurrentWidget(ts2);
}

void TFrmSBset::ApplyStep()
{
    m_search.reset(); // the search's socket ends with the step
    stepResult().CanNext = true;
}

void TFrmSBset::E_TypeChange(int index)
{
    grp2->setVisible(index == 1);
    grp3->setVisible(index != 1);
}

void TFrmSBset::btnS_OKClick()
{
    TerminalFields fields;
    fields.clientNumber = E_ID->text();
    fields.machineNo = E_SID->text();
    fields.name = E_Name->text();
    // qMax maps "no item" (-1) to 0, so the first entry is stored.
    fields.recStatus = qMax(0, E_ZT->currentIndex());
    fields.deviceFlag = qMax(0, E_BS->currentIndex());
    // Only index 1 makes a face terminal; any other index, including -1, is treated as
    // fingerprint.
    fields.deviceType = E_Type->currentIndex() == 1 ? core::DeviceType::Face : core::DeviceType::Fingerprint;
    fields.groupName = E_Group->currentData().toString();
    if (fields.deviceType == core::DeviceType::Face) {
        fields.linkMode = core::LinkMode::Tcp;
        fields.address = F_IP->text();
        fields.password = F_pwd->text();
        fields.port = F_Port->text();
    } else {
        // A fingerprint terminal keeps no port or password here: the list shows its default port.
        fields.linkMode = links.chosen();
        // A serial link stores the port number as the address: COM3 at index 2 is stored as "3".
        fields.address = fields.linkMode == core::LinkMode::Serial ? QString::number(E_Com2->currentIndex() + 1) : E_IP->text();
    }
    QSqlDatabase db = WizardDatabase();
    const RegistryResult checked = CheckNewTerminal(db, fields);
    // Incomplete input puts the focus on the terminal number, and a duplicate puts it on the
    // machine number.
    if (checked.outcome == RegistryOutcome::Incomplete || checked.outcome == RegistryOutcome::Duplicate) {
        const bool incomplete = checked.outcome == RegistryOutcome::Incomplete;
        core::ShowInfoBox(core::infoCaption(),
                          incomplete ? core::GetLangText("Message", "Msg230", "终端信息输入不完整！")
                                     : core::GetLangText("Message", "Msg231", "机器编号或机器序号已经存在！"),
                          1);
        (incomplete ? E_ID : E_SID)->setFocus();
        return;
    }
    // Face terminals and non-TCP links skip this check; only a fingerprint terminal over TCP needs
    // a bare IPv4 address.
    if (fields.linkMode == core::LinkMode::Tcp && fields.deviceType != core::DeviceType::Face && !discovery::ParseIpv4(fields.address)) {
        // "host:port" would be stored as the address and never reached.
        core::ShowInfoBox(
            core::infoCaption(),
            core::FormatLangText(
                core::GetLangText(
                    "Message", "WizardIpOnly",
                    "请输入终端的 IP 地址（例如 192.168.1.201），不带端口。终端的端口不是默认的 %d 时，请在向导结束后用“修改终端”设置。"),
                {core::FingerprintTcpPort}),
            1);
        E_IP->setFocus();
        return;
    }
    const RegistryResult added = AddTerminal(db, fields, 1, std::nullopt); // the wizard acts as operator 1
    if (!added.ok()) {
        core::ShowInfoBox(
            core::infoCaption(),
            core::GetLangText("Resource", "SaveRecordErr", "保存失败！") + QLatin1Char('\n') + added.error, 2);
        return;
    }
    // The grant is offered only after the terminal has been added. Declining, or a failed grant,
    // leaves the terminal registered.
    if (core::AskSure(core::confirmCaption(),
                      core::GetLangText("Message", "Msg232", "增加终端成功,是否要设置所有人员对该终端有权限？"))
        == 1) {
        QString error;
        if (!GrantTerminalToEveryone(db, added.clientNumber, &error))
            core::ShowInfoBox(core::infoCaption(),
                              core::GetLangText("Resource", "SaveRecordErr", "保存失败！") + QLatin1Char('\n') + error,
                              2);
    }
}

void TFrmSBset::B_SelClick()
{
    // The list and m_found are cleared together so row indexes keep matching m_found. The buttons
    // wait for a new selection.
    ListView->clear();
    m_found.clear();
    B_Set->setEnabled(false);
    B_Add->setEnabled(false);
    // The search object is made once and kept until ApplyStep drops it. Its signal connections are
    // made only here, together with it.
    if (!m_search) {
        m_search = std::make_unique<discovery::UdpDiscovery>();
        connect(m_search.get(), &discovery::UdpDiscovery::terminalFound, this,
                [this](const discovery::DiscoveredTerminal &t, const QHostAddress &) { addFound(t); });
        connect(m_search.get(), &discovery::UdpDiscovery::settingAcknowledged, this, [] {
            core::ShowInfoBox(core::infoCaption(),
                              core::GetLangText("Message", "Msg249", "设置完成，请重新搜索设备，进行确认。"), 2);
        });
    }
    // The endpoints are read again from the settings file on every search, so edits to it take
    // effect without leaving the step.
    m_search->setEndpoints(discovery::DiscoveryEndpoints::fromIni(*core::openAttIni()));
    QString error;
    if (!m_search->search(&error))
        core::ShowInfoBox(
            core::infoCaption(),
            core::FormatLangText(core::GetLangText("Message", "UdpSearchFailed", "搜索设备失败：%s"), {error}), 1);
}

void TFrmSBset::addFound(const discovery::DiscoveredTerminal &terminal)
{
    m_found.push_back(terminal);
    // The row is given its position in m_found, which selectedFound later maps back to an entry.
    AddFoundTerminalRow(ListView, int(m_found.size() - 1), terminal);
}

void TFrmSBset::ListViewClick()
{
    const bool selected = SelectedFoundTerminal(ListView) >= 0;
    B_Set->setEnabled(selected);
    B_Add->setEnabled(selected);
}

const discovery::DiscoveredTerminal *TFrmSBset::selectedFound()
{
    const int index = SelectedFoundTerminal(ListView);
    // The bounds check guards against a selection that does not map to an entry; the operator is
    // told and nothing is done.
    if (index < 0 || index >= int(m_found.size())) {
        core::ShowInfoBox(core::infoCaption(), core::GetLangText("Message", "Msg40", "尚未选择考勤机！"), 1);
        return nullptr;
    }
    return &m_found[size_t(index)];
}

void TFrmSBset::B_AddClick()
{
    if (ListView->topLevelItemCount() == 0) {
        B_Add->setEnabled(false);
        return;
    }
    const discovery::DiscoveredTerminal *t = selectedFound();
    if (!t)
        return;
    // With a next client number, the terminal number takes it, and the name and machine number
    // take the found machine number. For example, next 4 and machine 12 give "4", "12" and "12".
    // With no number, all three get "1".
    const auto next = NextClientNumber(WizardDatabase());
    const QString machine = QString::number(t->machineNo);
    E_ID->setText(next ? QString::number(*next) : QStringLiteral("1"));
    E_Name->setText(next ? machine : QStringLiteral("1"));
    E_SID->setText(next ? machine : QStringLiteral("1"));
    // The combos go back to their first entries, so E_Type selects the fingerprint form.
    for (QComboBox *combo : {E_Group, E_ZT, E_BS, E_Type})
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    // The address goes into both the face and the fingerprint field, so it is in place whichever
    // type is chosen.
    F_IP->setText(t->ip);
    E_IP->setText(t->ip);
    pgc1->setCurrentWidget(ts1);
}

void TFrmSBset::B_SetClick()
{
    if (ListView->topLevelItemCount() == 0) {
        B_Set->setEnabled(false);
        return;
    }
    const discovery::DiscoveredTerminal *t = selectedFound();
    if (!t || !m_search)
        return;
    m_search->forgetAcknowledgements();
    TFrmUDPSet dialog(this);
    dialog.load(*t);
    // Settings are sent through the search's socket. The dialog runs modally, so the search object
    // stays in place while it can send.
    dialog.onSend = [this](QByteArray &datagram, QString *error) { return m_search->sendSetting(datagram, error); };
    dialog.exec();
}

} // namespace personnel
