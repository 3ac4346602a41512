#include "core/database/RestoreValues.h"

#include "core/database/DbConnection.h"
#include "core/database/Dialect.h"
#include "core/database/TrustedScript.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <limits>
#include <set>

namespace core {

namespace {

// "table.column" of every text id that an index of our creation script casts to a number.
const std::set<QString> &numericTextColumns(bool sqlite)
{
    // Reads one dialect's creation script; a script that cannot be read gives an empty set, so no
    // column is marked numericText.
    static const auto read = [](bool forSqlite) {
        std::set<QString> columns;
        // The restore itself refuses a script others may change (RestoreCopy); none is read here.
        TrustFaults faults;
        const std::optional<QByteArray> text = readTrustedScript(creationScriptPath(forSqlite), &faults);
        if (!text)
            return columns;
        // Group 1 is the indexed table and group 2 the text between the parentheses; [^;]* keeps a
        // match inside one statement. "CREATE INDEX ix ON t (CAST(c AS bigint));" gives "t" and
        // "CAST(c AS bigint)", and the cast pattern then adds "t.c".
        static const QRegularExpression castIndex(
            QStringLiteral("CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+\\w+\\s+ON\\s+(\\w+)\\s*\\(([^;]*)\\);"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression cast(QStringLiteral("CAST\\s*\\(\\s*(\\w+)\\s+AS"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QString script = QString::fromUtf8(*text);
        for (auto index = castIndex.globalMatch(script); index.hasNext();) {
            const QRegularExpressionMatch m = index.next();
            for (auto c = cast.globalMatch(m.captured(2)); c.hasNext();)
                columns.insert(m.captured(1).toLower() + QLatin1Char('.') + c.next().captured(1).toLower());
        }
        return columns;
    };
    // Both sets are built together at the first call, whichever dialect asks, and kept for the
    // rest of the process.
    static const std::set<QString> ofSqlite = read(true), ofPostgres = read(false);
    return sqlite ? ofSqlite : ofPostgres;
}

// A column of the declared type (SQLite's words or PostgreSQL's data_type), with its length.
RestoreColumn columnOfType(const QString &name, QString type, int length, bool notNull)
{
    RestoreColumn column;
    column.name = name.toLower();
    column.notNull = notNull;
    // SQLite carries a text's length in its type ("VARCHAR(19)"), so it is taken from there and
    // the type becomes plain varchar. PostgreSQL's data_type has no parentheses, and its length
    // comes from the caller.
    type = type.toLower().trimmed();
    static const QRegularExpression sized(
        QStringLiteral("^(?:varchar|character varying|char|character)\\s*\\((\\d+)\\)$"));
    if (const QRegularExpressionMatch m = sized.match(type); m.hasMatch()) {
        length = m.captured(1).toInt();
        type = QStringLiteral("varchar");
    }
    // Each integer type gets the range of its width, which checkRestoreValue holds every value to.
    // SQLite's "int" and "integer" both take the 32-bit range.
    if (type == QLatin1String("smallint")) {
        column.kind = RestoreColumn::Kind::Integer;
        column.minimum = std::numeric_limits<qint16>::min();
        column.maximum = std::numeric_limits<qint16>::max();
    } else if (type == QLatin1String("integer") || type == QLatin1String("int")) {
        column.kind = RestoreColumn::Kind::Integer;
        column.minimum = std::numeric_limits<qint32>::min();
        column.maximum = std::numeric_limits<qint32>::max();
    } else if (type == QLatin1String("bigint")) {
        column.kind = RestoreColumn::Kind::Integer;
        column.minimum = std::numeric_limits<qint64>::min();
        column.maximum = std::numeric_limits<qint64>::max();
    } else if (type == QLatin1String("double precision") || type == QLatin1String("real")
               || type == QLatin1String("float") || type == QLatin1String("numeric")) {
        // numeric counts as Real, so its values are checked as doubles.
        column.kind = RestoreColumn::Kind::Real;
    } else if (type == QLatin1String("blob") || type == QLatin1String("bytea")) {
        column.kind = RestoreColumn::Kind::Blob;
    } else {
        // Times are stored as their text of 19 characters.
        column.kind = length == 19 ? RestoreColumn::Kind::Time : RestoreColumn::Kind::Text;
        column.maxLength = length;
    }
    return column;
}

// A double counts only when it is finite and whole, below 9.0e18 so that the cast cannot overflow
// qint64: 3.0 gives 3, while 3.5 gives nullopt. A string must parse whole, so "12a" fails.
std::optional<qint64> integerOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: return value.toLongLong();
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18)
            return qint64(d);
        return std::nullopt;
    }
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = value.toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    default: return std::nullopt;
    }
}

// A non-finite result is refused whatever its source, whether a double or a string.
std::optional<double> realOf(const QVariant &value)
{
    double d = 0;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double: d = value.toDouble(); break;
    case QMetaType::QString: {
        bool ok = false;
        d = value.toString().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        break;
    }
    default: return std::nullopt;
    }
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// Numbers become text. A double keeps 17 significant digits so that the text reads back as the
// same double: 0.1 gives "0.10000000000000001". Blobs give nullopt.
std::optional<QString> textOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::LongLong:
    case QMetaType::Int: return QString::number(value.toLongLong());
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 17);
    default: return std::nullopt;
    }
}

