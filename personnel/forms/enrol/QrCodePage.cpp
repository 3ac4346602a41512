/*
 * Builds the editor's QR page and the box that draws its code. The button reads the chosen
 * terminal's hardware address on the terminal worker. Back on the interface thread, it either
 * reports a failure in L_qr or draws an encrypted code. That code is made from the address, the
 * person's userid and password, the terminal name and the current time.
 */
#include "personnel/forms/enrol/QrCodePage.h"

#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageTexts.h"
#include "personnel/enrol/CardSettings.h"
#include "personnel/enrol/EnrolTerminals.h"
#include "personnel/enrol/QrCode.h"
#include "personnel/forms/enrol/TerminalCombo.h"
#include "personnel/forms/enrol/TerminalEnrolJob.h"
#include "platform/Clock.h"
#include "terminals/commands/NetworkCommands.h"
#include "terminals/link/TriedAddress.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace personnel {

using core::named;

void QrPaintBox::setCode(const QImage &code)
{
    m_code = code;
    update();
}

void QrPaintBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_code.isNull())
        p.drawImage(QrDrawRect(size(), m_code.size()), m_code);
}

QrCodePage::QrCodePage(QWidget *page, EditorAccess editor) : QObject(page), m_editor(std::move(editor))
{
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    Label28 = named<QLabel>("Label28", page);
    Label28->setText(QStringLiteral("G9 设备"));
    cbb3 = named<QComboBox>("cbb3", page);
    cbb3->setMinimumWidth(160);
    cbb3->setProperty("Tag", 1);
    S_QR = named<QPushButton>("S_QR", page);
    S_QR->setText(QStringLiteral("生成二维码"));
    // Stays off until pageShown has put at least one terminal in the list.
    S_QR->setEnabled(false);
    row->addWidget(Label28);
    row->addWidget(cbb3);
    row->addWidget(S_QR);
    row->addStretch();
    layout->addLayout(row);
    L_qr = named<QLabel>("L_qr", page);
    L_qr->setProperty("Tag", 1);
    layout->addWidget(L_qr);
    PaintBox1 = named<QrPaintBox>("PaintBox1", page);
    PaintBox1->setMinimumSize(240, 240);
    layout->addWidget(PaintBox1, 1);
    connect(S_QR, &QPushButton::clicked, this, &QrCodePage::S_QRClick);
}

void QrCodePage::pageShown()
{
    // The callback runs when the list is filled, which may come later, after the terminals' models
    // have been read.
    FillTerminalCombo(cbb3, EnrolUse::Qr, [this] {
        if (cbb3->count() == 0)
            return;
        cbb3->setCurrentIndex(0);
        S_QR->setEnabled(true);
    });
}

void QrCodePage::S_QRClick()
{
    if (m_editor.userid().isEmpty() || cbb3->currentIndex() < 0)
        return;
    if (m_editor.password().isEmpty()) {
        L_qr->setText(core::GetLangText(QStringLiteral("FrmEditUser"), QStringLiteral("Info2"),
                                        QStringLiteral("The password must not be empty.")));
        return;
    }
    std::optional<EnrolTerminal> chosen;
    // The terminal is matched by caption, the only thing the list holds; with equal captions the
    // last one wins.
    if (EnrolTerminals().terminals)
        for (const EnrolTerminal &t : EnrolTerminals().terminals())
            if (t.caption == cbb3->currentText())
                chosen = t;
    if (!chosen)
        return;
    // Kept off while the job runs; the done callback turns it back on.
    S_QR->setEnabled(false);
    const terminals::TMachineInfo machine = chosen->machine;
    const bool started = RunTerminalEnrol(
        this, QStringLiteral("QR Code"),
        [machine](const terminals::SessionOptions &options, const EnrolLine &) {
            TerminalEnrolOutcome out;
            terminals::TMachineInfo m = machine;
            terminals::TerminalSession session(m, options);
            if (!session.ConnectMachine())
                return out;
            out.connected = true;
            // Labels the commands with the client number and name, for example "3[Gate]".
            const terminals::CommandContext ctx{session, m, QStringLiteral("%1[%2]").arg(m.ClientNumber).arg(m.ClientName)};
            terminals::ReadMachineMac(ctx, out.mac);
            session.DisconnectMachine();
            return out;
        },
        [this, machine, caption = chosen->caption](const TerminalEnrolOutcome &out) {
            S_QR->setEnabled(true);
            if (!out.connected) // the text follows the terminal's caption, as in the terminal list
                L_qr->setText(caption
                              + terminals::UnreachableText(core::GetLangText(QStringLiteral("Message"), QStringLiteral("Msg42"),
                                                                             QStringLiteral("连接不到机器")),
                                                           machine));
            else if (out.mac.isEmpty())
                L_qr->setText(core::GetLangText(QStringLiteral("FrmEditUser"), QStringLiteral("Info1"),
                                                QStringLiteral("Failed to get MAC address.")));
            else
                draw(out.mac, machine.ClientName);
        });
    // No job started, so done will never run and the button is turned back on here.
    if (!started)
        S_QR->setEnabled(true);
}

void QrCodePage::draw(const QString &mac, const QString &terminalName)
{
    // Clears any earlier error text.
    L_qr->clear();
    // The code carries the time of the press in whole seconds since the epoch.
    const qint64 seconds = platform::Clock::now().toSecsSinceEpoch();
    const QString payload = QrPayload(mac, m_editor.userid(), m_editor.password(), terminalName, seconds);
    PaintBox1->setCode(QrCodeImage(EncryptQrPayload(payload, CurrentCardSettings().qrKey)));
}

} // namespace personnel
