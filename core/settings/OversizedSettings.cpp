#include "core/settings/OversizedSettings.h"

#include "core/logs/ErrLog.h"
#include "core/settings/SettingsKeys.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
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

// "<file>.<why>-<time>", with a number when that name is taken.
bool renameAside(const QString &path, const QString &why, QString *keptAs)
{
    const QString stem = path + QLatin1Char('.') + why + QLatin1Char('-')
        + platform::Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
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
    const bool moved = renameAside(path, QStringLiteral("too-large"), &aside.keptAs);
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

namespace {

// Whether the file holds a section the program reads or writes (any other program's ini file, or
// bytes that are no ini file at all, hold none).
bool holdsProgramSections(const QString &path)
{
    using namespace SettingsKeys;
    // "Card" is the card reader's section (personnel), "UDP" the terminal search's (terminals),
    // "Help" the help pages' addresses, "CurrentVer" and "Server" the update check's: a file with
    // any one of them alone is still the program's.
    static const QStringList ours = {
        QLatin1String(System),        QLatin1String(CommSetting),   QLatin1String(FormSetting),
        QLatin1String(ExportSetting), QLatin1String(Customization), QLatin1String(LanguageId),
        QStringLiteral("Card"),       QStringLiteral("UDP"),        QStringLiteral("Help"),
        QStringLiteral("CurrentVer"), QStringLiteral("Server")};
    const platform::IniFile ini(path);
    for (const QString &section : ours)
        if (ini.sectionExists(section))
            return true;
    return false;
}

} // namespace

std::optional<SetAsideSettings> SetAsideUnusableSettings(const QString &path)
{
    // Only a file: anything else in its place (a folder) is no settings file to keep, and the
    // writers say that they cannot save.
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    SetAsideSettings aside;
    aside.file = path;
    aside.size = info.size();
    QFile file(path);
    QString why;
    if (!file.open(QIODevice::ReadOnly)) {
        aside.reason = SetAsideReason::Unreadable;
        why = QStringLiteral("unreadable");
    } else {
        if (file.readAll().trimmed().isEmpty() || holdsProgramSections(path))
            return std::nullopt;
        aside.reason = SetAsideReason::NotSettings;
        why = QStringLiteral("not-settings");
    }
    file.close();
    const bool moved = renameAside(path, why, &aside.keptAs);
    const QString fault = aside.reason == SetAsideReason::Unreadable
        ? QStringLiteral("cannot be read")
        : QStringLiteral("holds none of the program's sections");
    WriteErrLog(
        QStringLiteral("Settings"),
        moved
            ? QStringLiteral("%1 %2: kept as %3, the program starts as on its first run").arg(path, fault, aside.keptAs)
            : QStringLiteral("%1 %2 and cannot be renamed").arg(path, fault));
    pendingNotice() = aside;
    return aside;
}

std::optional<SetAsideSettings> SetAsideBadSettings(const QString &path)
{
    if (auto aside = SetAsideOversizedSettings(path))
        return aside;
    return SetAsideUnusableSettings(path);
}

std::optional<SetAsideSettings> TakeSetAsideSettingsNotice()
{
    return std::exchange(pendingNotice(), std::nullopt);
}

} // namespace core