// Digits at [from, from + count) as a number; -1 when any is no digit.
int digitsAt(const QString &text, int from, int count)
{
    // The caller has checked the text's length, so [from, from + count) is in range. A -1 passed
    // on to QDate or QTime makes them refuse the value.
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "yyyy-MM-dd HH:mm:ss" or a day "yyyy-MM-dd", each a real date and time. Read by hand: a restore
// reads a million of them.
bool isTimeText(const QString &text)
{
    // Only the two lengths pass. The separators are checked before the digits, and QDate refuses a
    // month 13 or a day past the month's end.
    if (text.size() != 10 && text.size() != 19)
        return false;
    if (text[4] != u'-' || text[7] != u'-')
        return false;
    // The year is checked apart from the rest because QDate can take a negative year as valid.
    const int year = digitsAt(text, 0, 4);
    if (year < 0 || !QDate::isValid(year, digitsAt(text, 5, 2), digitsAt(text, 8, 2)))
        return false;
    if (text.size() == 10)
        return true;
    // QTime refuses an hour of 24 or a second of 60.
    return text[10] == u' ' && text[13] == u':' && text[16] == u':'
        && QTime::isValid(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2));
}

// bytea's hex form "\x0a1b...".
std::optional<QByteArray> hexBytes(const QString &text)
{
    // The prefix plus whole pairs of digits always gives an even size: "\x0a1b" has six characters
    // and gives two bytes, and "\x" alone gives an empty array. Every character after the prefix
    // must be a hex digit before the text is decoded.
    if (!text.startsWith(QLatin1String("\\x")) || text.size() % 2 != 0)
        return std::nullopt;
    const QByteArray hex = text.mid(2).toLatin1();
    for (const char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    return QByteArray::fromHex(hex);
}

} // namespace

