// The screen audit: the wired program on a little data opens every page, ribbon command, pop-up
// menu item, wizard step and report preview, in English and in Chinese at 1366x768, and reads
// every window it shows with each tab of its tab widgets, and the main window with each sub-tab of
// the page it shows, as a click on the tab shows it (ScreenAudit). It checks what a person sees
// (ScreenChecks: a language, b line breaks, c room, d accessible names, e raw column names, f grid
// columns, g field values, h field heights). Again after a switch to the language at run time:
// every page and window shown first in the other language, then switched, every combo of the
// main window keeping its value (v). Faults known on this branch are listed in
// screen-audit-known-<Language>.txt beside this file; a fault not on the list fails. A case per
// language and subsystem (the opener lists of tests/support/forms/openers).

#include "ScreenAudit.h"
#include "AuditData.h"
#include "AuditFindings.h"
#include "WiredProgram.h"

#include "core/forms/FrmMain.h"
#include "personnel/forms/wizard/FrmGuid.h"
#include "personnel/forms/wizard/FrmGuideMode.h"
#include "support/forms/ScreenChecks.h"
#include "support/forms/WhenShown.h"
#include "support/forms/WindowSweeper.h"
#include "support/forms/openers/ScreenOpeners.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace testsupport::screen;
using apptest::expectOnlyKnown;
using apptest::languageName;

struct AuditCase {
    Language language;
    const char *group;
    bool afterSwitch = false; // started in the other language and switched at run time
};

void PrintTo(const AuditCase &c, std::ostream *out)
{
    *out << languageName(c.language).toStdString() << " " << c.group << (c.afterSwitch ? " after a switch" : "");
}

class ScreenAudit : public ::testing::TestWithParam<AuditCase> {};

TEST_P(ScreenAudit, ShowsEveryTextWholeInItsLanguage)
{
    const Language language = GetParam().language;
    const Language started = GetParam().afterSwitch ? apptest::otherLanguage(language) : language;
    apptest::WiredProgram program({.language = languageName(started), .usbDiskAttached = true});
    ASSERT_TRUE(program.start());
    apptest::AuditData data;
    ASSERT_TRUE(data.fill(program));

    apptest::ScreenAuditor auditor(program, language);
    apptest::runScreenAudit(program,
                            {.language = language,
                             .openers = screenOpeners(QLatin1String(GetParam().group)),
                             .afterSwitch = GetParam().afterSwitch},
                            auditor);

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
    apptest::ScreenAuditor auditor(program, language);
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
