#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace core {

// One row of COPY text: a value per column, nullopt for NULL ("\N").
using PgCopyRow = std::vector<std::optional<QString>>;

// The longest line of COPY text taken: a picture of some megabytes in bytea's hex form fits; a
// longer line is refused before it is held whole.
inline constexpr qsizetype kMaxPgCopyLineBytes = qsizetype{32} * 1024 * 1024;

// Reads PostgreSQL's COPY text format as data: lines ended by a line feed, fields split at tabs,
// "\N" for NULL, the escapes \b \f \n \r \t \v \\, \<octal> and \x<hex>, any other escaped
// character standing for itself, and the line "\." as the end. Values must be UTF-8 once
// unescaped. A carriage return outside an escape is refused: pg_dump always escapes it, and the
// server would take it for the end of a line. Bytes may arrive split anywhere; memory holds one
// line of at most the cap and what was fed but not yet read.
class PgCopyDecoder {
public:
    enum class Step {
        Row,      // a row was read
        NeedMore, // feed more bytes (or call finishInput)
        End,      // the "\." line was read; bytes after it stay unread (remaining())
        Error,    // the input is not COPY text of a row (error())
    };

    explicit PgCopyDecoder(qsizetype maxLineBytes = kMaxPgCopyLineBytes);

    // Refuses a row of more fields than this, counted as its line arrives, before the line is held
    // whole or any value built: a line of the cap's length could otherwise make millions of values
    // (0: no limit).
    void setMaxFields(qsizetype fields) { m_maxFields = fields; }

    void feed(QByteArrayView bytes);
    // No more bytes will come: a line left without its line feed is then an error.
    void finishInput();
    Step next(PgCopyRow *row);

    const QString &error() const { return m_error; }
    // The error is a line over the cap.
    bool lineTooLong() const { return m_lineTooLong; }
    // Rows read so far (the row number of the last one read).
    qint64 rows() const { return m_rows; }
    // What was fed after the "\." line, not yet consumed.
    QByteArray remaining() const;
    // The last row read as it came, without its line feed, when none of its fields held an escape
    // other than "\N": its text is then exactly what appendPgCopyLine makes of its values. Empty
    // otherwise. Valid until the next feed or next.
    QByteArrayView plainLine() const { return m_plainLine; }

private:
    Step fail(const QString &error);
    bool decodeLine(QByteArrayView line, PgCopyRow *row, bool *plain);

    qsizetype m_maxLine;
    qsizetype m_maxFields = 0;
    QByteArray m_buffer;
    qsizetype m_start = 0;   // first byte not yet read
    qsizetype m_scanned = 0; // bytes before this hold no line feed after m_start
    qsizetype m_lineTabs = 0; // tabs from m_start to m_scanned
    bool m_inputEnded = false;
    bool m_ended = false;
    bool m_failed = false;
    bool m_lineTooLong = false;
    qint64 m_rows = 0;
    QByteArrayView m_plainLine;
    QString m_error;
};

// A row as one line of COPY text, line feed included, for the program's own COPY ... FROM STDIN.
void appendPgCopyLine(QByteArray &out, const PgCopyRow &row);

} // namespace core