// `error` is written on a failed query and for a table with no columns, which includes one that
// does not exist. Both cases return an empty vector.
std::vector<RestoreColumn> restoreColumnsOf(const QSqlDatabase &db, const QString &table, QString *error)
{
    std::vector<RestoreColumn> columns;
    const bool sqlite = Dialect::of(db).isSqlite();
    QSqlQuery q(db);
    if (sqlite) {
        q.prepare(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(:t)"));
    } else {
        q.prepare(QStringLiteral("SELECT column_name, data_type, coalesce(character_maximum_length, 0), "
                                 "is_nullable = 'NO' FROM information_schema.columns "
                                 "WHERE table_schema = 'public' AND table_name = :t ORDER BY ordinal_position"));
    }
    q.bindValue(QStringLiteral(":t"), table);
    if (!q.exec()) {
        *error = q.lastError().text();
        return {};
    }
    const std::set<QString> &numeric = numericTextColumns(sqlite);
    while (q.next()) {
        // On SQLite a primary key column also counts as not null.
        const bool notNull = sqlite ? (q.value(2).toInt() != 0 || q.value(3).toInt() != 0) : q.value(3).toBool();
        RestoreColumn column =
            columnOfType(q.value(0).toString(), q.value(1).toString(), sqlite ? 0 : q.value(2).toInt(), notNull);
        column.numericText = numeric.count(table.toLower() + QLatin1Char('.') + column.name) > 0;
        columns.push_back(column);
    }
    if (columns.empty())
        *error = QStringLiteral("no columns of %1").arg(table);
    return columns;
}

// `typed` is set for a null and for every accepted value, as a qlonglong, double, QString or
// QByteArray. When any other problem is found, it is left as it was.
ValueProblem checkRestoreValue(const RestoreColumn &column, const QVariant &value, QVariant *typed)
{
    if (value.isNull()) {
        *typed = QVariant();
        return column.notNull ? ValueProblem::Null : ValueProblem::None;
    }
    switch (column.kind) {
    case RestoreColumn::Kind::Integer: {
        const std::optional<qint64> n = integerOf(value);
        if (!n)
            return ValueProblem::NotNumber;
        // 40000 in a smallint column gives OutOfRange.
        if (*n < column.minimum || *n > column.maximum)
            return ValueProblem::OutOfRange;
        *typed = qlonglong(*n);
        return ValueProblem::None;
    }
    case RestoreColumn::Kind::Real: {
        const std::optional<double> d = realOf(value);
        if (!d)
            return ValueProblem::NotNumber;
        *typed = *d;
        return ValueProblem::None;
    }
    case RestoreColumn::Kind::Text:
    case RestoreColumn::Kind::Time: {
        const std::optional<QString> text = textOf(value);
        if (!text)
            return ValueProblem::NotText;
        // The length in characters as the databases count them (a pair of surrogates is one).
        if (column.maxLength > 0 && text->size() > column.maxLength && text->toUcs4().size() > column.maxLength)
            return ValueProblem::TooLong;
        // A time column also takes a day without its time, "yyyy-MM-dd".
        if (column.kind == RestoreColumn::Kind::Time && !isTimeText(*text))
            return ValueProblem::NotTime;
        // The text must read as a number, since an index casts it: an empty text gives NotNumber.
        if (column.numericText && !realOf(*text))
            return ValueProblem::NotNumber;
        *typed = *text;
        return ValueProblem::None;
    }
    case RestoreColumn::Kind::Blob:
        // A blob is taken as bytes, or as text in bytea's hex form.
        if (value.typeId() == QMetaType::QByteArray) {
            *typed = value;
            return ValueProblem::None;
        }
        if (value.typeId() == QMetaType::QString) {
            if (const std::optional<QByteArray> bytes = hexBytes(value.toString())) {
                *typed = *bytes;
                return ValueProblem::None;
            }
        }
        return ValueProblem::NotBinary;
    }
    return ValueProblem::None;
}

// None gives an empty text. OutOfRange and TooLong name the column's own limits in the message.
QString valueProblemText(ValueProblem problem, const RestoreColumn &column)
{
    switch (problem) {
    case ValueProblem::None: return {};
    case ValueProblem::Null: return GetLangText("Resource", "RestoreValueNull", "不能为空");
    case ValueProblem::NotNumber: return GetLangText("Resource", "RestoreValueNumber", "不是数字");
    case ValueProblem::OutOfRange:
        return FormatLangText(GetLangText("Resource", "RestoreValueRange", "超出 %s 到 %s 的范围"),
                              {QString::number(column.minimum), QString::number(column.maximum)});
    case ValueProblem::NotTime:
        return GetLangText("Resource", "RestoreValueTime", "不是 yyyy-MM-dd HH:mm:ss 形式的时间");
    case ValueProblem::TooLong:
        return FormatLangText(GetLangText("Resource", "RestoreValueLength", "不是不超过 %s 个字符的文本"),
                              {QString::number(column.maxLength)});
    case ValueProblem::NotText: return GetLangText("Resource", "RestoreValueText", "不是文本");
    case ValueProblem::NotBinary: return GetLangText("Resource", "RestoreValueBinary", "不是二进制数据");
    }
    return {};
}

} // namespace core
