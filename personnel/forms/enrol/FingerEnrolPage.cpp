/*
 * Builds the fingerprint page and enrols one of two fingers either on the desktop scanner (rb4) or
 * on a network terminal (rb5). On the scanner side tmr1 polls every kPollMs by opening and closing
 * the scanner, enabling the enrol buttons only while it opens; an enrolment opens the scanner
 * again, drives a ScannerEnroll from m_tick every kTickMs until it leaves Running, then closes the
 * scanner and resumes polling. On the terminal side the enrolment runs on the terminal worker and
 * the finger's buffer is copied into the shared buffers in the completion callback. Both sides end
 * in finished, which ends the editor's busy state and, on success, ticks the finger's box and sets
 * the flags the editor reads.
 */
#include "personnel/forms/enrol/FingerEnrolPage.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageTexts.h"
#include "core/language/SectionTexts.h"
#include "core/settings/BaseSet.h"
#include "personnel/enrol/EnrolTerminals.h"
#include "personnel/enrol/TemplateTable.h"
#include "personnel/forms/enrol/TerminalCombo.h"
#include "personnel/forms/enrol/TerminalEnrolJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace personnel {

namespace {

using core::named;

// Language section used for this page's translated captions.
const QString Section = QStringLiteral("FrmEditUser");

// A fixed 175 x 227 framed picture; scaled contents stretch any image to fill it.
QLabel *picture(const char *name, QWidget *parent)
{
    auto *l = named<QLabel>(name, parent);
    l->setFixedSize(175, 227);
    l->setFrameShape(QFrame::Box);
    l->setScaledContents(true);
    return l;
}

} // namespace

