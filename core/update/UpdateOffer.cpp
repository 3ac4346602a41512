/*
 * Acts on the update check's result. UpdateThreadDone asks the operator, runs the updater through
 * the given callback on OK, and records the answer in UpdateClient.ini, where the next check()
 * reads it. S_UpdateProgClick starts the updater file in the program folder, or explains how to
 * update by hand when that file is absent.
 */
#include "core/update/UpdateOffer.h"

#include "core/dialogs/OperatorUi.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/ErrLog.h"
#include "core/settings/CoreSettings.h"
#include "core/settings/SettingsNotSaved.h"
#include "core/startup/WorkFolders.h"
#include "core/update/UpdateCheck.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <QFileInfo>
#include <QProcess>

namespace core {

void UpdateThreadDone(bool updateAvailable, const std::function<void()> &runUpdater)
{
    if (!updateAvailable)
        return;
    const bool ok = AskSure(MsgCaption2, GetLangText("Message", "Msg244", "是否现在升级?"), true,
                            GetLangText("Message", "Msg245", "不再提醒")) == 1;
    if (ok && runUpdater)
        runUpdater();
    platform::IniFile ini(updateClientIniPath());
    // With "1", the next check() stops at NeverPrompt; with "2", checks go on.
    bool saved =
        CoreSettings::UpdateNeverPrompt.write(ini, SureBoxState == 1 ? QStringLiteral("1") : QStringLiteral("2"));
    // The write comes before "&& saved", so PromptDate is written even when NeverPrompt failed,
    // and a single notice covers both writes.
    saved = CoreSettings::UpdatePromptDate.write(
                ini, platform::Clock::now().date().toString(QStringLiteral("yyyyMMdd")).toInt())
        && saved;
    if (!saved)
        SaySettingsNotSaved(ini.path());
}

bool S_UpdateProgClick(const ProgramStarter &start)
{
    const QString updater = platform::appFile(QLatin1String(UpdaterFileName));
    if (!QFileInfo(updater).isFile()) {
        const QString byHand = GetLangText("Resource", "UpdateByHand",
                                           "本安装没有升级程序（%s）。升级时请按安装本版本的方法把新版本安装到同一个软件目录（见 README）。");
        // A notice of how to update, not an error: the information box's caption and icon.
        ShowInfoBox(MsgCaption1, FormatLangText(byHand, {updater}), 1);
        return false;
    }
    // A given starter takes the place of QProcess and receives the same program and folder.
    // Otherwise the updater runs detached, with the program folder as its working folder.
    const bool started = start ? start(updater, platform::AppPath())
                               : QProcess::startDetached(updater, {}, platform::AppPath());
    if (!started)
        WriteErrLog(QStringLiteral("Update"), QStringLiteral("cannot start ") + updater);
    return started;
}

} // namespace core
