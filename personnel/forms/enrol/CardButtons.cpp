/*
 * Reads a card's serial number into the card-number field and writes the edited person's record
 * onto a card. Both desktop-reader operations go through startSession, which refuses while the
 * reader or this object's last session is still busy, replaces that session and lets the caller
 * connect the one outcome slot (cardRead or written) before starting it. When no desktop reader
 * answers a read, the read is retried through a USB-attached terminal on the terminal worker, and
 * the result comes back in a completion callback. A write first fills in the checked terminal's
 * password and the person's two stored templates.
 */
#include "personnel/forms/enrol/CardButtons.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/SectionTexts.h"
#include "personnel/enrol/CardReader.h"
#include "personnel/enrol/CardSettings.h"
#include "personnel/enrol/EnrolTerminals.h"
#include "personnel/enrol/EnrolledTemplates.h"
#include "personnel/enrol/UsbCardRead.h"
#include "personnel/forms/enrol/TerminalEnrolJob.h"
#include "terminals/link/ScsiTransport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QThread>

namespace personnel {

namespace {

using core::named;

// One function-local static shared by every CardButtons; it stays empty until setUsbDrives, and
// then the USB read uses the session options' drives.
std::shared_ptr<terminals::IScsiDriveSource> &usbDrives()
{
    static std::shared_ptr<terminals::IScsiDriveSource> drives;
    return drives;
}

// Returns an empty array when the query fails or the person has no row for that finger, so a
// missing finger is written as empty.
QByteArray storedTemplate(QSqlDatabase db, const QString &userid, int fingerid)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT FPTemplate FROM UserFinger WHERE Userid = :Userid AND Fingerid = :Fingerid"));
    q.bindValue(QStringLiteral(":Userid"), userid);
    q.bindValue(QStringLiteral(":Fingerid"), fingerid);
    return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray();
}

} // namespace

// Takes effect for every instance; a USB read already started keeps the pointer it copied.
void CardButtons::setUsbDrives(std::shared_ptr<terminals::IScsiDriveSource> drives)
{
    usbDrives() = std::move(drives);
}

CardButtons::CardButtons(QWidget *parent, EditorAccess editor, QLineEdit *cardNumber, std::function<CardPerson()> person)
    : QObject(parent), m_editor(std::move(editor)), m_cardNumber(cardNumber), m_person(std::move(person))
{
    Btn3 = named<QPushButton>("Btn3", parent);
    Btn3->setText(QStringLiteral("读卡"));
    btn1 = named<QPushButton>("btn1", parent);
    btn1->setText(QStringLiteral("写卡"));
    Label27 = named<QLabel>("Label27", parent);
    Label27->setText(QStringLiteral("写卡前请先选择设备。"));
    connect(Btn3, &QPushButton::clicked, this, &CardButtons::Btn3Click);
    connect(btn1, &QPushButton::clicked, this, &CardButtons::btn1Click);
}

bool CardButtons::startSession(const std::function<bool(CardSession &)> &start)
{
    // Both checks are needed: the reader can be busy from another session, and this object's own
    // session can still be waiting for a card.
    if (CardSession::readerBusy() || (m_session && m_session->running())) {
        core::ShowInfoBox(core::MsgCaption1,
                          core::messageText("CardReaderBusy", "读卡器还在等待上一张卡的应答，请稍后再试。"), 1);
        return false;
    }
    // The old session is idle here, and its connections go with it, so each new session has
    // exactly one outcome slot and finished never fires into two handlers.
    delete m_session;
    // The reader factory and the exchange timeout are read from the card settings at each
    // operation, so changed settings apply to the next click.
    m_session = new CardSession([] { return MakeCardReader(); }, CurrentCardSettings().exchangeTimeoutSecs, this);
    connect(m_session, &CardSession::writing, this, [this](int block) {
        Label27->setText(core::FormatLangText(core::messageText("CardWritingBlock", "正在写卡：第 %d 块"), {block}));
    });
    // The starter's result is returned unchanged; on false the callers leave their button enabled.
    return start(*m_session);
}

void CardButtons::Btn3Click()
{
    const bool started = startSession([this](CardSession &session) {
        connect(&session, &CardSession::finished, this, &CardButtons::cardRead);
        return session.read();
    });
    if (started)
        Btn3->setEnabled(false);
}

void CardButtons::cardRead(const CardSession::Outcome &outcome)
{
    Btn3->setEnabled(true);
    // A timeout leaves the card-number field unchanged.
    if (outcome.timedOut) {
        core::ShowInfoBox(core::MsgCaption1, core::messageText("CardReaderNoAnswer", "读卡器没有及时应答。"), 1);
        return;
    }
    // Outcomes other than Read and NoReader leave the field as it was, with no message.
    if (outcome.read == CardRead::Read)
        m_cardNumber->setText(QString::number(outcome.serial));
    if (outcome.read == CardRead::NoReader)
        readThroughUsbTerminal(); // no desktop reader answered
}

