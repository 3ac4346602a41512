/*
 * Builds the personnel tab so that each people transfer runs as a terminal batch command through
 * the given drivers, and reads the people grid again whenever the drivers report that people
 * changed.
 */
#include "personnel/forms/PersonnelTransfers.h"

#include "personnel/forms/PersonnelPage.h"
#include "terminals/drivers/TerminalDrivers.h"

namespace personnel {

namespace {

TerminalUserBatch terminalUserBatch(terminals::TerminalDrivers &drivers)
{
    // The lambda holds the drivers by reference, so they must outlive the page. Empty rights leave
    // inputs.people.rights unset rather than an empty map.
    return [&drivers](int code, const QStringList &userids, const std::vector<TerminalRight> &rights) {
        terminals::BatchInputs inputs;
        inputs.people.userids = userids;
        if (!rights.empty()) {
            inputs.people.rights.emplace();
            for (const TerminalRight &r : rights)
                inputs.people.rights->insert({r.userid, r.clientNumber});
        }
        drivers.RunBatchCommand(code, inputs);
    };
}

} // namespace

PersonnelPage *InstallPersonnelPageWithTransfers(core::MainFrame &window, terminals::TerminalDrivers &drivers)
{
    PersonnelPage *page = InstallPersonnelPage(window, terminalUserBatch(drivers));
    // The page is the connection's context, so the reread stops once the page is destroyed.
    QObject::connect(&drivers, &terminals::TerminalDrivers::peopleChanged, page, [page] { page->requeryPeople(); });
    return page;
}

} // namespace personnel
