#pragma once

#include <QString>

namespace core {

// Operator passwords are kept as salted PBKDF2-HMAC-SHA256 hashes in OPinfo.OPPwd:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>" (well under the column's 255).
// The iteration count keeps one check far below 100 ms on an ordinary desktop.
inline constexpr int PasswordHashIterations = 100000;

// A new hash of the password with a fresh random salt. Empty when the system's random source
// fails (nothing is stored then).
QString HashPassword(const QString &password, int iterations = PasswordHashIterations);

// Whether the password matches a stored hash, compared in constant time. Any stored text that is
// not a well-formed hash (empty, a scrambled legacy text, a damaged row) matches nothing.
bool VerifyPassword(const QString &password, const QString &stored);

} // namespace core
