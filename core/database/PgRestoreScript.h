#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

namespace core {

// The names of the objects a backup of ours may make, drop or fill (lower case, as pg_dump writes
// them): tables, views, sequences, indexes and constraints ("table.constraint").
struct PgScriptNames {
    QSet<QString> tables;
    QSet<QString> views;
    QSet<QString> sequences;
    QSet<QString> indexes;
    QSet<QString> constraints;
};

// Reads the SQL script of a restore, as "pg_restore --file=-" writes it, line by line, and takes
// only the statements pg_dump writes for a database of ours: the session settings of its header,
// our tables, views, sequences and indexes made and dropped, the constraints of our tables, and
// each table's rows as "COPY public.<table> (<columns>) FROM stdin" followed by its data. Anything
// else is refused, whatever entry of the archive carries it: a second statement hidden in an
// entry's definition, a COPY from or to a program, a setting that changes how the server reads
// the text. Text that could hide where a statement ends from a reader of this kind (escape-string
// and Unicode literals, dollar quotes, block comments, backslashes outside literals) is refused too:
// a backup of ours never holds it.
class PgRestoreScriptChecker {
public:
    explicit PgRestoreScriptChecker(PgScriptNames names);

    // One line of the script, without its line end. False once something is refused.
    bool addLine(const QByteArray &line);
    // The script has ended: false when a statement or the rows of a COPY were left open.
    bool finish();

    bool refused() const { return !m_refused.isEmpty(); }
    // The refused statement (its start, with its blanks made single), or what was wrong.
    QString refusedText() const { return m_refused; }

private:
    bool scanSql(const QString &line);
    bool endStatement();
    bool statementAllowed(const QString &statement);
    bool alterTableAllowed(const QString &rest) const;
    bool refuse(const QString &text);

    PgScriptNames m_names;
    QString m_statement;    // the statement read so far, comments left out
    bool m_inData = false;  // between a COPY ... FROM stdin and its "\."
    bool m_startsCopy = false; // the statement just ended is a COPY whose rows follow
    QChar m_quote;          // inside '...' or "..." across lines
    QString m_refused;
};

} // namespace core
