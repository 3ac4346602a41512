#pragma once

class QDate;

namespace core {

// True when From is not after To; otherwise the operator is told so, for a command that then does
// nothing (every command that reads a bar's date range answers).
bool DateRangeInOrder(const QDate &from, const QDate &to);

} // namespace core