FingerEnrolPage::FingerEnrolPage(QWidget *page, EditorAccess editor) : QObject(page), m_editor(std::move(editor))
{
    auto *layout = new QVBoxLayout(page);
    auto *source = new QHBoxLayout;
    rb4 = named<QRadioButton>("rb4", page);
    rb4->setText(QStringLiteral("USB"));
    rb4->setChecked(true);
    rb5 = named<QRadioButton>("rb5", page);
    rb5->setText(QStringLiteral("网络"));
    cbb1 = named<QComboBox>("cbb1", page);
    cbb1->setEnabled(false);
    cbb1->setMinimumWidth(160);
    source->addWidget(rb4);
    source->addWidget(rb5);
    source->addWidget(cbb1);
    source->addStretch();
    layout->addLayout(source);

    pnlStack = named<QStackedWidget>("pnlStack", page);
    // 2 x 175 + 30 = 380 px, room for both pictures and the layout spacing.
    pnlStack->setMinimumWidth(2 * 175 + 30); // both press pictures side by side
    pnl1 = named<QWidget>("pnl1", pnlStack);
    auto *pictures = new QHBoxLayout(pnl1);
    auto *P_Finger = named<QWidget>("P_Finger", pnl1);
    auto *Panel2 = named<QWidget>("Panel2", pnl1);
    Image2 = picture("Image2", P_Finger);
    Image3 = picture("Image3", Panel2);
    pictures->addWidget(P_Finger);
    pictures->addWidget(Panel2);
    pictures->addStretch();
    P_Finger->setFixedSize(175, 227);
    Panel2->setFixedSize(175, 227);
    pnl2 = named<QWidget>("pnl2", pnlStack);
    auto *netLayout = new QVBoxLayout(pnl2);
    mmo1 = named<QPlainTextEdit>("mmo1", pnl2);
    mmo1->setReadOnly(true);
    L_NetNote = named<QLabel>("L_NetNote", pnl2);
    L_NetNote->setWordWrap(true);
    L_NetNote->setText(QStringLiteral("在考勤机上登记时，该人员在这台考勤机上的资料会被删除，登记后请重新上传人员。"));
    netLayout->addWidget(mmo1);
    netLayout->addWidget(L_NetNote);
    pnlStack->addWidget(pnl1);
    pnlStack->addWidget(pnl2);

    GroupBox2 = named<QGroupBox>("GroupBox2", page);
    GroupBox2->setTitle(QStringLiteral("指纹登记情况"));
    auto *grid = new QGridLayout(GroupBox2);
    CB_Finger1 = named<QCheckBox>("CB_Finger1", GroupBox2);
    CB_Finger1->setText(QStringLiteral("第一枚指纹"));
    CB_Finger2 = named<QCheckBox>("CB_Finger2", GroupBox2);
    CB_Finger2->setText(QStringLiteral("第二枚指纹"));
    S_Enroll1 = named<QPushButton>("S_Enroll1", GroupBox2);
    S_Enroll1->setText(QStringLiteral("登记"));
    S_Enroll2 = named<QPushButton>("S_Enroll2", GroupBox2);
    S_Enroll2->setText(QStringLiteral("登记"));
    // Display only: they are set by showStoredFingers and finished, never by the user.
    CB_Finger1->setEnabled(false);
    CB_Finger2->setEnabled(false);
    grid->addWidget(CB_Finger1, 0, 0);
    grid->addWidget(S_Enroll1, 0, 1);
    grid->addWidget(CB_Finger2, 1, 0);
    grid->addWidget(S_Enroll2, 1, 1);
    // Both buttons start disabled until a poll finds the scanner or the terminal list fills.
    setEnrolButtons(false);

    auto *middle = new QHBoxLayout;
    middle->addWidget(pnlStack, 1);
    middle->addWidget(GroupBox2);
    layout->addLayout(middle, 1);
    L_Info = named<QLabel>("L_Info", page);
    // Kept so translate can tell whether L_Info still shows the hint or a scanner message.
    m_infoHint = QStringLiteral("指纹仪连接提示");
    L_Info->setText(m_infoHint);
    Label21 = named<QLabel>("Label21", page);
    layout->addWidget(L_Info);
    layout->addWidget(Label21);
    for (QWidget *w : std::initializer_list<QWidget *>{L_Info, Label21, cbb1, mmo1, Image2, Image3})
        w->setProperty("Tag", 1); // their texts are the state, not design texts

    // Timers are only configured here; pageShown and tick start them.
    tmr1.setInterval(kPollMs);
    m_tick.setInterval(kTickMs);
    connect(&tmr1, &QTimer::timeout, this, &FingerEnrolPage::tmr1Timer);
    connect(&m_tick, &QTimer::timeout, this, &FingerEnrolPage::tick);
    connect(rb4, &QRadioButton::clicked, this, &FingerEnrolPage::rb4Click);
    connect(rb5, &QRadioButton::clicked, this, &FingerEnrolPage::rb5Click);
    connect(S_Enroll1, &QPushButton::clicked, this, &FingerEnrolPage::S_Enroll1Click);
    connect(S_Enroll2, &QPushButton::clicked, this, &FingerEnrolPage::S_Enroll2Click);
}

// Timers stop first so no poll or tick runs during teardown; m_enrol was built over *m_scanner, so
// it goes before closeScanner releases the scanner.
FingerEnrolPage::~FingerEnrolPage()
{
    // The editor is going: no callbacks into its widgets any more.
    tmr1.stop();
    m_tick.stop();
    m_enrol.reset();
    closeScanner();
}

void FingerEnrolPage::translate()
{
    // A translated hint replaces only the untranslated hint; for example an enrolment prompt
    // already in L_Info is kept.
    if (L_Info->text() == m_infoHint) { // a state the scanner reported stays
        m_infoHint = core::GetLangText(Section, QStringLiteral("L_Info.Caption"), QStringLiteral("指纹仪连接提示"));
        L_Info->setText(m_infoHint);
    }
    L_NetNote->setText(core::GetLangText(Section, QStringLiteral("L_NetNote.Caption"),
                                         QStringLiteral("在考勤机上登记时，该人员在这台考勤机上的资料会被删除，登记后请重新上传人员。")));
}

void FingerEnrolPage::showStoredFingers(bool first, bool second)
{
    CB_Finger1->setChecked(first);
    CB_Finger2->setChecked(second);
}

void FingerEnrolPage::setEnrolButtons(bool enabled)
{
    S_Enroll1->setEnabled(enabled);
    S_Enroll2->setEnabled(enabled);
}

