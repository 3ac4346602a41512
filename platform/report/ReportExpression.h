#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace platform::report {

// One piece of an object's text: a literal, or what a bracketed expression asks for.
struct TextPart {
    enum class Kind { Literal, Name, PageNumber, Date, Time, Sum, Count, Average };
    Kind kind = Kind::Literal;
    QString text;  // the literal, the variable or field name, or the aggregate's field
};

// "Total: [SUM(Worktime)] h" -> literal, Sum of Worktime, literal. Inside brackets (names compare
// without regard to case): PAGE#, DATE, TIME, SUM(field), COUNT or COUNT(), AVG(field) or
// AVERAGE(field); anything else names a variable or a field. An unclosed bracket or an empty or
// malformed function gives nullopt with the offending expression in `bad`.
std::optional<std::vector<TextPart>> parseText(const QString &text, QString &bad);

// A value as the object shows it: numbers with `decimals` places (-1: as they are), Booleans as
// "√" or blank when checkMark is set.
QString formatValue(const QVariant &value, int decimals, bool checkMark);

} // namespace platform::report
