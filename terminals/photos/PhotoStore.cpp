/*
 * Maps photo key texts to JPEG paths in one terminal's folder, and reads, writes and deletes those
 * files. Every path goes through pathOf, so a text that is not a key never reaches the file
 * system. PhotoPersonName looks up the name for a user id in the Userinfo table.
 */
#include "terminals/photos/PhotoStore.h"

#include "platform/AppPaths.h"
#include "platform/MadeFiles.h"
#include "terminals/photos/PhotoKey.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QVariant>

namespace terminals {

PhotoStore::PhotoStore(const QString &root, quint32 machineNo)
    : m_folder(QDir(root).filePath(QString::number(machineNo)))
{
}

PhotoStore PhotoStore::inProgramFolder(quint32 machineNo)
{
    return PhotoStore(platform::appFile(QStringLiteral("AttPic")), machineNo);
}

QString PhotoStore::pathOf(const QString &keyText) const
{
    if (!PhotoKeyFromText(keyText))
        return {};
    // Upper-cased so that lower- and upper-case spellings of one key name the same file.
    return QDir(m_folder).filePath(keyText.toUpper() + QStringLiteral(".jpg"));
}

bool PhotoStore::has(const QString &keyText) const
{
    const QString path = pathOf(keyText);
    return !path.isEmpty() && QFile::exists(path);
}

bool PhotoStore::save(const QString &keyText, const QByteArray &jpeg) const
{
    const QString path = pathOf(keyText);
    // The terminal's folder is made on demand, so the first save for a new machine number works.
    return !path.isEmpty() && platform::makeFolders(m_folder) && platform::saveFile(path, jpeg);
}

bool PhotoStore::remove(const QString &keyText) const
{
    const QString path = pathOf(keyText);
    // Removing a photo that is already absent counts as success.
    return !path.isEmpty() && (!QFile::exists(path) || QFile::remove(path));
}

bool PhotoStore::clear() const
{
    QDir dir(m_folder);
    return !dir.exists() || dir.removeRecursively();
}

QString PhotoPersonName(QSqlDatabase db, quint64 userId)
{
    if (userId == 0)
        return {};
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select Name from Userinfo where Userid = :id"));
    // The id is bound as decimal text, for example 12345 as "12345".
    q.bindValue(QStringLiteral(":id"), QString::number(userId));
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

} // namespace terminals
