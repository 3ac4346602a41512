#include "personnel/people/CustomFields.h"

#include "personnel/params/AttParamLoaders.h"
#include "personnel/params/AttParams.h"

#include <QSqlError>
#include <QSqlQuery>

namespace personnel {

namespace {

// The pieces that a "," closes; the text after the last "," is not one.
QStringList closedPieces(const QString &text)
{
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
    QStringList values = closedPieces(otherInfo).mid(0, fieldCount);
    while (values.size() < fieldCount)
        values << QString();
    return values;
}

QString EncodeOtherInfo(const QStringList &names, const QStringList &rowValues)
{
    QString text;
    for (const QString &name : names) {
        const qsizetype first = names.indexOf(name);
        text += rowValues.value(first).trimmed() + QLatin1Char(',');
    }
    return text;
}

bool IsValidCustomValue(const QString &value)
{
    return !value.contains(QLatin1Char(','));
}

QString JoinCustomFieldNames(const QStringList &names)
{
    QString text;
    for (const QString &name : names)
        text += name + QLatin1Char(',');
    return text;
}

CustomFieldRefusal CheckNewCustomField(const QStringList &names, const QString &name)
{
    if (name.isEmpty())
        return CustomFieldRefusal::Empty;
    if (name.size() > kCustomFieldNameLength)
        return CustomFieldRefusal::TooLong;
    if (name.contains(QLatin1Char(',')))
        return CustomFieldRefusal::Comma;
    if (names.contains(name))
        return CustomFieldRefusal::Duplicate;
    return CustomFieldRefusal::None;
}

QStringList ListCustomFields()
{
    return ParseCustomFieldNames(BasePar.CustomField);
}

bool SaveCustomFieldsText(QSqlDatabase db, const QStringList &names, QString *error)
{
    const QString text = JoinCustomFieldNames(names);
    if (text == BasePar.CustomField)
        return true;
    if (!EnsureBaseParaRow(db, error))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE BasePara SET CustomField = :text"));
    q.bindValue(QStringLiteral(":text"), text);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    BasePar.CustomField = text;
    return true;
}

} // namespace personnel
