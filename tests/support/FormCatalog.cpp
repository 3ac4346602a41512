/*
 * Lists the windows whose texts are translated, each under a name with a function that builds a
 * fresh instance. Null pointers, default database handles or an empty panel stand in wherever a
 * constructor asks for them. The main window's two entries also carry a function that is given the
 * built window and calls ApplyLanguage on it.
 */
#include "support/FormCatalog.h"

#include "core/database/DataModule.h"
#include "core/forms/FrmInfo.h"
#include "core/forms/FrmLogin.h"
#include "core/forms/FrmMain.h"
#include "core/forms/LoginAndRights.h"
#include "core/forms/FrmProcess.h"
#include "core/forms/FrmSure.h"
#include "personnel/forms/FrmDGroup.h"
#include "terminals/forms/FrmNew.h"
#include "terminals/forms/FrmUDPSet.h"

namespace testsupport {

namespace {

template <typename Form>
CatalogForm form(const char *name)
{
    // Only for forms that can be built with no arguments.
    return {name, [] { return std::unique_ptr<QWidget>(new Form()); }};
}

} // namespace

const std::vector<CatalogForm> &translatableForms()
{
    // Built once at the first call and shared by every later caller.
    static const std::vector<CatalogForm> forms = {
        form<core::TFrmInfo>("TFrmInfo"),
        form<core::TFrmSure>("TFrmSure"),
        form<core::TFrmProcess>("TFrmProcess"),
        {"TFrmLogin", [] { return std::unique_ptr<QWidget>(new core::TFrmLogin(QSqlDatabase())); }},
        {"TFrmNew", [] { return std::unique_ptr<QWidget>(new terminals::TFrmNew(nullptr, nullptr, core::TerminalListPanel{})); }},
        {"TFrmUDPSet", [] { return std::unique_ptr<QWidget>(new terminals::TFrmUDPSet(nullptr)); }},
        {"TFrmDGroup", [] { return std::unique_ptr<QWidget>(new personnel::TFrmDGroup(nullptr, QSqlDatabase())); }},
        {"TFrmMain", [] { return std::unique_ptr<QWidget>(new core::TFrmMain()); },
         [](QWidget *window) { static_cast<core::TFrmMain *>(window)->ApplyLanguage(); }},
        {"TFrmMain with the operator pages",
         [] {
             // Kept as TFrmMain until the operator pages are installed, because
             // InstallOperatorPages takes the concrete type, and then handed over as a QWidget.
             auto window = std::make_unique<core::TFrmMain>();
             core::InstallOperatorPages(*window);
             return std::unique_ptr<QWidget>(window.release());
         },
         [](QWidget *window) { static_cast<core::TFrmMain *>(window)->ApplyLanguage(); }},
    };
    return forms;
}

} // namespace testsupport
