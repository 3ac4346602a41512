#pragma once

#include <QString>
#include <QStringList>

namespace core {

// Sentences of one line of a box, one after another: a blank between them, but none after a
// full-width mark ("。", "）", "："), as Chinese is written.
QString joinSentences(const QStringList &sentences);

} // namespace core
