#pragma once

#include <QString>
#include <QStringList>

namespace personnel {

// The company's custom-field names as stored in BasePara.CustomField: each name followed by ",";
// a last name without its "," is not a field.
QStringList ParseCustomFieldNames(const QString &text);

// A person's custom-field values (Userinfo.OtherInfo) read into one value per field: the stored
// text is cut at each ","; values beyond the last field and a trailing text without "," are
// dropped, missing ones are empty.
QStringList DecodeOtherInfo(const QString &otherInfo, int fieldCount);

// The values written back: each field's value trimmed and followed by ",". A field reads its value
// through its name, so a repeated name stores the value of its first row. No fields: "".
QString EncodeOtherInfo(const QStringList &names, const QStringList &rowValues);

// Values are joined without escaping: a "," inside one would shift the values after it.
bool IsValidCustomValue(const QString &value);

} // namespace personnel
