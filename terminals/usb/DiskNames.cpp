/*
 * Resolves names on a terminal's disk without regard to letter case, and picks out the folders and
 * files that an import or backup reads. FindEntry lists a folder and matches names in upper case.
 * TargetPath and CompanionTemplateFile both build on FindEntry. MachineFolders and
 * MachineNumberOfFile use the same digit-name test, so the number that a file reports belongs to a
 * folder that MachineFolders would list.
 */
#include "terminals/usb/DiskNames.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace terminals::usb {

namespace {

// With at most ten digits, the largest value is 9999999999, which fits the unsigned 64-bit
// conversion in the sort.
constexpr int kMaxMachineFolderName = 10;

bool isDigits(const QString &text)
{
    // Only the ASCII digits 0-9 count, because isDigit alone also accepts digits from other
    // scripts.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
}

bool isMachineFolderName(const QString &name)
{
    return name.size() <= kMaxMachineFolderName && isDigits(name);
}

} // namespace

QString FindEntry(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // The exact match is tried before the case-blind scan. So when both "BAK.ZW" and "bak.zw"
    // exist, the spelling that was asked for is returned.
    if (entries.contains(name))
        return dir.filePath(name);
    const QString wanted = name.toUpper();
    for (const QString &entry : entries)
        if (entry.toUpper() == wanted)
            return dir.filePath(entry);
    return {};
}

QString TargetPath(const QString &folder, const QString &name)
{
    const QString existing = FindEntry(folder, name);
    return existing.isEmpty() ? QDir(folder).filePath(name) : existing;
}

QStringList MachineFolders(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    names.removeIf([](const QString &n) { return !isMachineFolderName(n); });
    // The names sort by numeric value first, so "9" comes before "10". Names with equal values,
    // such as "7" and "007", then fall back to text order so the sort stays strict.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.toULongLong() != b.toULongLong() ? a.toULongLong() < b.toULongLong() : a < b;
    });
    QStringList paths;
    for (const QString &n : names)
        paths << QDir(folder).filePath(n);
    return paths;
}

std::optional<qint64> MachineNumberOfFile(const QString &filePath)
{
    // dirName here is the file's immediate parent folder, so only a file directly inside an
    // all-digit folder yields a number.
    const QString folderName = QFileInfo(filePath).dir().dirName();
    if (!isMachineFolderName(folderName))
        return std::nullopt;
    return folderName.toLongLong();
}

QStringList BackupFiles(BackupFileKind kind, const QString &folder)
{
    // These names are compared after upper-casing, so "bak.kq" or "Bak.Zw" is excluded as well.
    static const QStringList excluded = {QStringLiteral("BAK.KQ"), QStringLiteral("BAK.YG"), QStringLiteral("BAK.YG5"),
                                         QStringLiteral("BAK.ZW")};
    const QString mark = kind == BackupFileKind::Records ? QStringLiteral("KQ")
                         : kind == BackupFileKind::Users ? QStringLiteral("YG")
                                                         : QStringLiteral("ZW");
    QStringList paths;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        const QString upper = name.toUpper();
        // This is a substring test, so a name holding both "KQ" and "YG" is listed under both
        // kinds.
        if (upper.contains(mark) && !excluded.contains(upper))
            paths << QDir(folder).filePath(name);
    }
    return paths;
}

QString CompanionTemplateFile(const QString &userFilePath)
{
    const QFileInfo info(userFilePath);
    const QString name = info.fileName();
    // A name shorter than two characters has nothing to chop. For example, "USER01YG" gives
    // "USER01ZW", which is then looked up in any case.
    if (name.size() < 2)
        return {};
    const QString companion = FindEntry(info.path(), name.chopped(2) + QStringLiteral("ZW"));
    // A folder with the companion's name is not taken as a template file.
    return QFileInfo(companion).isFile() ? companion : QString();
}

} // namespace terminals::usb
