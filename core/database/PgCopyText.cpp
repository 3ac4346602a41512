/*
 * Decodes PostgreSQL COPY text incrementally and encodes rows back into it. Callers feed() byte
 * pieces into PgCopyDecoder's buffer and call next() until it stops returning Row. next() resumes
 * scanning for a line feed where the last scan stopped, applies the field and line caps,
 * recognises the end line and splits lines through decodeLine, which uses unescape and the strict
 * UTF-8 check. Once next() fails it keeps returning Error; once it ends it keeps returning End.
 */
#include "core/database/PgCopyText.h"

namespace core {

namespace {

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no NUL (a text column
// cannot hold one).
bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c == 0)
            return false;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // The lead byte fixes the length and the smallest code point that length may carry: C0 80
        // decodes to 0, below 0x80, and is refused as overlong; ED A0 80 decodes to 0xD800, a
        // surrogate, and is refused.
        int extra = 0;
        unsigned int min = 0, code = 0;
        if ((c & 0xe0) == 0xc0) {
            extra = 1, min = 0x80, code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2, min = 0x800, code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        // The lead byte and all its extra bytes must lie before end; fewer left means the sequence
        // is cut.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3f);
        }
        // Lead bytes F5 to F7 pass the four-byte test but always decode above 0x10FFFF.
        if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        p += extra + 1;
    }
    return true;
}

// Unescapes one field into `out`; false on a carriage return, a backslash ending the field or an
// escaped dot (which the server takes for a broken end marker).
bool unescape(QByteArrayView field, QByteArray &out)
{
    out.clear();
    out.reserve(field.size());
    const char *p = field.data();
    const char *end = p + field.size();
    while (p < end) {
        const char c = *p++;
        if (c == '\r')
            return false;
        if (c != '\\') {
            out.append(c);
            continue;
        }
        if (p == end || *p == '.')
            return false;
        const char e = *p++;
        switch (e) {
        case 'b': out.append('\b'); break;
        case 'f': out.append('\f'); break;
        case 'n': out.append('\n'); break;
        case 'r': out.append('\r'); break;
        case 't': out.append('\t'); break;
        case 'v': out.append('\v'); break;
        // One or two hex digits are taken: \x41 gives byte 0x41, while \x4g gives byte 0x04
        // followed by g.
        case 'x': {
            int value = p < end ? hexValue(*p) : -1;
            if (value < 0) { // "\x" without a digit stands for "x"
                out.append('x');
                break;
            }
            ++p;
            if (p < end && hexValue(*p) >= 0)
                value = value * 16 + hexValue(*p++);
            out.append(char(value));
            break;
        }
        default:
            // Up to three octal digits, masked to a byte: \101 gives 0x41 and \777 gives 511 &
            // 0xff = 0xff.
            if (isOctal(e)) {
                int value = e - '0';
                for (int i = 0; i < 2 && p < end && isOctal(*p); ++i)
                    value = value * 8 + (*p++ - '0');
                out.append(char(value & 0xff));
            } else {
                out.append(e); // any other escaped character stands for itself
            }
        }
    }
    return true;
}

} // namespace

PgCopyDecoder::PgCopyDecoder(qsizetype maxLineBytes) : m_maxLine(maxLineBytes) {}

void PgCopyDecoder::feed(QByteArrayView bytes)
{
    // Appending may move the buffer, so the view of the last plain line is dropped first.
    m_plainLine = {};
    // Read bytes are dropped only once they make at least half the buffer, and m_scanned moves
    // with them: start 60 and scanned 80 in a buffer of 100 become start 0 and scanned 20.
    if (m_start > 0 && m_start >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_start);
        m_scanned -= m_start;
        m_start = 0;
    }
    m_buffer.append(bytes.data(), bytes.size());
}

void PgCopyDecoder::finishInput()
{
    m_inputEnded = true;
}

QByteArray PgCopyDecoder::remaining() const
{
    return m_buffer.mid(m_start);
}

PgCopyDecoder::Step PgCopyDecoder::fail(const QString &error)
{
    m_error = error;
    m_failed = true;
    return Step::Error;
}

