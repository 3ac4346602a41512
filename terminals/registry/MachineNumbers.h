#pragma once

#include <QString>
#include <optional>

namespace terminals {

// Terminal numbers and machine numbers as typed: decimal digits only, 0..4,294,967,295 (the
// four bytes a frame carries), leading zeros dropped ("007" is 7). Anything else gives nothing.
std::optional<quint32> ParseMachineNumber(const QString &typed);

// Terminal numbers (FingerClient.ClientNumber, an integer column in both databases): digits
// only, 0..2,147,483,647.
std::optional<quint32> ParseTerminalNumber(const QString &typed);

// The stored text of a typed number ("007" -> "7"); empty when it is not one.
QString NormalizeMachineNumber(const QString &typed);

} // namespace terminals
