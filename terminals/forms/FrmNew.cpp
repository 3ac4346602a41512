/*
 * A dialog that edits one registered terminal. load fills it from a MachineListItem's sub-items
 * and two database lookups. fields() gathers the edits through GatherTerminalFields, and OK passes
 * them to onSave, closing only when that returns true. The terminal type chooses which group is
 * shown: GroupBox2 holds the link choice, address, port and password for type 0, and GroupBox4
 * holds the face terminal's address, port and password for type 1. The group and time-zone lists
 * are copied from widgets the constructor receives, and the time-zone box appears only when the
 * panel's own box is not hidden.
 */
#include "terminals/forms/FrmNew.h"

#include "core/forms/NamedWidgets.h"
#include "core/language/LangItems.h"
#include "core/language/LanguageTexts.h"
#include "terminals/registry/MachineNumbers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace terminals {

namespace {

using core::named;
using core::digitsEdit;

constexpr int kCaptionHeight = 30;
// fitToContent uses this as the smallest size the dialog takes.
const QSize kDesignSize(560, 380);

// Item texts from the language file, one a line, the designed ones by default.
void fillItems(QComboBox *combo, const QString &key, const QStringList &designed)
{
    combo->addItems(core::GetLangItems(QStringLiteral("FrmNew"), key, designed));
}

constexpr auto label = core::captioned<QLabel>;

} // namespace

