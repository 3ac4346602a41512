#pragma once

#include "core/forms/CaptionDialog.h"

#include <QString>

namespace core {

// The main window's three skins as style sheets. A name that is not "Black" or "Silver" is Blue.
QString normalisedSkinName(const QString &name);
QString skinStyleSheet(const QString &name);
DialogSkin dialogSkinFor(const QString &name);
// The ribbon's group-caption colour, which dialogs use for their caption text.
QColor skinCaptionTextColor(const QString &name);

} // namespace core
