#pragma once

#include "WiredProgram.h"

#include "support/forms/ScreenChecks.h"
#include "support/forms/openers/ScreenOpeners.h"

#include <functional>
#include <set>

namespace core {
class TFrmMain;
}

namespace apptest {

// Reads the windows the openers open and keeps their findings: each window with every tab of its
// tab widgets shown in turn, and the main window after each action with every sub-tab of the page
// it shows. A touring auditor shows the same and reads nothing.
class ScreenAuditor : public testsupport::screen::ScreenVisit {
public:
    enum class Mode { Reading, Touring };
    ScreenAuditor(WiredProgram &program, testsupport::screen::Language language, Mode mode = Mode::Reading);

    core::TFrmMain &window() override;
    QString language() const override;
    void open(const QString &what, const std::function<void()> &action) override;
    void read(QWidget *w, const QString &form) override;
    // A window with each tab of its tab widgets shown in turn.
    void readEveryTab(QWidget *w, const QString &form);
    // The main window with each sub-tab of the page it shows.
    void readMainWindow();

    void add(const testsupport::screen::Finding &finding) { m_findings.insert(finding); }
    const std::set<testsupport::screen::Finding> &findings() const { return m_findings; }
    const QStringList &opened() const { return m_opened; }

private:
    WiredProgram &m_program;
    testsupport::screen::Language m_language;
    Mode m_mode;
    testsupport::screen::AuditRules m_rules;
    std::set<testsupport::screen::Finding> m_findings;
    QStringList m_opened;
};

testsupport::screen::Language otherLanguage(testsupport::screen::Language language);

// Switches the language as the operator does, with the language box of the main window.
bool switchLanguage(core::TFrmMain &window, testsupport::screen::Language language);

struct ScreenAuditRun {
    testsupport::screen::Language language;
    std::vector<testsupport::screen::ScreenOpener> openers;
    // The program was started in the other language: the openers first show every page, sub-tab
    // and window in it; then the language is switched, every combo of the main window must keep
    // its value, and the openers are read in this language.
    bool afterSwitch = false;
    std::function<void()> switched = {}; // run just after the switch
};

// The audit of a started program; the findings' list and what was opened are in the auditor.
void runScreenAudit(WiredProgram &program, const ScreenAuditRun &run, ScreenAuditor &auditor);

} // namespace apptest
