/*
 * Builds the list of self-translating forms once and pairs each with a factory that creates it
 * without showing it. The main-window entries also get a hook that runs ApplyLanguage. Forms with
 * a default constructor go through the form template. The others are made by lambdas that pass a
 * null parent, an empty QSqlDatabase, or default-constructed reports, templates and option
 * structs. The main-window variants each install a different set of pages before returning, so
 * each set's texts are translated and their keys checked.
 */
#include "support/forms/FormCatalog.h"

#include "attendance/forms/report/FrmReportDesigner.h"
#include "attendance/forms/report/FrmReportPreview.h"
#include "core/database/DataModule.h"
#include "core/forms/DatabaseCommands.h"
#include "core/forms/FrmAbout.h"
#include "core/forms/FrmFlash.h"
#include "core/forms/FrmInfo.h"
#include "core/forms/FrmLogin.h"
#include "core/forms/FrmMain.h"
#include "core/forms/LoginAndRights.h"
#include "core/forms/FrmProcess.h"
#include "core/forms/FrmSelColumns.h"
#include "core/forms/FrmSure.h"
#include "personnel/forms/FrmDGroup.h"
#include "personnel/forms/FrmEditUser.h"
#include "personnel/forms/enrol/FrmPhoto.h"
#include "personnel/forms/enrol/FrmPicture.h"
#include "personnel/forms/SettingsPages.h"
#include "personnel/forms/rights/FrmCopyPower.h"
#include "personnel/forms/rights/FrmSdept.h"
#include "personnel/forms/rights/FrmSetPower.h"
#include "personnel/forms/scheduling/FrmClassTime.h"
#include "personnel/forms/scheduling/FrmSelClass.h"
#include "personnel/forms/wizard/FrmBMset.h"
#include "personnel/forms/wizard/FrmDataSet.h"
#include "personnel/forms/wizard/FrmGSset.h"
#include "personnel/forms/wizard/FrmGuid.h"
#include "personnel/forms/wizard/FrmKQset.h"
#include "personnel/forms/wizard/FrmPBset.h"
#include "personnel/forms/wizard/FrmSBset.h"
#include "personnel/forms/wizard/FrmYGset.h"
#include "terminals/forms/FrmNetinfo.h"
#include "terminals/forms/FrmNew.h"
#include "terminals/forms/FrmSet.h"
#include "terminals/forms/FrmSetRing.h"
#include "terminals/forms/FrmUnitInfo.h"
#include "terminals/forms/FrmChCard.h"
#include "terminals/forms/FrmChSid.h"
#include "terminals/forms/FrmGprs.h"
#include "terminals/forms/FrmMessage.h"
#include "terminals/forms/FrmPhotoMang.h"
#include "terminals/forms/FrmSetStatus.h"
#include "terminals/forms/FrmSetStatus2.h"
#include "terminals/forms/FrmUDPSet.h"
#include "terminals/forms/access/AccessPage.h"

