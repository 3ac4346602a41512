#pragma once

#include <QString>

namespace terminals {

// The name of a verification mode (Checkinout.AttFlag) as the real-time grid shows it: "Finger 1",
// "Card+Password", ... ; finger numbers above 3 are coded as number x 16 with the two low bits set,
// plus 4 for "with password" or 8 for "with card". Other values give an empty text.
QString VerifyModeText(int attFlag);

} // namespace terminals
