#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace core {

// Reversible, printable scrambling of stored secrets that must be read back (terminal
// communication passwords, the stored database connection string). Each byte becomes two
// capital letters. Operator passwords are not scrambled: they are stored as salted hashes.
//
// The constants are part of the stored data: changing any of them makes existing settings files
// and terminal rows unreadable.
namespace ScrambleKey {
inline constexpr std::uint16_t OperatorPassword = 0x5A3C;
inline constexpr std::uint16_t TerminalPassword = 0x2E71;
inline constexpr std::uint16_t ConnectionString = 0x6B19;
} // namespace ScrambleKey

inline constexpr std::uint16_t ScrambleMultiplier = 0xC3A5;
inline constexpr std::uint16_t ScrambleAddend = 0x1D27;

QByteArray ScrambleText(const QByteArray &plain, std::uint16_t key);
QByteArray UnscrambleText(const QByteArray &scrambled, std::uint16_t key);

// Text forms: the plain text travels as UTF-8 bytes.
QString ScrambleText(const QString &plain, std::uint16_t key);
QString UnscrambleText(const QString &scrambled, std::uint16_t key);

} // namespace core
