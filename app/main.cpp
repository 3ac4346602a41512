// Creates the long-lived objects and wires the start-up steps together.

#include "codepage/CodeTables.h"
#include "core/forms/FrmMain.h"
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
    core::SettingsHooks hooks;
    hooks.registryLanguageId = core::InstallerLanguageId;
    core::LoadSettings(*ini, core::BaseSet, hooks);
    core::ReadSysCodePage(*ini);
    codepage::InitCodeTables(); // before any terminal exchange converts a text

    core::TFrmMain window;
    window.show();
    return app.exec();
}
