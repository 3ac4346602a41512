/*
 * Formats language-file texts with printf-like placeholders. FormatLangText scans the pattern;
 * parsePlaceholder reads index, alignment, width, precision and conversion; the argument is chosen
 * by explicit index or the next in order; formatNumber turns it into text before width padding.
 * Anything that does not parse, and any placeholder without an argument, is copied through
 * unchanged.
 */
#include "core/language/LangFormat.h"

#include <QLocale>
#include <vector>

namespace core {

namespace {

// index -1 means the next argument in order; width and precision -1 mean none was given.
struct Placeholder {
    int index = -1; // explicit "%n:" index
    bool leftAlign = false;
    int width = -1;
    int precision = -1;
    QChar conversion;
    int length = 0; // characters of the pattern the placeholder takes, "%" included
};

int readNumber(const QString &s, int &pos)
{
    int value = 0;
    const int start = pos;
    // At most six digits are read, so a long run cannot overflow int; in "%1234567d" the leftover
    // "7" stands where a conversion letter must be, and the parse fails.
    while (pos < s.size() && s.at(pos).isDigit() && pos - start < 6)
        value = value * 10 + s.at(pos++).digitValue();
    return pos > start ? value : -1;
}

// Parses a placeholder starting at the "%" at `at`; false when the text is not one.
bool parsePlaceholder(const QString &s, int at, Placeholder &ph)
{
    int pos = at + 1;
    int number = readNumber(s, pos);
    // A number followed by ':' is an index, so "%2:5d" gives index 2 and width 5; otherwise the
    // number is the width, as in "%5d", and "%-5d" reads '-' and then 5.
    if (number >= 0 && pos < s.size() && s.at(pos) == QLatin1Char(':')) {
        ph.index = number;
        ++pos;
        number = -1;
    }
    if (number < 0) {
        if (pos < s.size() && s.at(pos) == QLatin1Char('-')) {
            ph.leftAlign = true;
            ++pos;
        }
        number = readNumber(s, pos);
    }
    ph.width = number;
    if (pos < s.size() && s.at(pos) == QLatin1Char('.')) {
        ++pos;
        ph.precision = readNumber(s, pos);
        // A '.' with no digits after it makes the text no placeholder.
        if (ph.precision < 0)
            return false;
    }
    if (pos >= s.size())
        return false;
    // Conversion letters match in either case, so "%D" works like "%d".
    const QChar c = s.at(pos).toLower();
    static const QString conversions = QStringLiteral("sduxfnegm");
    if (!conversions.contains(c))
        return false;
    ph.conversion = c;
    // The length runs from '%' through the letter, for example 4 for "%-5d".
    ph.length = pos + 1 - at;
    return true;
}

QString formatNumber(const Placeholder &ph, const LangArg &arg)
{
    const QChar c = ph.conversion;
    if (c == QLatin1Char('s')) {
        QString text = arg.text();
        // Precision cuts a text to that many characters: "%.3s" of "abcdef" gives "abc".
        if (ph.precision >= 0)
            text.truncate(ph.precision);
        return text;
    }
    if (!arg.isNumber())
        return arg.text(); // a text where the pattern wants a number: shown as it is
    if (c == QLatin1Char('d') || c == QLatin1Char('u') || c == QLatin1Char('x')) {
        const qint64 v = arg.integer();
        // Decimal digits come from the absolute value and the sign is added after zero padding, so
        // "%.4d" of -7 gives "-0007"; hex prints the 64-bit bits in upper case with no sign.
        QString digits = c == QLatin1Char('x') ? QString::number(quint64(v), 16).toUpper() : QString::number(v < 0 ? -v : v);
        if (ph.precision > digits.size())
            digits = QString(ph.precision - digits.size(), QLatin1Char('0')) + digits;
        return (v < 0 && c != QLatin1Char('x')) ? QLatin1Char('-') + digits : digits;
    }
    // Without a precision, 'f', 'm' and 'n' show two decimals: "%f" of 3.14159 gives "3.14".
    const int precision = ph.precision >= 0 ? ph.precision : 2;
    const double v = arg.real();
    if (c == QLatin1Char('f') || c == QLatin1Char('m'))
        return QString::number(v, 'f', precision);
    if (c == QLatin1Char('n')) {
        // QLocale::c() omits group separators by default; DefaultNumberOptions turns them on, so
        // 1234.5 gives "1,234.50".
        QLocale locale = QLocale::c();
        locale.setNumberOptions(QLocale::DefaultNumberOptions);
        return locale.toString(v, 'f', precision);
    }
    // 'e' and 'g' default to 15 digits, and 'e' writes an upper-case exponent.
    if (c == QLatin1Char('e'))
        return QString::number(v, 'E', ph.precision >= 0 ? ph.precision : 15);
    return QString::number(v, 'g', ph.precision >= 0 ? ph.precision : 15);
}

} // namespace

QString FormatLangText(const QString &pattern, std::initializer_list<LangArg> args)
{
    const std::vector<LangArg> list(args);
    QString out;
    out.reserve(pattern.size() + 16);
    size_t next = 0;
    int i = 0;
    while (i < pattern.size()) {
        const QChar ch = pattern.at(i);
        if (ch != QLatin1Char('%')) {
            out += ch;
            ++i;
            continue;
        }
        // "%%" is checked before parsing, so it always yields one literal percent and never starts
        // a placeholder.
        if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i += 2;
            continue;
        }
        Placeholder ph;
        if (!parsePlaceholder(pattern, i, ph)) {
            out += ch; // a lone "%" is text
            ++i;
            continue;
        }
        // An explicit index also moves the sequence: with arguments a, b, c, "%1:s %s" gives "b
        // c".
        const size_t argIndex = ph.index >= 0 ? size_t(ph.index) : next;
        if (argIndex >= list.size()) {
            out += pattern.mid(i, ph.length); // nothing to put there: leave the placeholder
            i += ph.length;
            continue;
        }
        next = argIndex + 1;
        QString text = formatNumber(ph, list[argIndex]);
        // Width pads with spaces, on the right after '-', and never truncates: "%5d" of 42 gives
        // three spaces then "42".
        if (ph.width > text.size()) {
            const QString pad(ph.width - text.size(), QLatin1Char(' '));
            text = ph.leftAlign ? text + pad : pad + text;
        }
        out += text;
        i += ph.length;
    }
    return out;
}

} // namespace core
