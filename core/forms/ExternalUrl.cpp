/*
 * Sends an address to the installed opener when one is set, else to QDesktopServices. The opener
 * lives in a function-local static that setUrlOpener replaces.
 */
#include "core/forms/ExternalUrl.h"

#include <QDesktopServices>

namespace core {

namespace {

std::function<bool(const QUrl &)> &installedOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

} // namespace

bool OpenUrlOutside(const QUrl &url)
{
    if (installedOpener())
        return installedOpener()(url);
    return QDesktopServices::openUrl(url);
}

void setUrlOpener(std::function<bool(const QUrl &)> opener)
{
    installedOpener() = std::move(opener);
}

} // namespace core
