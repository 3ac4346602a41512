#pragma once

#include <QStringList>

namespace terminals {

// The list of checked terminals the batch confirmation shows: at most ten captions in list order,
// each followed by " , " or, every k-th one, by a line break (k grows by one per 40 checked
// terminals, at most 5); an eleventh adds "......" and a line break. It starts with a line break
// and ends with one.
QString CheckedCaptionList(const QStringList &checkedCaptions);

// [Message] Msg00 with the list for its "%s".
QString BatchConfirmationText(const QString &msg00, const QStringList &checkedCaptions);

} // namespace terminals
