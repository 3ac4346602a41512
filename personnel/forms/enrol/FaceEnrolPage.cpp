/*
 * Builds the face page's widgets into the given page and enrols a face on a terminal chosen in
 * cbb2. pageShown refills cbb2 with the terminals usable for faces and enables the enrol button
 * once the fill leaves at least one entry. A click looks the terminal up by caption, runs the face
 * enrolment on the terminal worker and, in the completion callback, copies the log lines into
 * Memo1 and, on success, the face data into the shared enrolment buffers. The editor stays busy
 * from the click until that callback, or until the job fails to start.
 */
#include "personnel/forms/enrol/FaceEnrolPage.h"

#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageTexts.h"
#include "personnel/enrol/EnrolTerminals.h"
#include "personnel/enrol/ScannerEnroll.h"
#include "personnel/forms/enrol/TerminalCombo.h"
#include "personnel/forms/enrol/TerminalEnrolJob.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace personnel {

using core::named;

FaceEnrolPage::FaceEnrolPage(QWidget *page, EditorAccess editor) : QObject(page), m_editor(std::move(editor))
{
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    Label25 = named<QLabel>("Label25", page);
    Label25->setText(QStringLiteral("Mirovela 7"));
    cbb2 = named<QComboBox>("cbb2", page);
    cbb2->setMinimumWidth(160);
    cbb2->setProperty("Tag", 1);
    S_EnrollFace = named<QPushButton>("S_EnrollFace", page);
    S_EnrollFace->setText(QStringLiteral("登记"));
    // Stays disabled until a fill of cbb2 finds at least one terminal.
    S_EnrollFace->setEnabled(false);
    row->addWidget(Label25);
    row->addWidget(cbb2);
    row->addWidget(S_EnrollFace);
    row->addStretch();
    layout->addLayout(row);
    Memo1 = named<QPlainTextEdit>("Memo1", page);
    Memo1->setReadOnly(true);
    Memo1->setProperty("Tag", 1);
    layout->addWidget(Memo1, 1);
    connect(S_EnrollFace, &QPushButton::clicked, this, &FaceEnrolPage::S_EnrollFaceClick);
}

void FaceEnrolPage::pageShown()
{
    // The callback runs once the fill is done; an empty list leaves the button as it was.
    FillTerminalCombo(cbb2, EnrolUse::Face, [this] {
        if (cbb2->count() == 0)
            return;
        cbb2->setCurrentIndex(0);
        S_EnrollFace->setEnabled(true);
    });
}

void FaceEnrolPage::S_EnrollFaceClick()
{
    std::optional<EnrolTerminal> chosen;
    if (EnrolTerminals().terminals)
        for (const EnrolTerminal &t : EnrolTerminals().terminals())
            if (t.caption == cbb2->currentText())
                chosen = t;
    if (!chosen)
        return;
    S_EnrollFace->setEnabled(false);
    Memo1->clear();
    // Cleared before the run, so a failed or cancelled enrolment leaves no old face in the shared
    // buffer.
    SharedEnrolmentBuffers().face.clear();
    // toULongLong gives 0 for a user number that is not all digits, for example "A12".
    const quint64 userId = m_editor.userid().toULongLong();
    const TerminalEnrolTexts texts = TerminalEnrolTexts::current();
    // The worker lambda gets copies of the machine, id and texts, so it touches no GUI object.
    const terminals::TMachineInfo machine = chosen->machine;
    m_editor.setBusy(true);
    const bool started = RunTerminalEnrol(
        this, core::GetLangText(QStringLiteral("FrmEditUser"), QStringLiteral("TabSheet4.Caption"), QStringLiteral("面部登记")),
        [machine, userId, texts](const terminals::SessionOptions &options, const EnrolLine &line) {
            TerminalEnrolOutcome out;
            out.result = TerminalEnrollFace(machine, options, userId, out.buffers, texts, line);
            return out;
        },
        [this](const TerminalEnrolOutcome &out) {
            for (const QString &l : out.lines)
                Memo1->appendPlainText(l.startsWith(QLatin1Char('!')) ? l.mid(1) : l);
            if (out.result.enrolled) {
                SharedEnrolmentBuffers().face = out.buffers.face;
                FaceEnrolled = true;
            }
            // Set whether or not the face was enrolled; the flag only says an attempt finished.
            EnrolmentRan = true;
            S_EnrollFace->setEnabled(true);
            m_editor.setBusy(false);
        });
    // When the job did not start the completion callback never runs, so the button and busy state
    // are restored here.
    if (!started) {
        S_EnrollFace->setEnabled(true);
        m_editor.setBusy(false);
    }
}

} // namespace personnel
