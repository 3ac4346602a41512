/*
 * Maps registry-style reads and writes onto one INI file under a root folder, and maps locale
 * names to language ids. The root is process-wide state guarded by a mutex. An empty root means
 * the default, which is worked out anew on each call, so a change to the environment is seen. Each
 * read or write opens the INI file afresh and holds no lock while doing so.
 */
#include "platform/Registry.h"

#include "platform/IniFile.h"

#include <QDir>
#include <QHash>
#include <QMutex>

namespace platform {

namespace {

QMutex g_mutex;
QString g_root;

// Takes the first non-empty entry of the colon-separated list: "::/opt/a:/etc/xdg" gives "/opt/a".
// An unset or all-empty list falls back to /etc/xdg.
QString defaultRoot()
{
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    QString first = dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts).value(0);
    if (first.isEmpty())
        first = QStringLiteral("/etc/xdg");
    return first + QStringLiteral("/palvenora");
}

// Calls root(), which takes g_mutex; QMutex is not recursive, so this must not be reached with the
// mutex held.
QString registryFile()
{
    return Registry::root() + QStringLiteral("/registry.ini");
}

} // namespace

QString Registry::root()
{
    QMutexLocker lock(&g_mutex);
    return g_root.isEmpty() ? defaultRoot() : g_root;
}

void Registry::setRoot(const QString &folder)
{
    QMutexLocker lock(&g_mutex);
    g_root = folder;
}

std::optional<QString> Registry::readLocalMachine(const QString &keyPath, const QString &valueName)
{
    // The section test comes first so that a missing key gives nullopt, not whatever readString
    // gives for a missing value.
    const IniFile ini(registryFile());
    if (!ini.sectionExists(keyPath))
        return std::nullopt;
    return ini.readString(keyPath, valueName);
}

bool Registry::writeLocalMachine(const QString &keyPath, const QString &valueName, const QString &value)
{
    // The root folder is made first so the INI file has a folder to be written into.
    QDir().mkpath(root());
    IniFile ini(registryFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ReadOther);
    return ini.writeString(keyPath, valueName, value);
}

int lcidForLocaleName(const QString &bcp47Name)
{
    static const QHash<QString, int> table = {
        {QStringLiteral("en"), 1033},    {QStringLiteral("en-us"), 1033}, {QStringLiteral("en-gb"), 2057},
        {QStringLiteral("zh"), 2052},    {QStringLiteral("zh-cn"), 2052}, {QStringLiteral("zh-hans"), 2052},
        {QStringLiteral("zh-sg"), 4100}, {QStringLiteral("zh-tw"), 1028}, {QStringLiteral("zh-hant"), 1028},
        {QStringLiteral("zh-hk"), 3076}, {QStringLiteral("zh-mo"), 5124}, {QStringLiteral("ja"), 1041},
        {QStringLiteral("ko"), 1042},    {QStringLiteral("de"), 1031},    {QStringLiteral("fr"), 1036},
        {QStringLiteral("es"), 3082},    {QStringLiteral("it"), 1040},    {QStringLiteral("pt"), 2070},
        {QStringLiteral("pt-br"), 1046}, {QStringLiteral("ru"), 1049},    {QStringLiteral("th"), 1054},
        {QStringLiteral("vi"), 1066},    {QStringLiteral("id"), 1057},    {QStringLiteral("ms"), 1086},
        {QStringLiteral("tr"), 1055},    {QStringLiteral("ar"), 1025},    {QStringLiteral("he"), 1037},
        {QStringLiteral("pl"), 1045},    {QStringLiteral("nl"), 1043},    {QStringLiteral("fa"), 1065},
    };
    // Lowercases and turns '_' into '-', then drops the last subtag until a match. "zh_Hant_TW"
    // tries "zh-hant-tw", then "zh-hant", which gives 1028. "pt-PT" falls back to "pt". Empty text
    // or no match gives 0.
    QString name = bcp47Name.toLower();
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    while (!name.isEmpty()) {
        if (auto it = table.find(name); it != table.end())
            return *it;
        const int dash = name.lastIndexOf(QLatin1Char('-'));
        if (dash < 0)
            break;
        name.truncate(dash);
    }
    return 0;
}

} // namespace platform
