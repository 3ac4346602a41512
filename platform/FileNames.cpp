/*
 * Swaps whatever follows the final component's last dot for the extension, or appends it; a
 * leading dot, as in ".bashrc", counts as no extension.
 */
#include "platform/FileNames.h"

namespace platform {

QString forceExtension(const QString &fileName, const QString &extension)
{
    const int slash = fileName.lastIndexOf(QLatin1Char('/'));
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash + 1 ? fileName.left(dot) : fileName;
    return stem + extension;
}

} // namespace platform
