/*
 * Drives the screen audit of a started program. An auditor built for one language opens each
 * screen through an action and reads every window the action brings up, with each of its tabs
 * shown. After each action it reads the main window with its clickable sub-tabs, and it keeps the
 * checks' findings in a set, so an equal finding is stored once. A Reading auditor also carries
 * every schema column and language-file text in its rules, while a Touring auditor shows the same
 * screens and keeps nothing. runScreenAudit can first tour everything in the other language,
 * switch through the main window's language box, record combos whose values moved, and then read
 * in the target language.
 */
#include "ScreenAudit.h"

#include "AuditFindings.h"

#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "platform/AppPaths.h"
#include "platform/memtable/MemTable.h"
#include "support/forms/ComboValues.h"
#include "support/forms/EveryTab.h"
#include "support/forms/ScreenWalker.h"
#include "support/forms/WindowSweeper.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QSqlQuery>
#include <QTextStream>
#include <gtest/gtest.h>

namespace apptest {

using namespace testsupport::screen;

namespace {

// Latin words that pass in Chinese: protocol and unit names, file types, model names, a host name, and the
// texts the program gives in Latin letters in both languages. (Date and time format patterns pass
// by the checks' own rule.)
const QStringList kAllowedLatinWords = {
    QStringLiteral("IP"),    QStringLiteral("MAC"),      QStringLiteral("DNS"),        QStringLiteral("PIN"),
    QStringLiteral("ID"),    QStringLiteral("USB"),      QStringLiteral("TCP"),        QStringLiteral("UDP"),
    QStringLiteral("GPRS"),  QStringLiteral("SQL"),      QStringLiteral("PostgreSQL"), QStringLiteral("SQLite"),
    QStringLiteral("Excel"), QStringLiteral("txt"),      QStringLiteral("xls"),        QStringLiteral("xlsx"),
    QStringLiteral("csv"),   QStringLiteral("dat"),      QStringLiteral("prf"),        QStringLiteral("pdf"),
    QStringLiteral("zip"),   QStringLiteral("Wiegand"),  QStringLiteral("Palvenora"),  QStringLiteral("Roririzu"),
    QStringLiteral("LJ"),    QStringLiteral("Mirovela"), QStringLiteral("localhost"),
};

// Every column of the database's tables and of the memory tables, in lower case.
QSet<QString> schemaColumns(WiredProgram &program)
{
    // Names come from the SQLite catalogue of the data module's connection and from the program's
    // memory tables, all lower-cased, so a header such as Userid matches a column userid.
    QSet<QString> columns;
    QSqlQuery tables(core::DM->ADOConnection1());
    tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString &table : names) {
        QSqlQuery info(core::DM->ADOConnection1());
        // Field 1 of each table_info row is the column's name.
        info.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        while (info.next())
            columns.insert(info.value(1).toString().toLower());
    }
    for (platform::AbstractMemTable *table : program.memoryTables())
        for (int f = 0; f < table->fieldCount(); ++f)
            columns.insert(table->fieldDef(f).name.toLower());
    return columns;
}

// Every value of the language file.
QSet<QString> languageTexts(Language language)
{
    QSet<QString> texts;
    QFile file(platform::appFile(QStringLiteral("Languages/") + languageName(language) + QStringLiteral(".lng")));
    // A language file that cannot be opened gives an empty set rather than a failure.
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only key=value lines count: bracketed section lines, lines without '=' and lines with an
        // empty key are skipped. The value after the first '=' is trimmed and loses every double
        // quote, so Caption="Date" gives Date.
        if (eq > 0 && !line.startsWith(QLatin1Char('[')))
            texts.insert(line.mid(eq + 1).trimmed().remove(QLatin1Char('"')));
    }
    return texts;
}

// Form name under which every main-window finding is filed.
const QString kMainWindow = QStringLiteral("TFrmMain");

} // namespace

