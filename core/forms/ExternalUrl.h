#pragma once

#include <QUrl>
#include <functional>

namespace core {

// Opens an address in the desktop's own program for it (the web browser). Tests replace the
// opener with setUrlOpener (nullptr restores the desktop's).
bool OpenUrlOutside(const QUrl &url);
void setUrlOpener(std::function<bool(const QUrl &)> opener);

} // namespace core
