#include "core/settings/OversizedSettings.h"

#include "core/logs/ErrLog.h"
#include "platform/Clock.h"
#include "platform/IniWriteLimit.h"

#include <QFile>
#include <QFileInfo>

namespace core {

// The settings file's writer keeps within the cap the start sets files aside by.
static_assert(kMaxSettingsFileBytes == platform::kMaxIniFileBytes);

namespace {

std::optional<SetAsideSettings> &pendingNotice()
{
    static std::optional<SetAsideSettings> notice;
    return notice;
}

// "<file>.too-large-<time>", with a number when that name is taken.
bool renameAside(const QString &path, QString *keptAs)
{
    const QString stem = path + QStringLiteral(".too-large-") + platform::Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 100; ++n) {
        const QString target = n == 1 ? stem : stem + QStringLiteral("-%1").arg(n);
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(path, target)) {
            *keptAs = target;
            return true;
        }
        return false;
    }
    return false;
}

} // namespace

std::optional<SetAsideSettings> SetAsideOversizedSettings(const QString &path, qint64 cap)
{
    const QFileInfo info(path);
    if (!info.exists() || info.size() <= cap)
        return std::nullopt;
    SetAsideSettings aside;
    aside.file = path;
    aside.size = info.size();
    const bool moved = renameAside(path, &aside.keptAs);
    WriteErrLog(QStringLiteral("Settings"),
                moved ? QStringLiteral("%1 is %2 bytes, more than %3: kept as %4, the program starts with default settings")
                            .arg(path)
                            .arg(aside.size)
                            .arg(cap)
                            .arg(aside.keptAs)
                      : QStringLiteral("%1 is %2 bytes, more than %3, and cannot be renamed").arg(path).arg(aside.size).arg(cap));
    pendingNotice() = aside;
    return aside;
}

std::optional<SetAsideSettings> TakeSetAsideSettingsNotice()
{
    return std::exchange(pendingNotice(), std::nullopt);
}

} // namespace core
