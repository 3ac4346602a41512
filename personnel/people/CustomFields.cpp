/*
 * Reads and writes comma-terminated lists for custom-field names and a person's values.
 */
#include "personnel/people/CustomFields.h"

namespace personnel {

namespace {

// The pieces that a "," closes; the text after the last "," is not one.
QStringList closedPieces(const QString &text)
{
    // "A,B,C" splits to A, B, C and loses C; "" splits to one empty piece and gives an empty list.
    QStringList pieces = text.split(QLatin1Char(','));
    pieces.removeLast();
    return pieces;
}

} // namespace

QStringList ParseCustomFieldNames(const QString &text)
{
    return closedPieces(text);
}

QStringList DecodeOtherInfo(const QString &otherInfo, int fieldCount)
{
    // Cut to fieldCount values, then padded with empty strings up to it.
    QStringList values = closedPieces(otherInfo).mid(0, fieldCount);
    while (values.size() < fieldCount)
        values << QString();
    return values;
}

QString EncodeOtherInfo(const QStringList &names, const QStringList &rowValues)
{
    QString text;
    for (const QString &name : names) {
        // For example, names Dept, Dept with values x, y write "x,x,".
        const qsizetype first = names.indexOf(name);
        text += rowValues.value(first).trimmed() + QLatin1Char(',');
    }
    return text;
}

bool IsValidCustomValue(const QString &value)
{
    return !value.contains(QLatin1Char(','));
}

} // namespace personnel
