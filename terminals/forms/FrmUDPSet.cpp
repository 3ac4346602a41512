/*
 * Builds the dialog that edits the network setting of a discovered terminal: a credentials group
 * (user name, password) and a settings group (machine number, addresses, port, mode, DNS, server
 * URL). load fills the fields from a DiscoveredTerminal and remembers its MAC, which no field
 * shows. B_SetClick gathers everything into a NetworkSetting and lets BuildNetworkSetting check
 * and encode it. A rejected field gets focus; otherwise the datagram goes to onSend. The dialog
 * closes only when sending succeeds. DNS and URL take part only for terminals that report DNS.
 */
#include "terminals/forms/FrmUDPSet.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LangItems.h"
#include "core/language/LanguageTexts.h"
#include "terminals/forms/Ipv4LineEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace terminals {

namespace {

using core::named;

constexpr int kCaptionHeight = 30;

// Shorthand for core::captioned<QLabel>, called with an object name, a caption and a parent for
// each form row.
constexpr auto label = core::captioned<QLabel>;

} // namespace

TFrmUDPSet::TFrmUDPSet(QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("FrmUDPSet"), QStringLiteral("设置"), QSize(340, 470), true)
{
    m_content = new QWidget(this);
    auto *outer = new QVBoxLayout(m_content);
    auto *credentials = named<QGroupBox>("GroupBox1", m_content);
    credentials->setTitle(QStringLiteral("验证信息"));
    auto *c = new QFormLayout(credentials);
    Edit1 = named<QLineEdit>("Edit1", credentials);
    // Both credential fields take at most 12 characters, and the password is masked.
    Edit1->setMaxLength(12);
    Edit2 = named<QLineEdit>("Edit2", credentials);
    Edit2->setMaxLength(12);
    Edit2->setEchoMode(QLineEdit::Password);
    c->addRow(label("Label1", "用户名", credentials), Edit1);
    c->addRow(label("Label2", "密码", credentials), Edit2);
    outer->addWidget(credentials);

    auto *settings = named<QGroupBox>("GroupBox2", m_content);
    settings->setTitle(QStringLiteral("设置信息"));
    auto *s = new QFormLayout(settings);
    // Numeric fields accept only digits, and may be empty, each with its own length limit: the
    // machine number takes up to 10 digits and the port up to 5.
    const auto digits = [settings](const char *name, int maxLength) {
        auto *e = named<QLineEdit>(name, settings);
        e->setMaxLength(maxLength);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        return e;
    };
    Edit3 = digits("Edit3", 10);
    // Address fields use Ipv4LineEdit, whose typing goes through ApplyIpv4Key; the DNS field edt1
    // does too.
    Edit4 = named<Ipv4LineEdit>("Edit4", settings);
    Edit5 = named<Ipv4LineEdit>("Edit5", settings);
    Edit6 = named<Ipv4LineEdit>("Edit6", settings);
    Edit7 = named<Ipv4LineEdit>("Edit7", settings);
    Edit8 = digits("Edit8", 5);
    CB01 = named<QComboBox>("CB01", settings);
    // Mode items are not set here; load refills them on each call.
    CB01->setProperty("dataItems", true);
    edt1 = named<Ipv4LineEdit>("edt1", settings);
    edt2 = named<QLineEdit>("edt2", settings);
    edt2->setMaxLength(100);
    s->addRow(label("Label3", "机器号", settings), Edit3);
    s->addRow(label("Label4", "IP", settings), Edit4);
    s->addRow(label("Label5", "子网掩码", settings), Edit5);
    s->addRow(label("Label6", "网关", settings), Edit6);
    s->addRow(label("Label7", "服务器IP", settings), Edit7);
    s->addRow(label("Label8", "端口", settings), Edit8);
    s->addRow(label("Label9", "模式", settings), CB01);
    s->addRow(label("Label10", "DNS", settings), edt1);
    s->addRow(label("Label11", "服务器URL", settings), edt2);
    outer->addWidget(settings);
    B_Set = named<QPushButton>("B_Set", m_content);
    B_Set->setText(QStringLiteral("设置"));
    outer->addWidget(B_Set, 0, Qt::AlignRight);
    connect(B_Set, &QPushButton::clicked, this, &TFrmUDPSet::B_SetClick);
}