ScreenAuditor::ScreenAuditor(WiredProgram &program, Language language, Mode mode)
    : m_program(program), m_language(language), m_mode(mode)
{
    m_rules.language = language;
    m_rules.allowedLatinWords = kAllowedLatinWords;
    // The schema and the language file are loaded only for a Reading auditor, because a touring
    // one never runs the checks.
    if (mode == Mode::Reading) {
        m_rules.columnNames = schemaColumns(program);
        m_rules.languageTexts = languageTexts(language);
    }
}

core::TFrmMain &ScreenAuditor::window()
{
    return m_program.window();
}

QString ScreenAuditor::language() const
{
    return languageName(m_language);
}

void ScreenAuditor::open(const QString &what, const std::function<void()> &action)
{
    m_program.ui().cancelUnscripted();
    // The sweeper calls back once for each window the action brings up, and that window is read
    // with every tab shown under its own form name.
    WindowSweeper sweeper([this](QWidget *w) { readEveryTab(w, formName(w)); });
    const QStringList windows = sweeper.run(action);
    // An action "X" that brought up windows A and B is recorded as "X -> A, B"; with no windows it
    // is just "X".
    m_opened << what + (windows.isEmpty() ? QString() : QStringLiteral(" -> ") + windows.join(QStringLiteral(", ")));
    // The main window is read after every action, since the action may have changed the page it
    // shows.
    readMainWindow();
}

void ScreenAuditor::read(QWidget *w, const QString &form)
{
    // Events are processed first so pending layout and text changes are on screen; a touring
    // auditor stops here, having only shown the window.
    QApplication::processEvents();
    if (m_mode == Mode::Touring)
        return;
    for (const Finding &finding : checkScreen(readWindow(w, form), m_rules))
        m_findings.insert(finding);
}

void ScreenAuditor::readEveryTab(QWidget *w, const QString &form)
{
    read(w, form);
    // The window is read as it stands, then once more for each tab that showEveryTab brings
    // forward.
    showEveryTab(w, Tabs::All, [&] { read(w, form); });
}

void ScreenAuditor::readMainWindow()
{
    QWidget *main = &window();
    read(main, kMainWindow);
    // For the main window only the clickable tabs are walked, unlike Tabs::All for other windows.
    showEveryTab(main, Tabs::Clickable, [&] { read(main, kMainWindow); });
}

Language otherLanguage(Language language)
{
    // English maps to Chinese, and every other value maps to English.
    return language == Language::English ? Language::Chinese : Language::English;
}

bool switchLanguage(core::TFrmMain &window, Language language)
{
    auto *box = window.findChild<QComboBox *>(QStringLiteral("C_Language"));
    // Gives false without touching anything when there is no box named C_Language or no item whose
    // data is the language's name.
    const int index = box ? box->findData(languageName(language)) : -1;
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so it is emitted by hand to run the handlers an
    // operator's pick would run.
    emit box->activated(index);
    QApplication::processEvents();
    return true;
}

void runScreenAudit(WiredProgram &program, const ScreenAuditRun &run, ScreenAuditor &auditor)
{
    if (run.afterSwitch) {
        // Pages keep what they were shown with: each is shown in the first language before the switch.
        ScreenAuditor tour(program, otherLanguage(run.language), ScreenAuditor::Mode::Touring);
        tour.readMainWindow();
        for (const ScreenOpener &opener : run.openers)
            opener.open(tour);
        // The language box is left out of the snapshot because its value is meant to change.
        const std::vector<ComboValue> before = comboValues(&program.window(), {QStringLiteral("C_Language")});
        if (!switchLanguage(program.window(), run.language)) {
            // Without a language box the test fails here and nothing is read.
            ADD_FAILURE() << "no language box";
            return;
        }
        // The hook runs before events are processed and before the combos are compared, so a
        // change it makes is seen.
        if (run.switched)
            run.switched();
        QApplication::processEvents();
        // Each main-window combo whose value differs from the snapshot becomes a 'v' finding.
        for (const Finding &finding : changedComboValues(before, kMainWindow))
            auditor.add(finding);
    }
    auditor.readMainWindow();
    for (const ScreenOpener &opener : run.openers)
        opener.open(auditor);
}

} // namespace apptest
