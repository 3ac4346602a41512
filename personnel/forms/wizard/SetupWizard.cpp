/*
 * Wires the setup wizard together: a factory maps steps 1 to 7 to their page classes, a hook
 * upgrades the schema before step 3, and RunSetupWizard shows the dialog modally and then closes
 * the wizard's database connection.
 */
#include "personnel/forms/wizard/SetupWizard.h"

#include "core/database/SchemaUpgrade.h"
#include "personnel/forms/wizard/FrmBMset.h"
#include "personnel/forms/wizard/FrmDataSet.h"
#include "personnel/forms/wizard/FrmGSset.h"
#include "personnel/forms/wizard/FrmKQset.h"
#include "personnel/forms/wizard/FrmPBset.h"
#include "personnel/forms/wizard/FrmSBset.h"
#include "personnel/forms/wizard/FrmYGset.h"
#include "personnel/wizard/WizardDatabase.h"

namespace personnel {

TFrmGuid::PageFactory SetupWizardPages(const QString &language)
{
    // language is captured by value, so the factory does not depend on the caller's string. Any
    // step outside 1 to 7 gives nullptr.
    return [language](int step, QWidget *parent) -> TFrmGuideMode * {
        switch (step) {
        case 2: return new TFrmDataSet(parent);
        case 3: return new TFrmBMset(parent);
        case 4: return new TFrmYGset(parent, language);
        case 5: return new TFrmKQset(parent);
        case 6: return new TFrmPBset(parent);
        case 7: return new TFrmSBset(parent);
        default: return step == 1 ? new TFrmGSset(parent) : nullptr;
        }
    };
}

void PrepareWizardStep(int step)
{
    if (step != 3)
        return;
    QSqlDatabase db = WizardDatabase();
    // An invalid connection is skipped, and no upgrade is tried.
    if (db.isValid())
        core::UpgradeDatabase(db);
}

bool RunSetupWizard(const QString &language)
{
    bool completed = false;
    {
        TFrmGuid wizard(SetupWizardPages(language));
        wizard.SetLanguage(language);
        wizard.setBeforeStep(PrepareWizardStep);
        wizard.exec();
        completed = wizard.completed();
    }
    CloseWizardDatabase();
    return completed;
}

} // namespace personnel
