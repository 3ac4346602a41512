/*
 * Fills a terminal combo box either at once or from a job's done callback.
 */
#include "personnel/forms/enrol/TerminalCombo.h"

#include "core/language/LanguageTexts.h"
#include "personnel/forms/enrol/TerminalEnrolJob.h"

#include <QComboBox>

namespace personnel {

void FillTerminalCombo(QComboBox *combo, EnrolUse use, std::function<void()> filled)
{
    const EnrolTerminalAccess &access = EnrolTerminals();
    // fill reads EnrolTerminals() again when it runs, instead of using the list taken below, so
    // models cached by the job are used in the filtering.
    auto fill = [combo, use, filled = std::move(filled)] {
        combo->clear();
        if (EnrolTerminals().terminals)
            for (const EnrolTerminal &t : TerminalsFor(use, EnrolTerminals().terminals()))
                combo->addItem(t.caption);
        if (filled)
            filled();
    };
    const std::vector<EnrolTerminal> all = access.terminals ? access.terminals() : std::vector<EnrolTerminal>{};
    // An empty Model marks an unknown model. When no model is unknown, or the list is empty,
    // filled runs before this function returns.
    const bool missing = std::any_of(all.begin(), all.end(), [](const EnrolTerminal &t) { return t.machine.Model.isEmpty(); });
    if (!missing) {
        fill();
        return;
    }
    const bool started = RunTerminalEnrol(
        combo,
        core::GetLangText(QStringLiteral("FrmEditUser"), QStringLiteral("ReadModels"), QStringLiteral("读取机型")),
        [all](const terminals::SessionOptions &options, const EnrolLine &) {
            TerminalEnrolOutcome out;
            out.models = ReadMissingModels(all, options);
            return out;
        },
        [fill](const TerminalEnrolOutcome &out) {
            if (EnrolTerminals().cacheModel)
                for (const ReadModel &m : out.models)
                    EnrolTerminals().cacheModel(m.clientNumber, m.model);
            fill();
        });
    // When no job could start, the list is filled from what is already known.
    if (!started)
        fill();
}

} // namespace personnel