PgCopyDecoder::Step PgCopyDecoder::next(PgCopyRow *row)
{
    m_plainLine = {};
    if (m_failed)
        return Step::Error;
    if (m_ended)
        return Step::End;
    // The fields are counted as the line arrives: one of far too many is refused before it is
    // held whole, let alone split.
    const qsizetype lineEnd = m_buffer.indexOf('\n', m_scanned);
    // Each byte of a line fed in many pieces is searched and tab-counted once, since the scan
    // resumes at m_scanned.
    const qsizetype scannedTo = lineEnd < 0 ? m_buffer.size() : lineEnd;
    m_lineTabs += QByteArrayView(m_buffer).sliced(m_scanned, scannedTo - m_scanned).count('\t');
    m_scanned = scannedTo;
    // n tabs mean n+1 fields: with a limit of 3, a third tab already makes four fields and fails.
    if (m_maxFields > 0 && m_lineTabs >= m_maxFields)
        return fail(QStringLiteral("row %1 has more than %2 fields").arg(m_rows + 1).arg(m_maxFields));
    if (lineEnd < 0) {
        // An unfinished line is refused as soon as it passes the cap, before its line feed
        // arrives.
        if (m_buffer.size() - m_start > m_maxLine) {
            m_lineTooLong = true;
            return fail(QStringLiteral("row %1 is longer than %2 bytes").arg(m_rows + 1).arg(m_maxLine));
        }
        if (!m_inputEnded)
            return Step::NeedMore;
        // Input ended right after a line feed: every line so far was a row, and the end line never
        // came.
        if (m_buffer.size() == m_start)
            return fail(QStringLiteral("the rows end without their end marker"));
        return fail(QStringLiteral("row %1 ends without a line feed").arg(m_rows + 1));
    }
    const QByteArrayView line(m_buffer.constData() + m_start, lineEnd - m_start);
    if (line.size() > m_maxLine) {
        m_lineTooLong = true;
        return fail(QStringLiteral("row %1 is longer than %2 bytes").arg(m_rows + 1).arg(m_maxLine));
    }
    m_start = lineEnd + 1;
    m_scanned = m_start;
    m_lineTabs = 0;
    // Only a line of exactly backslash and dot ends the rows; bytes after it stay in the buffer
    // for remaining().
    if (line == QByteArrayView("\\.")) {
        m_ended = true;
        return Step::End;
    }
    bool plain = true;
    if (!decodeLine(line, row, &plain))
        return fail(QStringLiteral("row %1 is not COPY text: %2").arg(m_rows + 1).arg(m_error));
    if (plain)
        m_plainLine = line;
    ++m_rows;
    return Step::Row;
}

bool PgCopyDecoder::decodeLine(QByteArrayView line, PgCopyRow *row, bool *plain)
{
    // Fields are split at every tab, so n tabs give n+1 values and an empty line gives one empty
    // string.
    row->clear();
    QByteArray field;
    qsizetype from = 0;
    while (true) {
        qsizetype tab = line.indexOf('\t', from);
        const qsizetype to = tab < 0 ? line.size() : tab;
        const QByteArrayView raw = line.sliced(from, to - from);
        // Only a field of exactly \N is NULL; a longer field holding it goes through unescape.
        if (raw == QByteArrayView("\\N")) {
            row->emplace_back(std::nullopt);
        } else if (!raw.contains('\\') && !raw.contains('\r')) {
            // No escape: the field is its own text (the common case, read without a copy).
            if (!isValidUtf8(raw)) {
                m_error = QStringLiteral("field %1 is not UTF-8 text").arg(row->size() + 1);
                return false;
            }
            row->emplace_back(QString::fromUtf8(raw));
        } else {
            *plain = false;
            // A field with a backslash or a carriage return clears *plain, so next() keeps no
            // plain line for the row; a bare carriage return makes unescape fail.
            if (!unescape(raw, field)) {
                m_error =
                    QStringLiteral("field %1 holds a bare carriage return or an escaped dot, or ends in a backslash")
                        .arg(row->size() + 1);
                return false;
            }
            // Checked after unescaping, since escapes can make any byte, NUL included.
            if (!isValidUtf8(field)) {
                m_error = QStringLiteral("field %1 is not UTF-8 text").arg(row->size() + 1);
                return false;
            }
            row->emplace_back(QString::fromUtf8(field));
        }
        if (tab < 0)
            return true;
        from = tab + 1;
    }
}

void appendPgCopyLine(QByteArray &out, const PgCopyRow &row)
{
    bool first = true;
    for (const std::optional<QString> &value : row) {
        if (!first)
            out.append('\t');
        first = false;
        // NULL is written as \N, while a value whose text is \N is written \\N and reads back as
        // text.
        if (!value) {
            out.append("\\N", 2);
            continue;
        }
        const QByteArray bytes = value->toUtf8();
        // Only backslash, line feed, carriage return and tab are escaped; every other byte is
        // written as it is.
        for (const char c : bytes) {
            switch (c) {
            case '\\': out.append("\\\\", 2); break;
            case '\n': out.append("\\n", 2); break;
            case '\r': out.append("\\r", 2); break;
            case '\t': out.append("\\t", 2); break;
            default: out.append(c);
            }
        }
    }
    out.append('\n');
}

} // namespace core
