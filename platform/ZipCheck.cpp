#include "platform/ZipCheck.h"

#include <QFile>
#include <zip.h>

namespace platform {

bool ZipDirectoryReadable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(4) != QByteArray("PK\x03\x04", 4))
        return false;
    file.close();
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        return false;
    const bool hasEntries = zip_get_num_entries(archive, 0) > 0;
    zip_discard(archive);
    return hasEntries;
}

} // namespace platform
