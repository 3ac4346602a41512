/*
 * Binds the three rights commands of the main frame to modal dialogs built on the personnel page's
 * current selection. Each dialog gets a fresh database handle and the logged-in operator's scope.
 * The page is queried again after an accepted transfer or rights change, and after a copy dialog's
 * copied callback.
 */
#include "personnel/forms/rights/RightsDialogs.h"

#include "core/database/DataModule.h"
#include "core/forms/MainFrame.h"
#include "core/operators/LoginUser.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/PersonnelPage.h"
#include "personnel/forms/rights/FrmCopyPower.h"
#include "personnel/forms/rights/FrmSdept.h"
#include "personnel/forms/rights/FrmSetPower.h"

#include <QPushButton>

namespace personnel {

namespace {

QSqlDatabase database()
{
    // Without a data module this returns a default-constructed QSqlDatabase, which is not open.
    return core::DM ? core::DM->ADOConnection1() : QSqlDatabase();
}

OperatorScope currentScope()
{
    // The scope is rebuilt for each command, so every dialog sees the operator's current
    // department list.
    return OperatorScope::of(database(), core::LoginUser.OPid, core::LoginUser.DeptList);
}

} // namespace

void InstallRightsDialogs(core::MainFrame &window, PersonnelPage &page, RightsTerminalBatch batch)
{
    QWidget *owner = window.frameWidget();
    window.bindCommands({
        {cmd::S_Move,
         [owner, &page] {
             TFrmSdept dialog(owner, database(), currentScope(), page.selectedUserids());
             if (dialog.exec() == QDialog::Accepted)
                 page.requeryPeople();
         }},
        {cmd::S_SetPower,
         [owner, &page, batch = std::move(batch)] {
             const QStringList people = page.selectedUserids();
             TFrmSetPower dialog(owner, database(), currentScope(), people, batch);
             // A single selected person gets his current rights ticked; no selection or several
             // people give an empty userid.
             dialog.LoadRightsTree(people.size() == 1 ? people.front() : QString());
             if (dialog.exec() == QDialog::Accepted)
                 page.requeryPeople();
         }},
        {cmd::S_Copypower,
         [owner, &page] {
             TFrmCopyPower dialog(owner, database(), currentScope(), page.selectedUserids());
             dialog.showRights = [&dialog](const QString &source) {
                 // A read-only view of the source person's rights: it has no people, no batch and
                 // OK disabled, so nothing is written.
                 TFrmSetPower view(&dialog, database(), currentScope(), {}, {});
                 view.LoadRightsTree(source);
                 view.S_OK->setEnabled(false);
                 view.exec();
             };
             dialog.copied = [&page] { page.requeryPeople(); };
             dialog.exec();
         }},
    });
    page.selectionChanged(); // from the start, not only once the grid is first filled
}

} // namespace personnel
