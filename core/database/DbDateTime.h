#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace core {

// A value of a date-time column (punches, logs, leave, holidays, birthdays): always the full text
// "yyyy-MM-dd HH:mm:ss". It is written and bound only as that text, so text comparison orders it
// and no driver shifts a time zone. A bare day becomes its midnight.
class DbDateTime {
public:
    DbDateTime() = default; // SQL NULL

    static DbDateTime fromDateTime(const QDateTime &dt); // seconds kept, milliseconds dropped
    static DbDateTime startOfDay(const QDate &day);     // "yyyy-MM-dd 00:00:00"
    static DbDateTime endOfDay(const QDate &day);       // "yyyy-MM-dd 23:59:59"
    // Accepts "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss" and the "T" form; nullopt
    // for anything else, an impossible date included.
    static std::optional<DbDateTime> parse(const QString &text);
    // What a driver returned: text as stored, or a date-time from a foreign database.
    static DbDateTime fromDb(const QVariant &value);

    bool isNull() const { return m_text.isEmpty(); }
    const QString &text() const { return m_text; }
    QDateTime toDateTime() const;
    // The same fields as a UTC date-time, read digit by digit: for formatting the stored time as it
    // stands, where a local time would consult the time zone for every value.
    QDateTime toFieldsDateTime() const;
    QDate date() const;
    // The bind value: the text, or a null string for NULL.
    QVariant toDb() const;

    friend bool operator==(const DbDateTime &, const DbDateTime &) = default;
    friend auto operator<=>(const DbDateTime &a, const DbDateTime &b) { return a.m_text.compare(b.m_text) <=> 0; }

private:
    explicit DbDateTime(QString text) : m_text(std::move(text)) {}
    QString m_text;
};

// A value of a text date column (shift assignments, temporary shifts, saved-result days): the text
// "yyyy-MM-dd", compared as text. Kept apart from DbDateTime so that a day is never bound against a
// date-time column or the other way round.
class DbDateText {
public:
    DbDateText() = default;

    static DbDateText fromDate(const QDate &day);
    // Only "yyyy-MM-dd" with a real date.
    static std::optional<DbDateText> parse(const QString &text);
    static DbDateText fromDb(const QVariant &value);

    bool isNull() const { return m_text.isEmpty(); }
    const QString &text() const { return m_text; }
    QDate date() const;
    QVariant toDb() const;

    friend bool operator==(const DbDateText &, const DbDateText &) = default;
    friend auto operator<=>(const DbDateText &a, const DbDateText &b) { return a.m_text.compare(b.m_text) <=> 0; }

private:
    explicit DbDateText(QString text) : m_text(std::move(text)) {}
    QString m_text;
};

} // namespace core
