#pragma once

#include <QString>
#include <initializer_list>

namespace core {

// One argument of FormatLangText: a text or a number.
class LangArg {
public:
    LangArg(const QString &text) : m_text(text) {}
    LangArg(const char *text) : m_text(QString::fromUtf8(text)) {}
    LangArg(int value) : m_integer(value), m_isNumber(true), m_text(QString::number(value)) {}
    LangArg(qint64 value) : m_integer(value), m_isNumber(true), m_text(QString::number(value)) {}
    LangArg(double value) : m_real(value), m_isReal(true), m_isNumber(true), m_text(QString::number(value)) {}

    const QString &text() const { return m_text; }
    bool isNumber() const { return m_isNumber; }
    bool isReal() const { return m_isReal; }
    qint64 integer() const { return m_isReal ? qint64(m_real) : m_integer; }
    double real() const { return m_isReal ? m_real : double(m_integer); }

private:
    qint64 m_integer = 0;
    double m_real = 0;
    bool m_isReal = false;
    bool m_isNumber = false;
    QString m_text;
};

// Fills the placeholders of a text from a language file, in the notation those texts use:
// "%s", "%d", "%u", "%x", "%f", "%n", "%e", "%g", "%m" with optional "-", width, ".precision"
// and index ("%1:s"), and "%%" for a percent sign. A translation never makes this fail: a
// placeholder without an argument stays as written, surplus arguments are ignored, a number
// given for "%s" prints as text and a text given for "%d" prints as it is.
QString FormatLangText(const QString &pattern, std::initializer_list<LangArg> args);

} // namespace core
