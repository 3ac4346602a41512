/*
 * Keeps the program folder in one mutex-guarded global and resolves relative paths below a folder
 * one component at a time. Where a component's exact spelling is absent, a case-insensitive
 * directory match is used instead. setAppPath stores an absolute, slash-terminated folder that
 * AppPath returns and appFile resolves against.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace platform {

namespace {

QMutex g_mutex;
QString g_appPath;

// Backslashes become slashes and a trailing slash is added, so names can be joined by plain
// concatenation: C:\app becomes C:/app/.
QString withSlash(QString folder)
{
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

QString AppPath()
{
    QMutexLocker lock(&g_mutex);
    return g_appPath;
}

void setAppPath(const QString &folder)
{
    QMutexLocker lock(&g_mutex);
    g_appPath = withSlash(QFileInfo(folder).absoluteFilePath());
}

void setAppPathFromExecutable()
{
    setAppPath(QCoreApplication::applicationDirPath());
}

QString resolvePath(const QString &folder, const QString &relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString current = withSlash(folder);
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        QString next = current + part;
        // The folder is listed only when the exact spelling is missing; the first entry equal
        // without regard to case wins, and with none the part keeps its given spelling.
        if (!QFileInfo::exists(next)) {
            const QStringList entries = QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString &entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = current + entry;
                    break;
                }
            }
        }
        // A slash goes between components but not after the last one, so "a/b" below "/x/" yields
        // "/x/a/b".
        current = (i + 1 < parts.size()) ? next + QLatin1Char('/') : next;
    }
    // SkipEmptyParts drops the trailing empty part, so a requested trailing slash is restored
    // here.
    if (rel.endsWith(QLatin1Char('/')) && !current.endsWith(QLatin1Char('/')))
        current += QLatin1Char('/');
    return current;
}

QString appFile(const QString &relative)
{
    return resolvePath(AppPath(), relative);
}

} // namespace platform
