/*
 * Splits an object's text into literal pieces and bracketed expressions, and turns single values
 * into the text an object shows. parseText finds each '[' and the next ']', hands the inside to
 * expression to classify, and stops at the first failure with the offending piece in `bad`.
 * formatValue is independent of parsing and applies a decimals count and the Boolean display to
 * one value.
 */
#include "platform/report/ReportExpression.h"

#include <QRegularExpression>
#include <cmath>

namespace platform::report {

namespace {

// Only these integer and floating types count; a string holding digits does not.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

std::optional<TextPart> expression(const QString &inner)
{
    const QString e = inner.trimmed();
    if (e.isEmpty())
        return std::nullopt;
    const QString upper = e.toUpper();
    // Keywords are matched on the trimmed, upper-cased text, so "page#" and " Date " qualify;
    // checking them before the regex lets a bare COUNT work without parentheses.
    if (upper == QLatin1String("PAGE#"))
        return TextPart{TextPart::Kind::PageNumber, {}};
    if (upper == QLatin1String("DATE"))
        return TextPart{TextPart::Kind::Date, {}};
    if (upper == QLatin1String("TIME"))
        return TextPart{TextPart::Kind::Time, {}};
    if (upper == QLatin1String("COUNT"))
        return TextPart{TextPart::Kind::Count, {}};
    // The greedy (.*) runs to the last ')', so "SUM(a)(b)" captures "a)(b", which the parenthesis
    // check below then rejects.
    static const QRegularExpression call(QStringLiteral("^(SUM|COUNT|AVG|AVERAGE)\\s*\\((.*)\\)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (const auto m = call.match(e); m.hasMatch()) {
        const QString fn = m.captured(1).toUpper();
        const QString field = m.captured(2).trimmed();
        // COUNT takes only empty parentheses; COUNT(x) is malformed.
        if (fn == QLatin1String("COUNT"))
            return field.isEmpty() ? std::optional(TextPart{TextPart::Kind::Count, {}}) : std::nullopt;
        if (field.isEmpty() || field.contains(QLatin1Char('(')) || field.contains(QLatin1Char(')')))
            return std::nullopt;
        return TextPart{fn == QLatin1String("SUM") ? TextPart::Kind::Sum : TextPart::Kind::Average, field};
    }
    // Any other text with a parenthesis is an unknown function; what remains, trimmed, names a
    // variable or field.
    if (e.contains(QLatin1Char('(')) || e.contains(QLatin1Char(')')))
        return std::nullopt;
    return TextPart{TextPart::Kind::Name, e};
}

} // namespace

std::optional<std::vector<TextPart>> parseText(const QString &text, QString &bad)
{
    std::vector<TextPart> parts;
    int pos = 0;
    while (pos < text.size()) {
        // Trace "Total: [SUM(W)] h": Literal "Total: ", then Sum of W, then Literal " h".
        const int open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0) {
            parts.push_back({TextPart::Kind::Literal, text.mid(pos)});
            break;
        }
        if (open > pos)
            parts.push_back({TextPart::Kind::Literal, text.mid(pos, open - pos)});
        // Brackets do not nest: "[a[b]" takes "a[b" as the expression, which becomes a Name.
        const int close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            // `bad` gets everything from the unclosed '[' to the end of the text.
            bad = text.mid(open);
            return std::nullopt;
        }
        const QString inner = text.mid(open + 1, close - open - 1);
        const auto part = expression(inner);
        if (!part) {
            bad = QLatin1Char('[') + inner + QLatin1Char(']');
            return std::nullopt;
        }
        parts.push_back(*part);
        pos = close + 1;
    }
    return parts;
}

QString formatValue(const QVariant &value, int decimals, bool checkMark)
{
    // Invalid and null values show as empty text whatever the format.
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Bool) {
        if (checkMark)
            return value.toBool() ? QStringLiteral("√") : QString();
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    if (isNumber(value)) {
        const double d = value.toDouble();
        // A fixed count applies to every number type: 8.5 at 2 places gives "8.50".
        if (decimals >= 0)
            return QString::number(d, 'f', decimals);
        // Integers without a format keep their own text, so 64-bit values are not rounded through
        // double.
        if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
            return value.toString();
        // Whole doubles below 1e15 print without a fraction (3.0 as "3"); others get up to 15
        // significant digits.
        if (std::fabs(d) < 1e15 && d == std::trunc(d))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    if (decimals >= 0) {
        // Numbers held as text ("8.5") take the format too.
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return QString::number(d, 'f', decimals);
    }
    return value.toString();
}

} // namespace platform::report
