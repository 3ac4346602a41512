/*
 * Converts between Qt date values, driver results and the column texts "yyyy-MM-dd HH:mm:ss" and
 * "yyyy-MM-dd". Each factory either hands the private constructor text already in that layout or
 * returns the empty value, which binds as NULL. fromDateTime and parse first try a fast path that
 * builds or checks the 19 characters by hand. They fall back to Qt's formatter or a regular
 * expression. fromDb chooses its path by the variant's type, so stored text and a QDateTime from
 * another driver come out as the same text.
 */
#include "core/database/DbDateTime.h"

#include <QRegularExpression>

namespace core {

namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// "yyyy-MM-dd HH:mm:ss" written digit by digit: every stored punch goes through it, and a
// formatter that reads its pattern each time cost more than storing the row.
QString dateTimeText(const QDate &day, const QTime &time)
{
    // Exactly 19 characters with no terminator: fromLatin1 below is given the size.
    char text[19];
    auto put = [&text](int at, int value, int digits) {
        // Writes the last `digits` digits of value right to left, padding with zeros: month 3 with
        // 2 digits gives "03".
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    put(0, day.year(), 4);
    text[4] = '-';
    put(5, day.month(), 2);
    text[7] = '-';
    put(8, day.day(), 2);
    text[10] = ' ';
    put(11, time.hour(), 2);
    text[13] = ':';
    put(14, time.minute(), 2);
    text[16] = ':';
    put(17, time.second(), 2);
    return QString::fromLatin1(text, sizeof text);
}

} // namespace

DbDateTime DbDateTime::fromDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    const QDate day = dt.date();
    // A year outside 1..9999 does not fit put's fixed four digits, so Qt's formatter writes it
    // instead.
    if (day.year() < 1 || day.year() > 9999)
        return DbDateTime(dt.toString(kDateTimeFormat));
    return DbDateTime(dateTimeText(day, dt.time()));
}

DbDateTime DbDateTime::startOfDay(const QDate &day)
{
    if (!day.isValid())
        return {};
    return DbDateTime(day.toString(kDateFormat) + QStringLiteral(" 00:00:00"));
}

DbDateTime DbDateTime::endOfDay(const QDate &day)
{
    if (!day.isValid())
        return {};
    return DbDateTime(day.toString(kDateFormat) + QStringLiteral(" 23:59:59"));
}

std::optional<DbDateTime> DbDateTime::parse(const QString &text)
{
    // The stored layout itself, as every value read back has it: checked digit by digit.
    if (text.size() == 19) {
        static constexpr char kLayout[] = "0000-00-00 00:00:00";
        bool stored = true;
        int fields[6] = {};
        int field = 0;
        // Each separator position in kLayout must match and moves on to the next field; each '0'
        // position must be a digit and is added to the current field. "2024-02-30 10:00:00" passes
        // the layout, but QDate::isValid rejects the 30th of February, and the expression path
        // below rejects it too.
        for (int i = 0; i < 19 && stored; ++i) {
            const char16_t c = text.at(i).unicode();
            if (kLayout[i] != '0') {
                stored = c == char16_t(kLayout[i]);
                ++field;
            } else {
                stored = c >= u'0' && c <= u'9';
                fields[field] = fields[field] * 10 + (c - u'0');
            }
        }
        if (stored && QDate::isValid(fields[0], fields[1], fields[2]) && QTime::isValid(fields[3], fields[4], fields[5]))
            return DbDateTime(text);
    }
    // Anything else is trimmed first; "2024-05-06T07:08" becomes "2024-05-06 07:08:00".
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(m.captured(1), kDateFormat);
    if (!day.isValid())
        return std::nullopt;
    if (m.captured(2).isEmpty())
        return startOfDay(day);
    const QTime time(m.captured(2).toInt(), m.captured(3).toInt(),
                     m.captured(4).isEmpty() ? 0 : m.captured(4).toInt());
    if (!time.isValid())
        return std::nullopt;
    // Rebuilt from the parsed fields, so the result keeps the stored 19-character layout whatever
    // separator or missing seconds the input had.
    return DbDateTime(day.toString(kDateFormat) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss")));
}

DbDateTime DbDateTime::fromDb(const QVariant &value)
{
    if (value.isNull())
        return {};
    // A driver that returns typed values goes through the same formatting as a QDateTime given by
    // the program.
    if (value.metaType().id() == QMetaType::QDateTime)
        return fromDateTime(value.toDateTime());
    if (value.metaType().id() == QMetaType::QDate)
        return startOfDay(value.toDate());
    // Text that does not parse becomes NULL rather than an error.
    return parse(value.toString()).value_or(DbDateTime());
}

QDateTime DbDateTime::toDateTime() const
{
    return QDateTime::fromString(m_text, kDateTimeFormat);
}

QDateTime DbDateTime::toFieldsDateTime() const
{
    // Text of any other length, such as NULL's empty text, goes through Qt's parser.
    if (m_text.size() != 19)
        return toDateTime();
    // Reads the fields by position: "2024-05-06 07:08:09" gives 2024, 5, 6, 7, 8, 9. Because the
    // result is UTC, there is no time-zone lookup for each value.
    const auto number = [this](int at, int digits) {
        int value = 0;
        for (int i = at; i < at + digits; ++i)
            value = value * 10 + (m_text.at(i).unicode() - '0');
        return value;
    };
    return QDateTime(QDate(number(0, 4), number(5, 2), number(8, 2)), QTime(number(11, 2), number(14, 2), number(17, 2)),
                     Qt::UTC);
}

QDate DbDateTime::date() const
{
    // The first ten characters are the day; empty text gives an invalid QDate.
    return QDate::fromString(m_text.left(10), kDateFormat);
}

QVariant DbDateTime::toDb() const
{
    // A typed null QString, so NULL is bound as text rather than as an untyped invalid variant.
    return isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(m_text);
}

DbDateText DbDateText::fromDate(const QDate &day)
{
    return day.isValid() ? DbDateText(day.toString(kDateFormat)) : DbDateText();
}

std::optional<DbDateText> DbDateText::parse(const QString &text)
{
    const QString t = text.trimmed();
    // The length check turns away a date-time text such as "2024-05-06 07:08:09" outright.
    if (t.size() != 10)
        return std::nullopt;
    const QDate day = QDate::fromString(t, kDateFormat);
    if (!day.isValid())
        return std::nullopt;
    return DbDateText(t);
}

DbDateText DbDateText::fromDb(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDate)
        return fromDate(value.toDate());
    // Text that does not parse becomes NULL.
    return parse(value.toString()).value_or(DbDateText());
}

QDate DbDateText::date() const
{
    return QDate::fromString(m_text, kDateFormat);
}

QVariant DbDateText::toDb() const
{
    return isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(m_text);
}

} // namespace core