namespace testsupport {

namespace {

// Yields an entry whose factory default-constructs Form; the lambda captures nothing, so each
// entry differs only by type and name.
template <typename Form>
CatalogForm form(const char *name)
{
    // The window is created without a parent and never shown; the returned unique_ptr owns it
    // until the test drops it.
    return {name, [] { return std::unique_ptr<QWidget>(new Form()); }};
}

} // namespace

const std::vector<CatalogForm> &translatableForms()
{
    // A function-local static is built on the first call, thread-safely by the language rules, and
    // every later call returns the same vector by reference; no form is created until a test calls
    // make.
    static const std::vector<CatalogForm> forms = {
        form<core::TFrmInfo>("TFrmInfo"),
        form<core::TFrmSure>("TFrmSure"),
        form<core::TFrmProcess>("TFrmProcess"),
        {"TFrmReportPreview",
         [] { return std::unique_ptr<QWidget>(new attendance::TFrmReportPreview(platform::report::PreparedReport())); }},
        {"TFrmReportDesigner",
         [] {
             // The designer gets an empty string and a default-constructed ReportTemplate, just as
             // the preview above gets a default PreparedReport.
             return std::unique_ptr<QWidget>(
                 new attendance::TFrmReportDesigner(QString(), platform::report::ReportTemplate()));
         }},
        {"TFrmLogin", [] { return std::unique_ptr<QWidget>(new core::TFrmLogin(QSqlDatabase())); }},
        {"TFrmNew", [] { return std::unique_ptr<QWidget>(new terminals::TFrmNew(nullptr, nullptr, core::TerminalListPanel{})); }},
        {"TFrmUDPSet", [] { return std::unique_ptr<QWidget>(new terminals::TFrmUDPSet(nullptr)); }},
        form<terminals::TFrmSet>("TFrmSet"),
        form<terminals::TFrmSetRing>("TFrmSetRing"),
        form<terminals::TFrmNetinfo>("TFrmNetinfo"),
        form<terminals::TFrmUnitInfo>("TFrmUnitInfo"),
        form<terminals::TfrmChSid>("TfrmChSid"),
        form<terminals::TfrmChCard>("TfrmChCard"),
        form<terminals::Tfrmgprs>("Tfrmgprs"),
        {"Tfrmphotomang",
         [] { return std::unique_ptr<QWidget>(new terminals::Tfrmphotomang(nullptr, terminals::PhotoStore(QString(), 0))); }},
        form<terminals::TFrmMessage>("TFrmMessage"),
        form<terminals::TFrmSetStatus>("TFrmSetStatus"),
        form<terminals::TFrmSetStatus2>("TFrmSetStatus2"),
        {"TFrmDGroup", [] { return std::unique_ptr<QWidget>(new personnel::TFrmDGroup(nullptr, QSqlDatabase())); }},
        {"TFrmEditUser", [] { return std::unique_ptr<QWidget>(new personnel::TFrmEditUser(nullptr, QSqlDatabase(), 0, QString(), 1)); }},
        {"TFrmClassTime", [] { return std::unique_ptr<QWidget>(new personnel::TFrmClassTime(nullptr, {}, {})); }},
        {"TFrmAppAdd", [] { return std::unique_ptr<QWidget>(new personnel::TFrmAppAdd(nullptr, {}, {})); }},
        {"TFrmSelClass",
         [] { return std::unique_ptr<QWidget>(new personnel::TFrmSelClass(nullptr, [] { return QSqlDatabase(); }, {}, {})); }},
        {"TFrmGuid", [] { return std::unique_ptr<QWidget>(new personnel::TFrmGuid({})); }},
        {"TFrmGSset", [] { return std::unique_ptr<QWidget>(new personnel::TFrmGSset(nullptr)); }},
        {"TFrmDataSet", [] { return std::unique_ptr<QWidget>(new personnel::TFrmDataSet(nullptr)); }},
        {"TFrmBMset", [] { return std::unique_ptr<QWidget>(new personnel::TFrmBMset(nullptr)); }},
        {"TFrmSBset", [] { return std::unique_ptr<QWidget>(new personnel::TFrmSBset(nullptr)); }},
        {"TFrmKQset", [] { return std::unique_ptr<QWidget>(new personnel::TFrmKQset(nullptr)); }},
        {"TFrmPBset", [] { return std::unique_ptr<QWidget>(new personnel::TFrmPBset(nullptr)); }},
        {"TFrmYGset", [] { return std::unique_ptr<QWidget>(new personnel::TFrmYGset(nullptr, QStringLiteral("Chinese"))); }},
        {"TFrmPicture", [] { return std::unique_ptr<QWidget>(new personnel::TFrmPicture(nullptr, QByteArray())); }},
        {"TFrmPhoto", [] { return std::unique_ptr<QWidget>(new personnel::TFrmPhoto(nullptr)); }},
        {"TFrmMain", [] { return std::unique_ptr<QWidget>(new core::TFrmMain()); },
         [](QWidget *window) { static_cast<core::TFrmMain *>(window)->ApplyLanguage(); }},
        {"TFrmMain with the operator pages",
         [] {
             // It is built as a TFrmMain so that InstallOperatorPages gets the concrete window;
             // release then hands ownership to a unique_ptr<QWidget>, which deletes it through
             // QWidget's virtual destructor.
             auto window = std::make_unique<core::TFrmMain>();
             // The pages are installed inside the factory, so the window a test translates already
             // holds them.
             core::InstallOperatorPages(*window);
             // The static_cast in this entry's translate hook relies on this factory always
             // returning a TFrmMain.
             return std::unique_ptr<QWidget>(window.release());
         },
         [](QWidget *window) { static_cast<core::TFrmMain *>(window)->ApplyLanguage(); }},
        {"TFrmMain with the database page",
         [] {
             // Same pattern with only the database page, so the keys its texts ask for are checked
             // apart from the other page sets.
             auto window = std::make_unique<core::TFrmMain>();
             core::InstallDatabasePage(*window);
             return std::unique_ptr<QWidget>(window.release());
         },
         [](QWidget *window) { static_cast<core::TFrmMain *>(window)->ApplyLanguage(); }},
        {"TFrmMain with the settings pages",
         [] {
             // The settings pages come from personnel rather than core, yet they are installed on
             // a plain main window the same way.
             auto window = std::make_unique<core::TFrmMain>();
             personnel::InstallSettingsPages(*window);
             return std::unique_ptr<QWidget>(window.release());
         },
         [](QWidget *window) { static_cast<core::TFrmMain *>(window)->ApplyLanguage(); }},
        {"TFrmMain with the access page",
         [] {
             // The access page takes a second argument, given here as an empty brace-initialised
             // value.
             auto window = std::make_unique<core::TFrmMain>();
             terminals::InstallAccessPage(*window, {});
             return std::unique_ptr<QWidget>(window.release());
         },
         [](QWidget *window) { static_cast<core::TFrmMain *>(window)->ApplyLanguage(); }},
        {"TFrmSdept", [] { return std::unique_ptr<QWidget>(new personnel::TFrmSdept(nullptr, QSqlDatabase(), {}, {})); }},
        {"TFrmSetPower",
         [] { return std::unique_ptr<QWidget>(new personnel::TFrmSetPower(nullptr, QSqlDatabase(), {}, {}, {})); }},
        {"TFrmCopyPower", [] { return std::unique_ptr<QWidget>(new personnel::TFrmCopyPower(nullptr, QSqlDatabase(), {}, {})); }},
        form<core::TFrmAbout>("TFrmAbout"),
        form<core::TFrmFlash>("TFrmFlash"),
        {"TFrmSelColumns", [] { return std::unique_ptr<QWidget>(new core::TFrmSelColumns(nullptr)); }},
    };
    // The names label the entries, so a test can tell apart the main-window variants, which all
    // make the same window class.
    return forms;
}

} // namespace testsupport