void TFrmUDPSet::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TFrmUDPSet::load(const discovery::DiscoveredTerminal &t)
{
    // The list is rebuilt on every load, so a third item left by a DNS-capable terminal does not
    // stay for one without DNS.
    const QStringList modes = core::GetLangItems("FrmUDPSet", "CB01.Items.Text", {QStringLiteral("服务器"), QStringLiteral("客户端")});
    CB01->clear();
    CB01->addItems(modes);
    // The MAC has no field; B_SetClick copies it into the setting.
    m_mac = t.mac;
    Edit3->setText(QString::number(t.machineNo));
    Edit4->setText(t.ip);
    Edit5->setText(t.mask);
    Edit6->setText(t.gateway);
    Edit7->setText(t.serverIp);
    Edit8->setText(QString::number(t.serverPort));
    // Without DNS support both fields are emptied and disabled, and B_SetClick then leaves dns and
    // serverUrl out of the setting.
    edt1->setText(t.hasDns ? t.dns : QString());
    edt2->setText(t.hasDns ? t.serverUrl : QString());
    edt1->setEnabled(t.hasDns);
    edt2->setEnabled(t.hasDns);
    // The third mode, index 2, exists only for DNS-capable terminals.
    if (t.hasDns)
        CB01->addItem(core::GetLangText("Message", "Msg253", "Client+DDNS"));
    // A Wi-Fi client shows as item 0, as the terminal reports no setting mode for it.
    switch (t.mode) {
    case discovery::ReplyMode::Client: CB01->setCurrentIndex(1); break;
    // ClientDdns from a terminal without DNS has no item 2, so it falls back to item 0.
    case discovery::ReplyMode::ClientDdns: CB01->setCurrentIndex(t.hasDns ? 2 : 0); break;
    default: CB01->setCurrentIndex(0); break;
    }
}

void TFrmUDPSet::B_SetClick()
{
    discovery::NetworkSetting setting;
    setting.userName = Edit1->text();
    setting.password = Edit2->text();
    setting.mac = m_mac;
    setting.machineNo = Edit3->text();
    setting.ip = Edit4->text();
    setting.mask = Edit5->text();
    setting.gateway = Edit6->text();
    setting.serverIp = Edit7->text();
    setting.port = Edit8->text();
    // The index is clamped to 0..2, so no selection (-1) sends mode 0, the first item.
    setting.mode = discovery::SetMode(qBound(0, CB01->currentIndex(), 2));
    // DNS and URL are sent only when load enabled them, that is, when the terminal reported DNS.
    if (edt1->isEnabled()) {
        setting.dns = edt1->text();
        setting.serverUrl = edt2->text();
    }
    discovery::SettingFault fault = discovery::SettingFault::None;
    // No datagram comes back when a field fails its check, and fault then names that field.
    std::optional<QByteArray> datagram = discovery::BuildNetworkSetting(setting, &fault);
    // The password copy in setting is overwritten and emptied right after building, on success and
    // failure alike.
    setting.password.fill(QLatin1Char('\0'));
    setting.password.clear();
    if (!datagram) {
        QLineEdit *wrong = nullptr;
        // Maps the rejected field to its editor for focus; a MAC fault or None has no editor, so
        // only the message shows.
        switch (fault) {
        case discovery::SettingFault::UserName: wrong = Edit1; break;
        case discovery::SettingFault::Password: wrong = Edit2; break;
        case discovery::SettingFault::MachineNo: wrong = Edit3; break;
        case discovery::SettingFault::Ip: wrong = Edit4; break;
        case discovery::SettingFault::Mask: wrong = Edit5; break;
        case discovery::SettingFault::Gateway: wrong = Edit6; break;
        case discovery::SettingFault::ServerIp: wrong = Edit7; break;
        case discovery::SettingFault::Port: wrong = Edit8; break;
        case discovery::SettingFault::Dns: wrong = edt1; break;
        case discovery::SettingFault::ServerUrl: wrong = edt2; break;
        case discovery::SettingFault::Mac:
        case discovery::SettingFault::None: break;
        }
        // The message shows before focus moves; on this path the fields keep their text, so the
        // entry can be corrected.
        core::ShowInfoBox(core::MsgCaption1, core::GetLangText("Message", "UdpSetInvalid", "设置信息输入不正确，请检查后重试！"), 1);
        if (wrong)
            wrong->setFocus();
        return;
    }
    QString error;
    // An unset onSend counts as a failure with an empty error text.
    const bool sent = onSend && onSend(*datagram, &error);
    // The terminal's credentials are not kept once they left.
    Edit1->clear();
    Edit2->clear();
    // A failed send puts onSend's error text in place of %s and leaves the dialog open; the
    // credentials are already cleared by then, so a retry needs them typed again.
    if (!sent) {
        core::ShowInfoBox(core::MsgCaption1,
                          core::FormatLangText(core::GetLangText("Message", "UdpSendFailed", "发送设置失败：%s"), {error}), 1);
        return;
    }
    // The dialog is accepted only after a successful send.
    accept();
}

} // namespace terminals