void FingerEnrolPage::pageShown(bool shown)
{
    // On the network side, or when another page comes to the front, polling stops.
    if (shown && rb4->isChecked()) {
        // Polled at once so the buttons are right immediately instead of after the first 2 s
        // interval.
        tmr1Timer(); // at once, then every 2 s
        tmr1.start();
    } else {
        tmr1.stop();
    }
}

bool FingerEnrolPage::openScanner()
{
    // A fresh scanner each time; on failure it is reset, so a null m_scanner always means closed.
    m_scanner = MakeFingerScanner();
    const bool open = m_scanner->findDevice() && m_scanner->openDevice();
    if (!open) {
        m_scanner.reset();
        ShowPrompt(Label21, core::messageText("Msg93", "指纹仪未连接！"), true);
        return false;
    }
    m_scanner->openLed();
    ShowPrompt(Label21, core::messageText("Msg92", "指纹仪连接正常"), false);
    // The template table is loaded once per run, on the GUI thread and only when 1:N is on;
    // TemplatesLoaded stops a reload on later opens, and OpRunning is raised for the duration.
    if (core::BaseSet.Enable1N && !core::BaseSet.TemplatesLoaded) {
        if (m_editor.statusNote)
            m_editor.statusNote(core::messageText("Msg153", "正在加载指纹模板..."));
        core::OpRunning = true;
        LoadTemplateTable(m_editor.db, SharedTemplateTable());
        core::BaseSet.TemplatesLoaded = true;
        core::OpRunning = false;
        if (m_editor.statusNote)
            m_editor.statusNote(QString());
    }
    return true;
}

void FingerEnrolPage::closeScanner()
{
    if (!m_scanner)
        return;
    m_scanner->closeLed();
    m_scanner->closeDevice();
    m_scanner.reset();
}

// Each poll opens and closes the scanner; the enrol buttons and Label21 follow whether it opened.
void FingerEnrolPage::tmr1Timer()
{
    const bool found = openScanner();
    setEnrolButtons(found);
    closeScanner();
}

// Buttons go off until the immediate poll in pageShown decides them.
void FingerEnrolPage::rb4Click()
{
    cbb1->setEnabled(false);
    setEnrolButtons(false);
    pnlStack->setCurrentWidget(pnl1);
    pageShown(true);
}

// Polling stops here, so the network side never touches the scanner.
void FingerEnrolPage::rb5Click()
{
    cbb1->setEnabled(true);
    tmr1.stop();
    setEnrolButtons(false);
    pnlStack->setCurrentWidget(pnl2);
    FillTerminalCombo(cbb1, EnrolUse::Finger, [this] {
        // The fill may finish after the user switched back to USB; then the buttons are left to
        // the poll.
        if (cbb1->count() == 0 || !rb5->isChecked())
            return;
        cbb1->setCurrentIndex(0);
        ShowPrompt(Label21, core::messageText("Msg92", "指纹仪连接正常"), false);
        setEnrolButtons(true);
    });
}

void FingerEnrolPage::S_Enroll1Click()
{
    enrol(0);
}

void FingerEnrolPage::S_Enroll2Click()
{
    enrol(1);
}

// Polling stops first so the timer does not open and close the scanner during an enrolment; if the
// scanner does not open, openScanner has already shown the error.
void FingerEnrolPage::enrol(int finger)
{
    tmr1.stop();
    if (rb5->isChecked()) {
        terminalEnroll(finger);
        return;
    }
    if (openScanner())
        scannerEnroll(finger);
}

void FingerEnrolPage::scannerEnroll(int finger)
{
    m_editor.setBusy(true);
    EnrolView view;
    view.prompt = [this](const QString &text, bool error) { ShowPrompt(L_Info, text, error); };
    view.image = [this](int press, const QImage &image) {
        // Press 0 goes to Image2, any other press to Image3; a null image clears the picture.
        QLabel *target = press == 0 ? Image2 : Image3;
        if (image.isNull())
            target->clear();
        else
            target->setPixmap(QPixmap::fromImage(image));
    };
    m_enrolFinger = finger;
    // The template table is handed over only when 1:N is on and loaded; otherwise nullptr.
    m_enrol = std::make_unique<ScannerEnroll>(*m_scanner, SharedEnrolmentBuffers(),
                                              core::BaseSet.Enable1N && core::BaseSet.TemplatesLoaded ? &SharedTemplateTable() : nullptr,
                                              m_editor.userid(), finger, view);
    m_enrol->start();
    m_tick.start();
}

