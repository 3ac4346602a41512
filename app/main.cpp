// Creates the long-lived objects and wires the start-up steps together.

#include "codepage/CodeTables.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FormsOperatorUi.h"
#include "core/forms/FrmMain.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/settings/LoadSettings.h"
#include "platform/AppPaths.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Palvenora Roririzu"));
    platform::setAppPathFromExecutable();

    auto ini = core::openAttIni();
    const QStringList languages = core::ListLanguageFiles();
    core::SettingsHooks hooks;
    hooks.languages = languages;
    hooks.registryLanguageId = core::InstallerLanguageId;
    hooks.selectLanguage = [&ini](const QString &language) { core::ChangeLanguage(*ini, language); };
    core::LoadSettings(*ini, core::BaseSet, hooks);
    core::ReadSysCodePage(*ini);
    codepage::InitCodeTables(); // before any terminal exchange converts a text
    // The stored language when its file exists; otherwise the built-in texts stay.
    if (core::BaseSet.LanguageIndex >= 0 && core::BaseSet.LanguageIndex < languages.size())
        core::ChangeLanguage(*ini, languages[core::BaseSet.LanguageIndex]);

    core::TFrmMain window;
    core::FormsOperatorUi operatorUi(&window);
    core::setOperatorUi(&operatorUi);
    window.show();
    const int exitCode = app.exec();
    core::setOperatorUi(nullptr);
    return exitCode;
}
