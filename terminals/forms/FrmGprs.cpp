/*
 * Dialog for a terminal's mobile-network settings: APN, enable flag, server address and port, own
 * address, user name and password. load fills the fields and sets the text limits of the settings'
 * layout, fields reads them back, and BOKClick turns them into a record for the caller's write
 * callback. The layout is kept nowhere else, so fields recovers it from the APN field's maximum
 * length that load set.
 */
#include "terminals/forms/FrmGprs.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace terminals {

namespace {

constexpr int kCaptionHeight = 30;

// A named spin box limited to low..high; a value set outside that range is clamped to it by
// QSpinBox.
QSpinBox *spin(const QString &name, QWidget *parent, int low, int high)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    return box;
}

constexpr auto label = core::captioned<QLabel>;

} // namespace

Tfrmgprs::Tfrmgprs(QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("frmgprs"), QStringLiteral("GPRS"), QSize(360, 300), true)
{
    m_content = new QWidget(this);
    auto *outer = new QVBoxLayout(m_content);
    auto *form = new QFormLayout;
    GPRSName = core::named<QLineEdit>("GPRSName", m_content);
    TBEnabled = core::named<QCheckBox>("TBEnabled", m_content);
    TBEnabled->setText(QStringLiteral("Enabled"));
    // Fills the given array with four 0..255 boxes named with a two-digit suffix: prefix "SEIP"
    // gives SEIP01 to SEIP04.
    const auto addressRow = [this](std::array<QSpinBox *, 4> &parts, const char *prefix) {
        auto *row = new QHBoxLayout;
        for (int i = 0; i < 4; ++i) {
            parts[size_t(i)] = spin(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i + 1, 2, 10, QLatin1Char('0')),
                                    m_content, 0, 255);
            row->addWidget(parts[size_t(i)]);
        }
        return row;
    };
    // Range 1025..65535, so a loaded port below 1025 shows, and is written back, as 1025.
    SEIPPort = spin(QStringLiteral("SEIPPort"), m_content, 1025, 65535);
    EUserName = core::named<QLineEdit>("EUserName", m_content);
    EPassword = core::named<QLineEdit>("EPassword", m_content);
    EPassword->setEchoMode(QLineEdit::Password);
    form->addRow(label("Label1", "APN", m_content), GPRSName);
    form->addRow(QString(), TBEnabled);
    form->addRow(label("Label2", "Server IP", m_content), addressRow(SEsIP, "SEsIP"));
    form->addRow(label("Label3", "Port", m_content), SEIPPort);
    form->addRow(label("Label4", "IP", m_content), addressRow(SEIP, "SEIP"));
    form->addRow(label("Label5", "UserName", m_content), EUserName);
    form->addRow(label("Label6", "Password", m_content), EPassword);
    outer->addLayout(form);
    auto *buttons = new QHBoxLayout;
    BOK = core::named<QPushButton>("BOK", m_content);
    BOK->setText(QStringLiteral("Set"));
    BCancel = core::named<QPushButton>("BCancel", m_content);
    BCancel->setText(QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(BOK);
    buttons->addWidget(BCancel);
    outer->addLayout(buttons);
    connect(BOK, &QPushButton::clicked, this, &Tfrmgprs::BOKClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Loading default settings sets the limits of a layout, so fields can tell the layout even if
    // no real settings are ever loaded.
    load(MobileSettings{});
}

void Tfrmgprs::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void Tfrmgprs::load(const MobileSettings &s)
{
    // The layout sets the length limits of the APN and the two text fields; texts longer than a
    // limit are cut when set below.
    const MobileLayout layout = MobileLayoutOf(s.layout);
    GPRSName->setMaxLength(layout.apn);
    EUserName->setMaxLength(layout.text);
    EPassword->setMaxLength(layout.text);
    GPRSName->setText(s.apn);
    EUserName->setText(s.user);
    EPassword->setText(s.password);
    TBEnabled->setChecked(s.enabled);
    for (int i = 0; i < 4; ++i) {
        // Bytes are read unsigned, so 0xC8 shows as 200, not -56; an address shorter than four
        // bytes shows 0 in its missing parts.
        SEsIP[size_t(i)]->setValue(i < s.serverIp.size() ? quint8(s.serverIp[i]) : 0);
        SEIP[size_t(i)]->setValue(i < s.ip.size() ? quint8(s.ip[i]) : 0);
    }
    SEIPPort->setValue(s.port);
}

MobileSettings Tfrmgprs::fields() const
{
    MobileSettings s;
    // Layout 1 when the APN limit equals layout 1's, otherwise 2; this relies on load having set
    // that limit.
    s.layout = GPRSName->maxLength() == MobileLayoutOf(1).apn ? 1 : 2;
    s.apn = GPRSName->text();
    s.user = EUserName->text();
    s.password = EPassword->text();
    s.enabled = TBEnabled->isChecked();
    // Written as 255 on every save, whatever was loaded.
    s.keptByte = 255;
    // The spin box range keeps the value inside quint16.
    s.port = quint16(SEIPPort->value());
    for (int i = 0; i < 4; ++i) {
        s.serverIp.append(char(SEsIP[size_t(i)]->value()));
        s.ip.append(char(SEIP[size_t(i)]->value()));
    }
    return s;
}

void Tfrmgprs::BOKClick()
{
    // A missing write callback counts as failure; onOnline hears the result either way, before the
    // dialog closes or Msg256 shows.
    const bool ok = write && write(MobileRecordFromSettings(fields()));
    if (onOnline)
        onOnline(ok);
    if (ok) {
        accept();
        return;
    }
    core::ShowInfoBox(core::MsgCaption1,
                      core::GetLangText(QStringLiteral("Message"), QStringLiteral("Msg256"), QStringLiteral("设置参数失败！")), 2);
}

} // namespace terminals
