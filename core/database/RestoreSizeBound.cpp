#include "core/database/RestoreSizeBound.h"

#include "core/database/Dialect.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QStorageInfo>
#include <algorithm>

namespace core {

namespace {

// A row's own bytes on disk beside its values (a PostgreSQL tuple's header and pointer).
constexpr qint64 kRowOverhead = 28;

qint64 valueBytes(const QVariant &value)
{
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::QString: return static_cast<const QString *>(value.constData())->size();
    case QMetaType::QByteArray: return static_cast<const QByteArray *>(value.constData())->size();
    default: return 8;
    }
}

QString megabytes(qint64 bytes)
{
    return QString::number((std::max<qint64>(bytes, 0) + (1 << 20) - 1) >> 20);
}

// The server's data directory, where the login may read the setting (pg_settings shows only
// what it may see, so no error spoils the transaction).
QString pgDataDirectory(QSqlDatabase &live)
{
    QSqlQuery q(live);
    if (q.exec(QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'data_directory'")) && q.next())
        return q.value(0).toString();
    return {};
}

} // namespace

std::optional<qint64> roomOnVolume(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return std::nullopt;
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    return storage.bytesAvailable();
}

RestoreSizeBound::RestoreSizeBound(qint64 backupFileSize, RoomProbe roomOf)
    : m_backupSize(backupFileSize), m_roomOf(roomOf ? std::move(roomOf) : RoomProbe(roomOnVolume))
{
}

void RestoreSizeBound::start(QSqlDatabase &live)
{
    m_decoded = 0;
    m_written = 0;
    QString folder;
    if (Dialect::of(live).isSqlite()) {
        m_ratio = kSqliteUnpackRatio;
        m_rowWeight = 2;
        QSqlQuery q(live);
        const QFileInfo file(q.exec(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'"))
                                     && q.next()
                                 ? q.value(0).toString()
                                 : QString());
        folder = file.filePath().isEmpty() ? QString() : file.absolutePath();
        m_written = file.size(); // the rollback journal takes the live pages as they were
    } else {
        m_ratio = kPgUnpackRatio;
        m_rowWeight = 3;
        folder = pgDataDirectory(live);
    }
    m_room = folder.isEmpty() ? std::nullopt : m_roomOf(folder);
}

bool RestoreSizeBound::addRow(const BackupRow &row, RestoreRefusal *refusal)
{
    qint64 bytes = 0;
    for (const QVariant &value : row)
        bytes += valueBytes(value);
    m_decoded += bytes;
    m_written += (bytes + kRowOverhead) * m_rowWeight;
    if (m_room && m_written + kRoomMargin > *m_room) {
        *refusal = {FormatLangText(GetLangText("Resource", "RestoreNoRoom",
                                               "数据库所在磁盘的空间不足以恢复此备份：可用 %s MB，恢复已需 %s "
                                               "MB，另须留出 %s MB。未恢复任何内容。"),
                                   {megabytes(*m_room), megabytes(m_written), megabytes(kRoomMargin)}),
                    QStringLiteral("no room: %1 bytes free on the database's volume, %2 written, margin %3")
                        .arg(*m_room)
                        .arg(m_written)
                        .arg(kRoomMargin),
                    RestoreFault::Room};
        return false;
    }
    if (m_decoded > kUnpackFloor && m_decoded > m_ratio * m_backupSize) {
        *refusal = {
            FormatLangText(GetLangText("Resource", "RestoreOutOfProportion",
                                       "备份中的数据解开后超过文件大小（%s MB）的 %s "
                                       "倍，本软件的备份不会如此。未恢复任何内容。"),
                           {megabytes(m_backupSize), QString::number(m_ratio)}),
            QStringLiteral("the rows decode to more than %1 times the file's %2 bytes").arg(m_ratio).arg(m_backupSize),
            RestoreFault::Room};
        return false;
    }
    return true;
}

} // namespace core
