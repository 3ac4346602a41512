// The screen audit: the wired program on a little data opens every page, ribbon command, pop-up
// menu item, wizard step and report preview, in English and in Chinese at 1366x768 (and again after
// a switch to the language at run time), reads every window it shows and checks what a person sees
// (ScreenChecks: a language, b line breaks, c room, d accessible names, e raw column names, f grid
// columns, g field values, h field heights). Faults known on this branch are listed in
// screen-audit-known-<Language>.txt beside this file; a fault not on the list fails. A case per
// language and subsystem (the opener lists of tests/support/forms/openers).

#include "AuditData.h"
#include "AuditFindings.h"
#include "WiredProgram.h"

#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "personnel/forms/wizard/FrmGuid.h"
#include "personnel/forms/wizard/FrmGuideMode.h"
#include "platform/AppPaths.h"
#include "platform/memtable/MemTable.h"
#include "support/forms/ScreenChecks.h"
#include "support/forms/ScreenWalker.h"
#include "support/forms/WhenShown.h"
#include "support/forms/WindowSweeper.h"
#include "support/forms/openers/ScreenOpeners.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

using namespace testsupport::screen;
using apptest::expectOnlyKnown;
using apptest::languageName;

// Latin words that pass in Chinese: protocol and unit names, file types, model names, and the
// texts the program gives in Latin letters in both languages. (Date and time format patterns pass
// by the checks' own rule.)
const QStringList kAllowedLatinWords = {
    QStringLiteral("IP"),   QStringLiteral("MAC"), QStringLiteral("DNS"),  QStringLiteral("PIN"),
    QStringLiteral("ID"),   QStringLiteral("USB"), QStringLiteral("TCP"),  QStringLiteral("UDP"),
    QStringLiteral("GPRS"), QStringLiteral("SQL"), QStringLiteral("PostgreSQL"), QStringLiteral("SQLite"),
    QStringLiteral("Excel"), QStringLiteral("txt"), QStringLiteral("xls"), QStringLiteral("xlsx"),
    QStringLiteral("csv"),  QStringLiteral("dat"), QStringLiteral("prf"),  QStringLiteral("pdf"),
    QStringLiteral("zip"),  QStringLiteral("Wiegand"), QStringLiteral("Palvenora"), QStringLiteral("Roririzu"),
    QStringLiteral("LJ"),   QStringLiteral("Mirovela"),
};

// Every column of the database's tables and of the memory tables, in lower case.
QSet<QString> schemaColumns(apptest::WiredProgram &program)
{
    QSet<QString> columns;
    QSqlQuery tables(core::DM->ADOConnection1());
    tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString &table : names) {
        QSqlQuery info(core::DM->ADOConnection1());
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
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !line.startsWith(QLatin1Char('[')))
            texts.insert(line.mid(eq + 1).trimmed().remove(QLatin1Char('"')));
    }
    return texts;
}

// Reads the windows the openers open and keeps their findings.
class Auditor : public ScreenVisit {
public:
    Auditor(apptest::WiredProgram &program, Language language) : m_program(program), m_language(language)
    {
        m_rules.language = language;
        m_rules.allowedLatinWords = kAllowedLatinWords;
        m_rules.columnNames = schemaColumns(program);
        m_rules.languageTexts = languageTexts(language);
    }

    core::TFrmMain &window() override { return m_program.window(); }
    QString language() const override { return languageName(m_language); }
    void open(const QString &what, const std::function<void()> &action) override
    {
        m_program.ui().cancelUnscripted();
        WindowSweeper sweeper([this](QWidget *w) { readEveryTab(w, formName(w)); });
        const QStringList windows = sweeper.run(action);
        m_opened << what + (windows.isEmpty() ? QString() : QStringLiteral(" -> ") + windows.join(QStringLiteral(", ")));
        read(&window(), QStringLiteral("TFrmMain"));
    }
    void read(QWidget *w, const QString &form) override
    {
        QApplication::processEvents();
        for (const Finding &finding : checkScreen(readWindow(w, form), m_rules))
            m_findings.insert(finding);
    }

    // A dialog with each page of its tab widgets shown in turn.
    void readEveryTab(QWidget *w, const QString &form)
    {
        read(w, form);
        for (QTabWidget *tabs : w->findChildren<QTabWidget *>()) {
            const int shown = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == shown || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i) || !tabs->isVisibleTo(w))
                    continue;
                tabs->setCurrentIndex(i);
                read(w, form);
            }
            tabs->setCurrentIndex(shown);
        }
    }

    const std::set<Finding> &findings() const { return m_findings; }
    const QStringList &opened() const { return m_opened; }

private:
    apptest::WiredProgram &m_program;
    Language m_language;
    AuditRules m_rules;
    std::set<Finding> m_findings;
    QStringList m_opened;
};

struct AuditCase {
    Language language;
    const char *group;
    bool afterSwitch = false; // started in the other language and switched at run time
};

void PrintTo(const AuditCase &c, std::ostream *out)
{
    *out << languageName(c.language).toStdString() << " " << c.group << (c.afterSwitch ? " after a switch" : "");
}

