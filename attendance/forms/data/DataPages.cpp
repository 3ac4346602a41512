/*
 * Builds the data tab: seven pages are registered at Data slots 0 to 6, each with a command that
 * shows its slot. The page loaders get a step that resets the pickers' dates, and the data-tab
 * hook is chained so that the forgotten punch page refreshes its work codes and the collective
 * page relists people. The records tab gets the invalid-punch deletion, which is enabled only when
 * a query has listed invalid punches.
 */
#include "attendance/forms/data/DataPages.h"

#include "attendance/exceptions/DataCleanup.h"
#include "attendance/forms/AttendanceCommandNames.h"
#include "attendance/forms/data/DataPageParts.h"
#include "attendance/forms/data/LeavePage.h"
#include "attendance/forms/data/LogPages.h"
#include "attendance/forms/data/PunchPages.h"
#include "attendance/forms/data/RecordFilePages.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/MainFrame.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/SectionTexts.h"
#include "core/startup/StartupHooks.h"
#include "platform/Clock.h"

#include <QAction>
#include <QDateEdit>
#include <QSignalBlocker>

namespace attendance {

namespace {

core::CommandBinding opens(core::MainFrame &window, const QString &command, int code)
{
    // The binding holds a reference to window, which must outlive the command.
    return {command, [&window, code] { window.showPage(core::PageSlot::Data, code); }};
}

// The records tab's deletion of the invalid punches of the query's dates; usable again after the
// next query that lists invalid punches.
void InstallClearInvalid(core::MainFrame &window)
{
    // After a deletion, even a failed one, the search is run again and the command disabled, until
    // a new query lists invalid punches.
    window.bindCommand(cmd::S_ClearInvalid, [&window] {
        if (!datapage::connected())
            return;
        if (core::AskSure(core::MsgCaption2, core::messageText("Msg268", "Are you sure to delete the invalid records?")) != 1)
            return;
        const core::RecordsBar bar = window.recordsBar();
        // A result below 0 means failure; the error text is appended to the message.
        if (QString error; DeleteInvalidPunches(datapage::database(), bar.from->date(), bar.to->date(), &error) < 0)
            core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg26", "删除失败") + QLatin1Char('\n') + error, 2);
        window.command(cmd::S_Search)->trigger();
        window.command(cmd::S_ClearInvalid)->setEnabled(false);
    });
    window.command(cmd::S_ClearInvalid)->setEnabled(false); // binding enabled it: no query has listed any yet
    const core::RecordsBar bar = window.recordsBar();
    // Either date changing disables the command, because the listed invalid punches belong to the
    // old dates.
    for (QDateEdit *date : {bar.from, bar.to})
        QObject::connect(date, &QDateEdit::dateChanged, window.frameWidget(),
                         [&window] { window.command(cmd::S_ClearInvalid)->setEnabled(false); });
}

// The pickers' days when the main window is shown: today, or yesterday for the clean-up's cut-off
// and the logs' start.
void showTimeDates(QWidget *frame)
{
    const QDate today = platform::Clock::now().date();
    const auto set = [frame](std::initializer_list<const char *> names, const QDate &day) {
        // Names with no matching QDateEdit under the frame are skipped.
        for (const char *name : names)
            if (auto *edit = frame->findChild<QDateEdit *>(QLatin1String(name))) {
                const QSignalBlocker quiet(edit); // not an operator's choice: RB6 stays unchecked
                edit->setDate(day);
            }
    };
    set({"SDate2", "EDate2", "U_date2", "SDate3", "EDate3", "Fdate3", "E_Date", "E_date5", "E_date6"}, today);
    set({"EDate4", "S_Date5", "S_date6"}, today.addDays(-1));
}

} // namespace

void InstallDataPages(core::MainFrame &window, personnel::MainDeptTrees &deptTrees, const DataPagesSeams &seams)
{
    // load is reused for three pages. Each maker fills it, and it is passed to registerPage before
    // the next maker fills it again.
    std::function<void()> load;
    QWidget *leave = makeLeavePage(window, deptTrees, load, seams.leaveReport);
    window.registerPage({core::PageSlot::Data, 0, leave, load, {opens(window, cmd::S_Leave, 0)}});

    DataPageHooks forgotten, collective;
    QWidget *forgottenPunch = makeForgottenPunchPage(deptTrees, forgotten);
    window.registerPage(
        {core::PageSlot::Data, 1, forgottenPunch, forgotten.load, {opens(window, cmd::S_ForgetAtt, 1)}});
    QWidget *collectivePunch = makeCollectivePage(deptTrees, collective);
    window.registerPage(
        {core::PageSlot::Data, 2, collectivePunch, collective.load, {opens(window, cmd::S_GroupAtt, 2)}});
    // The export and clean-up pages register no load step.
    window.registerPage({core::PageSlot::Data, 3, makeTextExportPage(window, seams), {}, {opens(window, cmd::S_ExportRecord, 3)}});
    window.registerPage({core::PageSlot::Data, 4, makeCleanupPage(seams), {}, {opens(window, cmd::S_DeleteDB, 4)}});
    QWidget *operationLog = makeOperationLogPage(load);
    window.registerPage({core::PageSlot::Data, 5, operationLog, load, {opens(window, cmd::S_ManagerLog, 5)}});
    QWidget *editLog = makeEditLogPage(deptTrees, load);
    window.registerPage({core::PageSlot::Data, 6, editLog, load, {opens(window, cmd::S_ModifyLog, 6)}});

    core::StartupHooks &hooks = core::startupHooks();
    hooks.pageLoaders.push_back([frame = window.frameWidget()] { showTimeDates(frame); });
    // The earlier hook runs first, then the forgotten punch page's work code refill, then the
    // collective page's relisting.
    hooks.dataTabShown = [previous = hooks.dataTabShown, work = forgotten.dataTabShown, people = collective.dataTabShown] {
        core::runHook(previous);
        work();
        people();
    };
    // Installed after the pages, so the records bar dates are wired once the window is set up.
    InstallClearInvalid(window);
}

} // namespace attendance