// Guard needed because cancel calls tick directly and the timer can fire after m_enrol was reset.
void FingerEnrolPage::tick()
{
    if (!m_enrol)
        return;
    const ScannerEnroll::Outcome outcome = m_enrol->tick();
    if (outcome == ScannerEnroll::Outcome::Running)
        return;
    m_tick.stop();
    m_enrol.reset();
    finished(m_enrolFinger, outcome == ScannerEnroll::Outcome::Enrolled);
    EnrolmentRan = true;
    closeScanner();
    // A cancelled enrolment does not restart polling, since cancel is used when the editor closes.
    if (outcome != ScannerEnroll::Outcome::Cancelled)
        tmr1.start();
}

// A failed enrolment only ends the busy state; boxes and flags keep their values.
void FingerEnrolPage::finished(int finger, bool enrolled)
{
    m_editor.setBusy(false);
    if (!enrolled)
        return;
    (finger == 0 ? CB_Finger1 : CB_Finger2)->setChecked(true);
    (finger == 0 ? Finger1Enrolled : Finger2Enrolled) = true;
    TemplatesChanged = true;
}

// Cancelling and then ticking once collects the outcome at once, so the enrolment ends and the
// scanner closes before returning; closeScanner also covers the case with no enrolment.
void FingerEnrolPage::cancel()
{
    tmr1.stop();
    if (m_enrol) {
        m_enrol->cancel();
        tick();
    }
    closeScanner();
}

void FingerEnrolPage::terminalEnroll(int finger)
{
    const QString caption = cbb1->currentText();
    std::optional<EnrolTerminal> chosen;
    if (EnrolTerminals().terminals)
        for (const EnrolTerminal &t : EnrolTerminals().terminals())
            if (t.caption == caption)
                chosen = t;
    if (!chosen)
        return;
    const quint64 userId = m_editor.userid().toULongLong();
    const TerminalEnrolTexts texts = TerminalEnrolTexts::current();
    // Terminal finger numbers start at 1: finger 0 becomes 1, finger 1 becomes 2.
    const int number = finger + 1;
    m_editor.setBusy(true);
    const terminals::TMachineInfo machine = chosen->machine;
    const bool started = RunTerminalEnrol(
        this, core::GetLangText(Section, QStringLiteral("TabSheet3.Caption"), QStringLiteral("指纹登记")),
        [machine, number, userId, texts](const terminals::SessionOptions &options, const EnrolLine &line) {
            TerminalEnrolOutcome out;
            out.result = TerminalEnroll(machine, options, number, userId, out.buffers, texts, line);
            return out;
        },
        [this, finger](const TerminalEnrolOutcome &out) {
            for (const QString &l : out.lines)
                mmo1->appendPlainText(l.startsWith(QLatin1Char('!')) ? l.mid(1) : l);
            ShowPrompt(L_Info, out.result.text, !out.result.enrolled);
            if (out.result.enrolled) {
                // Only the enrolled finger's array is copied; the other finger's shared buffer is
                // left as it was.
                terminals::EnrolmentBuffers &shared = SharedEnrolmentBuffers();
                if (finger == 0)
                    std::copy(std::begin(out.buffers.finger1), std::end(out.buffers.finger1), std::begin(shared.finger1));
                else
                    std::copy(std::begin(out.buffers.finger2), std::end(out.buffers.finger2), std::begin(shared.finger2));
            }
            EnrolmentRan = true;
            finished(finger, out.result.enrolled);
        });
    // When the job did not start the completion callback never runs, so only the busy state is
    // undone here.
    if (!started)
        m_editor.setBusy(false);
}

} // namespace personnel
