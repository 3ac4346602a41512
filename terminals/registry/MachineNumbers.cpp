/*
 * Turns typed text into machine and terminal numbers by reading decimal digits one by one. A sign,
 * an inner space or any other character is refused. The terminal-number parse and the stored text
 * both build on ParseMachineNumber.
 */
#include "terminals/registry/MachineNumbers.h"

#include <limits>

namespace terminals {

std::optional<quint32> ParseMachineNumber(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + quint64(c.unicode() - '0');
        // Checked after each digit, so the 64-bit total never grows past ten digits: "4294967296"
        // fails at its last digit.
        if (value > std::numeric_limits<quint32>::max())
            return std::nullopt;
    }
    return quint32(value);
}

std::optional<quint32> ParseTerminalNumber(const QString &typed)
{
    const auto value = ParseMachineNumber(typed);
    // "2147483648" passes as a machine number but is refused here.
    if (!value || *value > quint32(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return value;
}

QString NormalizeMachineNumber(const QString &typed)
{
    const auto value = ParseMachineNumber(typed);
    return value ? QString::number(*value) : QString();
}

} // namespace terminals