void CardButtons::readThroughUsbTerminal()
{
    // A terminal attached by USB reads the card, on the terminal worker.
    Btn3->setEnabled(false);
    // The pointer is copied here on the GUI thread, so the worker lambda never reads the shared
    // static.
    const std::shared_ptr<terminals::IScsiDriveSource> drives = usbDrives();
    const bool started = RunTerminalEnrol(
        this, Btn3->text(),
        [drives](const terminals::SessionOptions &options, const EnrolLine &) {
            TerminalEnrolOutcome out;
            // A source set through setUsbDrives wins over the one in the session options.
            const std::shared_ptr<terminals::IScsiDriveSource> source = drives ? drives : options.usbDrives;
            if (!source) {
                // NoTerminal reaches the default branch below and shows the unreachable message.
                out.usbCard = int(UsbCardOutcome::NoTerminal);
                return out;
            }
            // The read runs on the worker thread, so the 100 ms sleep it is given blocks only that
            // thread.
            out.usbCard = int(ReadCardThroughUsbTerminal(*source, out.card, [] { QThread::msleep(100); }));
            return out;
        },
        [this](const TerminalEnrolOutcome &out) {
            Btn3->setEnabled(true);
            // Any outcome other than Read or TimedOut, NoTerminal included, is reported as an
            // unreachable terminal.
            switch (UsbCardOutcome(out.usbCard)) {
            case UsbCardOutcome::Read: m_cardNumber->setText(QString::number(out.card)); break;
            case UsbCardOutcome::TimedOut:
                core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg254", "Time out."), 1);
                break;
            default:
                core::ShowInfoBox(core::MsgCaption1, core::messageText("CardTerminalUnreachable", "连接不到机器"), 1);
                break;
            }
        });
    // When the job did not start the completion callback never runs, so the button and the message
    // are handled here.
    if (!started) { // no terminal side to ask
        Btn3->setEnabled(true);
        core::ShowInfoBox(core::MsgCaption1, core::messageText("CardTerminalUnreachable", "连接不到机器"), 1);
    }
}

void CardButtons::btn1Click()
{
    std::vector<EnrolTerminal> all;
    // Without a terminals callback the list stays empty and the user is told no terminal is
    // selected.
    if (EnrolTerminals().terminals)
        all = EnrolTerminals().terminals();
    // Only the first checked terminal is used, even when several are checked.
    const auto checked = std::find_if(all.begin(), all.end(), [](const EnrolTerminal &t) { return t.checked; });
    if (checked == all.end()) {
        core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg40", "尚未选择考勤机！"), 1);
        return;
    }
    const CardSettings settings = CurrentCardSettings();
    CardPerson person = m_person();
    // The terminal's own communication password wins; an empty one falls back to the card
    // settings' password.
    person.terminalPassword = checked->machine.CommPwd.isEmpty() ? settings.terminalPassword : checked->machine.CommPwd;
    person.finger1 = storedTemplate(m_editor.db, person.userid, fingerid::First);
    person.finger2 = storedTemplate(m_editor.db, person.userid, fingerid::Second);
    // The record is built once, before the session, and captured by value together with the card
    // key.
    const QString record = BuildCardRecord(person, settings.scramble);
    const bool started = startSession([this, record, key = settings.cardKey](CardSession &session) {
        connect(&session, &CardSession::finished, this, &CardButtons::written);
        return session.write(record, key);
    });
    if (!started)
        return;
    btn1->setEnabled(false);
    // The label's text is kept here so written can put it back after the block-progress texts.
    m_hint = Label27->text();
}

void CardButtons::written(const CardSession::Outcome &outcome)
{
    btn1->setEnabled(true);
    Label27->setText(m_hint);
    QString message;
    if (outcome.timedOut) {
        // A block number of 0 or more names the block where the card went silent; otherwise the
        // reader itself did not answer.
        message = outcome.block >= 0 ? core::FormatLangText(
                      core::messageText("CardBlockNoAnswer", "写第 %d 块时卡片没有及时应答。"), {outcome.block})
                                     : core::messageText("CardReaderNoAnswer", "读卡器没有及时应答。");
    } else if (!outcome.write.ok) {
        // The write's error code is shown as a bare number.
        message = QStringLiteral("Error: ") + QString::number(outcome.write.code);
    } else {
        m_cardNumber->setText(QString::number(outcome.write.serial));
        core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg269", "Write card completed."), 1);
        return;
    }
    // The note is appended to the timeout or error text; for example a timeout at block 3 after 2
    // blocks were written gives the block message followed by the partly-written line.
    if (outcome.blocksWritten > 0) // the card holds the new record's first blocks and the old rest
        message +=
            QLatin1Char('\n') + core::messageText("CardPartlyWritten", "卡片上现在只有新记录的一部分，请重新写卡。");
    else if (outcome.blockWriteUnanswered) // the card may have taken the block before it fell silent
        message += QLatin1Char('\n')
            + core::messageText("CardMayBePartlyWritten", "卡片上现在可能只有新记录的一部分，请重新写卡。");
    core::ShowInfoBox(core::MsgCaption1, message, 1);
}

} // namespace personnel