TFrmNew::TFrmNew(QWidget *parent, const QComboBox *groups, const core::TerminalListPanel &panel)
    : TCaptionDialog(parent, QStringLiteral("FrmNew"), QStringLiteral("修改终端"), kDesignSize, true)
{
    m_content = new QWidget(this);
    auto *outer = new QVBoxLayout(m_content);
    auto *body = new QWidget(m_content);
    outer->addWidget(body, 1);
    auto *columns = new QHBoxLayout(body);
    auto *basics = new QFormLayout;
    // The terminal number is shown but cannot be edited.
    E_ID = digitsEdit("E_ID", body, 10);
    E_ID->setEnabled(false);
    E_SID = digitsEdit("E_SID", body, 10);
    E_Name = named<QLineEdit>("E_Name", body);
    E_Name->setMaxLength(20);
    E_ZT = named<QComboBox>("E_ZT", body);
    E_ZT->setProperty("dataItems", true);
    fillItems(E_ZT, QStringLiteral("E_ZT.Items.Text"), {QStringLiteral("实际状态"), QStringLiteral("上班"), QStringLiteral("下班")});
    E_BS = named<QComboBox>("E_BS", body);
    E_BS->setProperty("dataItems", true);
    fillItems(E_BS, QStringLiteral("E_BS.Items.Text"), {QStringLiteral("考勤"), QStringLiteral("门禁"), QStringLiteral("考勤和门禁")});
    E_Type = named<QComboBox>("E_Type", body);
    E_Type->setProperty("dataItems", true);
    fillItems(E_Type, QStringLiteral("E_Type.Items.Text"), {QStringLiteral("指纹和卡 识别"), QStringLiteral("面部 识别")});
    E_Group = named<QComboBox>("E_Group", body);
    E_Group->setProperty("dataItems", true);
    // Both text and data are copied. load later finds the group by matching the item data against
    // the group name read from DeviceGroup.
    for (int i = 0; groups && i < groups->count(); ++i)
        E_Group->addItem(groups->itemText(i), groups->itemData(i));
    basics->addRow(label("Label1", "终端编号", body), E_ID);
    basics->addRow(label("Label2", "机器号", body), E_SID);
    basics->addRow(label("Label3", "终端名称", body), E_Name);
    basics->addRow(label("Label4", "考勤状态", body), E_ZT);
    basics->addRow(label("Label5", "终端用途", body), E_BS);
    basics->addRow(label("Label6", "终端类型", body), E_Type);
    basics->addRow(label("Label7", "设备组", body), E_Group);
    grp6 = named<QGroupBox>("grp6", body);
    grp6->setTitle(QStringLiteral("时区"));
    cbb1 = named<QComboBox>("cbb1", grp6);
    cbb1->setProperty("dataItems", true);
    (new QVBoxLayout(grp6))->addWidget(cbb1);
    // isHidden follows the panel's own setting even while the panel itself is not on screen, which
    // isVisible would not.
    grp6->setVisible(panel.timeZoneBox && !panel.timeZoneBox->isHidden());
    for (int i = 0; panel.timeZone && i < panel.timeZone->count(); ++i)
        cbb1->addItem(panel.timeZone->itemText(i));
    basics->addRow(grp6);
    columns->addLayout(basics);

    GroupBox2 = named<QGroupBox>("GroupBox2", body);
    GroupBox2->setTitle(QStringLiteral("通讯方式"));
    auto *link = new QFormLayout(GroupBox2);
    links = LinkChoiceWidgets::make(GroupBox2, {"RB1", "RB2", "RB3", "RB4", "RB5"});
    E_IP = named<QLineEdit>("E_IP", GroupBox2);
    E_IP->setMaxLength(100);
    E_Com2 = named<QComboBox>("E_Com2", GroupBox2);
    E_Com2->setProperty("dataItems", true);
    // A serial port's stored address is its number, so COMn sits at index n − 1, as load relies
    // on.
    for (int i = 1; i <= 16; ++i)
        E_Com2->addItem(QStringLiteral("COM%1").arg(i));
    edt1 = digitsEdit("edt1", GroupBox2, 5);
    edt2 = named<QLineEdit>("edt2", GroupBox2);
    edt2->setEchoMode(QLineEdit::Password);
    lbl24 = label("lbl24", "通讯密码", GroupBox2);
    link->addRow(links.tcp, E_IP);
    link->addRow(links.serial, E_Com2);
    link->addRow(links.usbDrive);
    link->addRow(links.serverPeer);
    link->addRow(label("lbl23", "端口", GroupBox2), edt1);
    link->addRow(lbl24, edt2);
    columns->addWidget(GroupBox2);

    GroupBox4 = named<QGroupBox>("GroupBox4", body);
    GroupBox4->setTitle(QStringLiteral("通讯参数"));
    auto *face = new QFormLayout(GroupBox4);
    F_IP = named<QLineEdit>("F_IP", GroupBox4);
    F_Port = digitsEdit("F_Port", GroupBox4, 5);
    F_pwd = digitsEdit("F_pwd", GroupBox4, 12);
    F_pwd->setEchoMode(QLineEdit::Password);
    face->addRow(label("Label8", "IP/SN", GroupBox4), F_IP);
    face->addRow(label("Label9", "端口", GroupBox4), F_Port);
    face->addRow(label("Label10", "通讯密码", GroupBox4), F_pwd);
    // Type 0 is the first item, so the face group starts hidden.
    GroupBox4->hide();
    columns->addWidget(GroupBox4);

    const core::OkCancelRow buttons = core::okCancelRow(m_content);
    S_OK = buttons.ok;
    S_Exit = buttons.cancel;
    outer->addLayout(buttons.row);
    connect(S_OK, &QPushButton::clicked, this, &TFrmNew::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // Only a text containing a dot is copied back, since F_IP may hold a serial number instead of
    // an address.
    connect(links.tcp, &QRadioButton::clicked, this, [this] {
        // The stored address of a network terminal comes back when network is chosen again.
        if (E_IP->text().isEmpty() && F_IP->text().contains(QLatin1Char('.')))
            E_IP->setText(F_IP->text());
    });
    // currentIndexChanged also fires for changes made in code, which is why load blocks it.
    connect(E_Type, &QComboBox::currentIndexChanged, this, &TFrmNew::E_TypeChange);
}

void TFrmNew::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TFrmNew::FormShow()
{
    fitToContent();
}

void TFrmNew::fitToContent()
{
    // The translation changed the captions: every nested layout works out its size again.
    for (QLayout *layout : m_content->findChildren<QLayout *>())
        layout->invalidate();
    m_content->layout()->activate();
    // The dialog grows to fit the content plus the caption strip but never shrinks below 560 ×
    // 380.
    resize(kDesignSize.expandedTo(m_content->sizeHint() + QSize(0, kCaptionHeight)));
}

void TFrmNew::E_TypeChange(int index)
{
    // Index 1 is the face type, and every other index shows the link group.
    const bool face = index == 1;
    GroupBox4->setVisible(face);
    GroupBox2->setVisible(!face);
    if (isVisible()) // once the shown and hidden groups have left the layout
        QMetaObject::invokeMethod(this, &TFrmNew::fitToContent, Qt::QueuedConnection);
    // A type change overwrites that group's port with the default port for the type.
    if (face)
        F_Port->setText(QString::number(core::FaceTcpPort));
    else
        edt1->setText(QString::number(core::FingerprintTcpPort));
}

void TFrmNew::load(const MachineListItem &item, QSqlDatabase db)
{
    const auto sub = [&item](int i) { return item.subItems.at(size_t(i)); };
    bool ok = false;
    const int type = sub(subitem::DeviceType).toInt(&ok);
    {
        // Blocking stops E_TypeChange from replacing the stored port with a default. The groups
        // are then shown and hidden by hand.
        const QSignalBlocker blocker(E_Type);
        E_Type->setCurrentIndex(ok && type == 1 ? 1 : 0);
    }
    GroupBox4->setVisible(E_Type->currentIndex() == 1);
    GroupBox2->setVisible(E_Type->currentIndex() != 1);
    E_ID->setText(sub(subitem::ClientNumber));
    E_Name->setText(sub(subitem::ClientName));
    E_SID->setText(sub(subitem::ClientID));
    // The group is cleared first, so a missing or unmatched group leaves none selected.
    E_Group->setCurrentIndex(-1);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select devicegroupname from DeviceGroup where devicegroupid = :id"));
    q.bindValue(QStringLiteral(":id"), sub(subitem::FloorID).toInt());
    if (q.exec() && q.next())
        E_Group->setCurrentIndex(E_Group->findData(q.value(0).toString()));
    E_BS->setCurrentIndex(sub(subitem::DeviceFlag).toInt());
    E_ZT->setCurrentIndex(sub(subitem::RecStatus).toInt());
    edt1->setText(sub(subitem::CommPort));
    F_Port->setText(sub(subitem::CommPort));
    const QString address = sub(subitem::IPaddress);
    // An unknown stored mode selects the network choice but fills no address, because an empty
    // optional is not equal to Tcp.
    const auto mode = core::LinkModeFromStored(sub(subitem::Linkmode).toInt());
    links.choose(mode.value_or(core::LinkMode::Tcp));
    if (mode == core::LinkMode::Tcp) {
        E_IP->setText(address);
        F_IP->setText(address);
    } else if (mode == core::LinkMode::Serial) {
        // The stored address is the port number, so "3" selects COM3 at index 2. Out-of-range
        // values are clamped to COM1 or COM16.
        E_Com2->setCurrentIndex(qBound(0, address.toInt() - 1, E_Com2->count() - 1));
    }
    edt2->setText(sub(subitem::CommPwd));
    F_pwd->setText(sub(subitem::CommPwd));
    // The time zone is read only when the group was not hidden in the constructor.
    if (grp6->isVisible() || !grp6->isHidden()) {
        QSqlQuery tz(db);
        tz.prepare(QStringLiteral("select timezone from FingerClient where ClientNumber = :cn"));
        tz.bindValue(QStringLiteral(":cn"), sub(subitem::ClientNumber).toLongLong());
        // No row, or a zone text the list lacks, leaves no zone selected.
        cbb1->setCurrentIndex(tz.exec() && tz.next() ? cbb1->findText(tz.value(0).toString()) : -1);
    }
}

TerminalFields TFrmNew::fields() const
{
    // A hidden time-zone group passes an empty zone.
    return GatherTerminalFields({E_ID, E_SID, E_Name, E_ZT, E_BS, E_Type, E_Group, links, E_IP, E_Com2, edt1, edt2, F_IP, F_Port, F_pwd},
                                grp6->isHidden() ? QString() : cbb1->currentText());
}

void TFrmNew::S_OKClick()
{
    // The normalized machine number is written back into the field before the fields are gathered,
    // so the field shows it even if the save fails.
    E_SID->setText(NormalizeMachineNumber(E_SID->text()));
    // The dialog stays open when onSave is unset or returns false.
    if (onSave && onSave(fields()))
        accept();
}

} // namespace terminals
