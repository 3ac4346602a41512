/*
 * A dialog that edits a terminal's network settings. load keeps the NetworkRead and fills the
 * fields from the raw netParams record. Each field stays disabled until its check box is ticked.
 * Picking a working mode in CB6_Flag fetches dynamic DNS or Wi-Fi settings through readDdns or
 * readWifi and ticks the boxes that mode needs. On OK, edits() collects boxes and texts, and
 * PlanNetworkChange turns them and m_read into a plan. The first invalid field is reported;
 * otherwise apply writes the plan, and onWritten or onWriteFailed is told how the record write
 * went.
 */
#include "terminals/forms/FrmNetinfo.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LangItems.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/SectionTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace terminals {

namespace {

using core::named;

constexpr int kCaptionHeight = 30;

QLineEdit *addressEdit(const char *name, QWidget *parent)
{
    auto *e = named<QLineEdit>(name, parent);
    e->setMaxLength(15);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
    return e;
}

} // namespace

TFrmNetinfo::TFrmNetinfo(QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("FrmNetinfo"), QStringLiteral("设置终端网络参数"), QSize(400, 470), true)
{
    m_content = new QWidget(this);
    auto *outer = new QVBoxLayout(m_content);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    int row = 0;
    // Each call puts a box and its field on the next grid row and starts the field disabled. The
    // toggled connections made later enable the field when its box is ticked.
    const auto add = [&](QCheckBox *box, const char *text, QWidget *field) {
        box->setText(QString::fromUtf8(text));
        grid->addWidget(box, row, 0);
        grid->addWidget(field, row++, 1);
        field->setEnabled(false);
    };
    CB1 = named<QCheckBox>("CB1", m_content);
    CB2 = named<QCheckBox>("CB2", m_content);
    CB3 = named<QCheckBox>("CB3", m_content);
    CB4 = named<QCheckBox>("CB4", m_content);
    CB5 = named<QCheckBox>("CB5", m_content);
    CB6 = named<QCheckBox>("CB6", m_content);
    CB7 = named<QCheckBox>("CB7", m_content);
    chk1 = named<QCheckBox>("chk1", m_content);
    chk2 = named<QCheckBox>("chk2", m_content);
    Edit1 = addressEdit("Edit1", m_content);
    Edit2 = addressEdit("Edit2", m_content);
    Edit3 = addressEdit("Edit3", m_content);
    Edit4 = named<QLineEdit>("Edit4", m_content);
    Edit4->setReadOnly(true);
    Edit7 = named<QLineEdit>("Edit7", m_content);
    // The port accepts up to five digits only.
    Edit7->setMaxLength(5);
    Edit7->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit7));
    CB6_Flag = named<QComboBox>("CB6_Flag", m_content);
    CB6_Flag->setProperty("dataItems", true);
    Edit5 = addressEdit("Edit5", m_content);
    edt1 = named<QLineEdit>("edt1", m_content);
    edt1->setMaxLength(kServerUrlMax);
    edt2 = addressEdit("edt2", m_content);
    add(CB1, "IP地址：", Edit1);
    add(CB2, "默认网关：", Edit2);
    add(CB3, "子网掩码：", Edit3);
    add(CB4, "MAC 地址：", Edit4);
    add(CB7, "网络端口：", Edit7);
    add(CB6, "工作方式：", CB6_Flag);
    add(CB5, "服务器IP：", Edit5);
    add(chk1, "服务器地址", edt1);
    add(chk2, "DNS", edt2);
    // The MAC address can never be marked for writing: its box is disabled, its field is
    // read-only, and neither is in the toggle pairs.
    CB4->setEnabled(false);

    GroupBox2 = named<QGroupBox>("GroupBox2", m_content);
    GroupBox2->setTitle(QStringLiteral("无线网络参数"));
    auto *wifi = new QGridLayout(GroupBox2);
    E_Name = named<QLineEdit>("E_Name", GroupBox2);
    E_Name->setMaxLength(64);
    E_pwd = named<QLineEdit>("E_pwd", GroupBox2);
    E_pwd->setMaxLength(64);
    E_pwd->setEchoMode(QLineEdit::Password);
    auto *nameLabel = named<QLabel>("Label1", GroupBox2);
    nameLabel->setText(QStringLiteral("名称"));
    auto *pwdLabel = named<QLabel>("Label2", GroupBox2);
    pwdLabel->setText(QStringLiteral("密码"));
    wifi->addWidget(nameLabel, 0, 0);
    wifi->addWidget(E_Name, 0, 1);
    wifi->addWidget(pwdLabel, 1, 0);
    wifi->addWidget(E_pwd, 1, 1);
    // The Wi-Fi group is enabled only by load when the stored mode is ClientWifi, or by
    // CB6_FlagChange after a successful Wi-Fi read.
    GroupBox2->setEnabled(false);
    outer->addWidget(GroupBox2);

    const core::OkCancelRow buttons = core::okCancelRow(m_content);
    S_OK = buttons.ok;
    S_Exit = buttons.cancel;
    outer->addLayout(buttons.row);

    const std::pair<QCheckBox *, QWidget *> pairs[] = {{CB1, Edit1}, {CB2, Edit2}, {CB3, Edit3}, {CB5, Edit5},
                                                       {CB6, CB6_Flag}, {CB7, Edit7}, {chk1, edt1}, {chk2, edt2}};
    for (auto [box, field] : pairs)
        connect(box, &QCheckBox::toggled, field, &QWidget::setEnabled);
    // clicked fires only on the operator's own click. Ticking the mode box reruns the mode logic
    // for the mode already shown.
    connect(CB6, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            CB6_FlagChange();
    });
    // activated is emitted only for a choice the operator makes. The setCurrentIndex calls in load
    // and in the Wi-Fi fallback therefore do not trigger a read.
    connect(CB6_Flag, &QComboBox::activated, this, &TFrmNetinfo::CB6_FlagChange);
    connect(S_OK, &QPushButton::clicked, this, &TFrmNetinfo::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmNetinfo::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TFrmNetinfo::load(const NetworkRead &read)
{
    // The read is kept even when the record is too short. In that case the fields stay as they
    // were.
    m_read = read;
    const QByteArray &r = read.netParams;
    if (r.size() < kNetParamsSize)
        return;
    // The record layout is: bytes 0 to 3 IP, 4 to 7 gateway, 8 to 11 mask, 12 to 17 MAC, 18 to 21
    // server IP, 23 and 24 the port, and 25 the mode.
    Edit1->setText(Ipv4Text(QByteArrayView(r).sliced(0, 4)));
    Edit2->setText(Ipv4Text(QByteArrayView(r).sliced(4, 4)));
    Edit3->setText(Ipv4Text(QByteArrayView(r).sliced(8, 4)));
    Edit4->setText(MacText(QByteArrayView(r).sliced(12, 6)));
    Edit5->setText(Ipv4Text(QByteArrayView(r).sliced(18, 4)));
    QStringList modes = core::GetLangItems("FrmNetinfo", "CB6_Flag.Items.Text", {QStringLiteral("服务器"), QStringLiteral("客户端")});
    modes << core::messageText("Msg253", "Client+DDNS") << core::messageText("Msg255", "Client+WIFI");
    CB6_Flag->clear();
    CB6_Flag->addItems(modes);
    // A mode byte of 4 or more leaves no item selected. Bytes 0 to 3 index the four items when the
    // language file gives two.
    CB6_Flag->setCurrentIndex(quint8(r[25]) < 4 ? quint8(r[25]) : -1);
    // The port is stored high byte first. For example, bytes 0x1F and 0x90 give 31 × 256 + 144 =
    // 8080.
    Edit7->setText(QString::number(quint8(r[23]) * 256 + quint8(r[24])));
    // The server address and DNS fields are not part of this record. They are filled only by a
    // dynamic DNS read.
    edt1->clear();
    edt2->clear();
    if (quint8(r[25]) == netmode::ClientWifi) {
        GroupBox2->setEnabled(true);
        E_Name->setText(read.wifi.name);
        E_pwd->setText(read.wifi.password);
    }
}

void TFrmNetinfo::CB6_FlagChange()
{
    // Each mode ticks the boxes it needs, and ticking a box enables its field through the toggled
    // connection.
    switch (CB6_Flag->currentIndex()) {
    case netmode::Client:
        CB5->setChecked(true);
        chk1->setChecked(false);
        chk2->setChecked(false);
        break;
    case netmode::ClientDdns:
        CB5->setChecked(false);
        chk1->setChecked(true);
        chk2->setChecked(true);
        // When readDdns is unset, this is the same as a failed read.
        if (const std::optional<TDDNS> ddns = readDdns ? readDdns() : std::nullopt) {
            m_read.ddns = *ddns;
            m_read.ddnsRead = true;
            edt1->setText(ddns->ServerUrl);
            edt2->setText(ddns->DnsAddr);
        } else if (!m_read.ddnsRead) {
            // Nothing to build a write on: the fields stay unchecked and the operator is told.
            chk1->setChecked(false);
            chk2->setChecked(false);
            core::ShowInfoBox(core::MsgCaption1, terminalCaption + core::messageText("Msg123", "获取网络参数失败"), 2);
        }
        break;
    case netmode::ClientWifi: {
        const std::optional<WifiSettings> wifi = readWifi ? readWifi() : std::nullopt;
        if (wifi) {
            m_read.wifi = *wifi;
            GroupBox2->setEnabled(true);
            E_Name->setText(wifi->name);
            E_pwd->setText(wifi->password);
            chk1->setChecked(false);
            chk2->setChecked(false);
        } else {
            GroupBox2->setEnabled(false);
            E_Name->clear();
            E_pwd->clear();
            core::ShowInfoBox(core::MsgCaption1, terminalCaption + core::messageText("Msg99", "该机型无此功能"), 1);
            // The choice falls back to Server. Because setCurrentIndex does not emit activated,
            // this function is not entered again.
            CB6_Flag->setCurrentIndex(netmode::Server);
        }
        break;
    }
    // Server, or no selection, needs none of the server IP, URL or DNS fields, so their boxes are
    // unticked.
    default:
        CB5->setChecked(false);
        chk1->setChecked(false);
        chk2->setChecked(false);
        break;
    }
}

// The values are raw. All validation happens in PlanNetworkChange.
NetworkEdits TFrmNetinfo::edits() const
{
    NetworkEdits e;
    e.ipChecked = CB1->isChecked();
    e.gatewayChecked = CB2->isChecked();
    e.maskChecked = CB3->isChecked();
    e.serverIpChecked = CB5->isChecked();
    e.modeChecked = CB6->isChecked();
    e.portChecked = CB7->isChecked();
    e.urlChecked = chk1->isChecked();
    e.dnsChecked = chk2->isChecked();
    e.ip = Edit1->text();
    e.gateway = Edit2->text();
    e.mask = Edit3->text();
    e.serverIp = Edit5->text();
    e.port = Edit7->text();
    e.url = edt1->text();
    e.dns = edt2->text();
    e.mode = CB6_Flag->currentIndex();
    e.wifi = {E_Name->text(), E_pwd->text()};
    return e;
}

void TFrmNetinfo::S_OKClick()
{
    const NetworkEdits e = edits();
    const NetworkChangePlan plan = PlanNetworkChange(e, m_read);
    using Field = NetworkChangePlan::Field;
    // This table maps the plan's invalid field to its message and to the edit that gets focus. The
    // DNS error reuses Msg124, and a dynamic DNS setting that was never read points at the URL
    // field.
    const struct {
        Field field;
        QLineEdit *edit;
        const char *key;
        const char *text;
    } errors[] = {{Field::Ip, Edit1, "Msg124", "输入的IP不合法！"},
                  {Field::Gateway, Edit2, "Msg127", "输入的默认网关不合法！"},
                  {Field::Mask, Edit3, "Msg130", "输入的子网掩码不合法！"},
                  {Field::ServerIp, Edit5, "Msg136", "输入的服务器IP不合法！"},
                  {Field::Dns, edt2, "Msg124", "输入的IP不合法！"},
                  {Field::DdnsNotRead, edt1, "DdnsNotRead", "尚未从终端读取动态域名设置，不能写入。请重新选择 Client+DDNS 读取。"}};
    for (const auto &err : errors) {
        if (plan.invalid == err.field) {
            core::ShowInfoBox(core::MsgCaption1, core::messageText(err.key, err.text), 1);
            err.edit->setFocus();
            return;
        }
    }
    // A plan with nothing to send closes the dialog as accepted.
    if (plan.sendsNothing()) {
        accept();
        return;
    }
    // When the plan supplies a port text, the field shows that text before the write.
    if (!plan.portShown.isEmpty())
        Edit7->setText(plan.portShown);
    S_OK->setEnabled(false);
    const bool ok = apply && apply(plan);
    // Without the network record in the plan, the dialog closes whatever apply returned.
    if (!plan.netParams) {
        S_OK->setEnabled(true);
        accept(); // only Wi-Fi or dynamic DNS: they report nothing of their own
        return;
    }
    if (!ok) {
        core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg57", "设置网络参数失败！"), 2);
        if (onWriteFailed)
            onWriteFailed();
        return; // OK stays disabled
    }
    S_OK->setEnabled(true);
    // The caller receives the IP field's text and whether that field was ticked for writing.
    if (onWritten)
        onWritten(Edit1->text(), e.ipChecked);
    core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg58", "设置网络参数成功，需要重新启动考勤机！"), 1);
    accept();
}

} // namespace terminals