Language otherLanguage(Language language)
{
    return language == Language::English ? Language::Chinese : Language::English;
}

// Switches the language as the operator does, with the language box of the main window.
bool switchLanguage(core::TFrmMain &window, Language language)
{
    auto *box = window.findChild<QComboBox *>(QStringLiteral("C_Language"));
    const int index = box ? box->findData(languageName(language)) : -1;
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    emit box->activated(index);
    QApplication::processEvents();
    return true;
}

class ScreenAudit : public ::testing::TestWithParam<AuditCase> {};

TEST_P(ScreenAudit, ShowsEveryTextWholeInItsLanguage)
{
    const Language language = GetParam().language;
    const Language started = GetParam().afterSwitch ? otherLanguage(language) : language;
    apptest::WiredProgram program({.language = languageName(started), .usbDiskAttached = true});
    ASSERT_TRUE(program.start());
    apptest::AuditData data;
    ASSERT_TRUE(data.fill(program));
    if (GetParam().afterSwitch) {
        ASSERT_TRUE(switchLanguage(program.window(), language)) << "no language box";
    }

    Auditor auditor(program, language);
    auditor.read(&program.window(), QStringLiteral("TFrmMain"));
    for (const ScreenOpener &opener : screenOpeners(QLatin1String(GetParam().group)))
        opener.open(auditor);

    std::printf("Screen audit, %s, %s: opened\n  %s\n", qPrintable(languageName(language)), GetParam().group,
                qPrintable(auditor.opened().join(QStringLiteral("\n  "))));
    expectOnlyKnown(auditor.findings(), language);
}

// The setup wizard of a first start, step by step: the company filled so that Next goes on; a
// step that refuses says why and ends the walk.
class WizardAudit : public ::testing::TestWithParam<Language> {};

TEST_P(WizardAudit, ShowsEveryStepsTextsWholeInItsLanguage)
{
    const Language language = GetParam();
    apptest::WiredProgram program({.language = languageName(language), .firstRun = true});
    Auditor auditor(program, language);
    QStringList steps;
    testsupport::whenShown<personnel::TFrmGuid>([&](personnel::TFrmGuid *wizard) {
        wizard->setAnimated(false);
        for (const char *field : {"edt3", "edt6", "edt1", "edt9"})
            if (auto *edit = wizard->findChild<QLineEdit *>(QLatin1String(field)))
                edit->setText(QStringLiteral("A1"));
        // The bar moves and the first page grows into its panel on a timer after the show and each step.
        const auto settle = [wizard] {
            const auto *panel = wizard->findChild<QWidget *>(QStringLiteral("pnl2"));
            const auto *room = wizard->findChild<QWidget *>(QStringLiteral("pnl3"));
            const auto growing = [panel, room] { return panel && room && panel->height() < room->height(); };
            for (int wait = 0; wait < 500 && (wizard->moving() || growing()); ++wait)
                QTest::qWait(10);
        };
        for (int guard = 0; guard < 10 && wizard->isVisible(); ++guard) {
            settle();
            const int step = wizard->currentStep();
            steps << QString::number(step);
            const QWidget *page = wizard->currentPage();
            // The terminal's address as an operator types it.
            if (auto *address = wizard->findChild<QLineEdit *>(QStringLiteral("E_IP")))
                address->setText(QStringLiteral("127.0.0.1"));
            auditor.readEveryTab(wizard, QStringLiteral("FrmGuid/") + (page ? formName(page) : QString::number(step)));
            auditor.open(QStringLiteral("next"), [wizard] { wizard->btn1Click(); });
            settle();
            if (wizard->currentStep() == step || step >= 7)
                break;
        }
        wizard->reject();
    });
    program.start(); // the wizard left: the program ends
    std::printf("Wizard steps read: %s\n", qPrintable(steps.join(QLatin1Char(' '))));
    EXPECT_FALSE(steps.isEmpty()) << "no wizard";
    std::set<Finding> wizardFindings; // the main window behind it is the other cases'
    for (const Finding &finding : auditor.findings())
        if (finding.form.startsWith(QLatin1String("FrmGuid")))
            wizardFindings.insert(finding);
    expectOnlyKnown(wizardFindings, language);
}

INSTANTIATE_TEST_SUITE_P(Program, WizardAudit, ::testing::Values(Language::English, Language::Chinese),
                         [](const auto &info) { return languageName(info.param).toStdString(); });

std::vector<AuditCase> auditCases()
{
    std::vector<AuditCase> cases;
    for (bool afterSwitch : {false, true})
        for (Language language : {Language::English, Language::Chinese})
            for (const char *group : {"core", "terminals", "personnel", "attendance"})
                cases.push_back({language, group, afterSwitch});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Program, ScreenAudit, ::testing::ValuesIn(auditCases()), [](const auto &info) {
    return languageName(info.param.language).toStdString() + "_" + info.param.group
        + (info.param.afterSwitch ? "_AfterSwitch" : "");
});

} // namespace
