#pragma once

#include <QString>
#include <functional>

namespace core {

// Runs `work` on a thread of its own (named, so that its database connections are too) and waits
// for it on the calling thread, calling `pump` about every 100 ms so the windows stay painted.
// `work` must not touch widgets or the calling thread's database connections.
void runOffThread(const QString &name, const std::function<void()> &work, const std::function<void()> &pump);

} // namespace core
