/*
 * Checks a plain-SQL script from pg_dump line by line before it runs, letting through only the
 * statements pg_dump writes for the program's own schema. addLine passes COPY rows up to the "\."
 * line and feeds the rest to scanSql. scanSql tracks quotes across lines and drops -- comments. It
 * refuses block comments, dollar quotes, backslash commands and escape strings, and hands each
 * statement ended by ';' to endStatement. statementAllowed and alterTableAllowed match it against
 * anchored patterns and the names in PgScriptNames. The first refusal is kept, and every later
 * call returns false.
 */
#include "core/database/PgRestoreScript.h"

#include <QHash>
#include <QRegularExpression>

namespace core {

namespace {

// An identifier as pg_dump writes it: plain, or in double quotes.
#define PG_ID R"((?:[A-Za-z_][A-Za-z0-9_]*|"(?:[^"]|"")+"))"
// The options pg_dump writes for a sequence, in CREATE SEQUENCE and in an identity column.
#define PG_SEQUENCE_OPTIONS                                                                                           \
    R"((?: START WITH -?\d+| INCREMENT BY -?\d+| NO MINVALUE| NO MAXVALUE| MINVALUE -?\d+| MAXVALUE -?\d+| CACHE \d+| NO CYCLE| CYCLE)*)"

QRegularExpression pattern(const char *text)
{
    // Case-insensitive, so keywords match in any letter case.
    return QRegularExpression(QString::fromLatin1(text), QRegularExpression::CaseInsensitiveOption);
}

// The name an identifier stands for: a plain one folded to lower case as the server does.
QString nameOf(const QString &identifier)
{
    // "Order""s" gives Order"s, and Orders gives orders.
    if (identifier.startsWith(QLatin1Char('"')))
        return identifier.mid(1, identifier.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return identifier.toLower();
}

// Whether the parenthesis at `open` closes at the statement's last character, quotes skipped: a
// table's column list or an index's columns with nothing after them (no storage clause, partition
// bound, WHERE or INCLUDE).
bool closesAtEnd(const QString &s, qsizetype open)
{
    // "CREATE TABLE public.t (a int, b text)" gives true. A statement ending in "PARTITION BY ..."
    // after the list gives false, as does a parenthesis that never closes.
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            return i == s.size() - 1;
        }
    }
    return false;
}

QString excerpt(const QString &statement)
{
    // Longer statements are cut to 160 characters followed by an ellipsis.
    constexpr int kShown = 160;
    return statement.size() <= kShown ? statement : statement.left(kShown) + QStringLiteral("…");
}

// The session settings of pg_dump's header, each with the values it writes (in any letter case).
const QHash<QString, QStringList> &headerSettings()
{
    // A setting missing from this table gives an empty list, so any SET of it is refused.
    static const QHash<QString, QStringList> settings = {
        {QStringLiteral("statement_timeout"), {QStringLiteral("0")}},
        {QStringLiteral("lock_timeout"), {QStringLiteral("0")}},
        {QStringLiteral("idle_in_transaction_session_timeout"), {QStringLiteral("0")}},
        {QStringLiteral("transaction_timeout"), {QStringLiteral("0")}},
        {QStringLiteral("client_encoding"), {QStringLiteral("'UTF8'")}},
        {QStringLiteral("standard_conforming_strings"), {QStringLiteral("on")}},
        {QStringLiteral("check_function_bodies"), {QStringLiteral("false")}},
        {QStringLiteral("xmloption"), {QStringLiteral("content")}},
        {QStringLiteral("client_min_messages"), {QStringLiteral("warning")}},
        {QStringLiteral("row_security"), {QStringLiteral("off")}},
        {QStringLiteral("default_tablespace"), {QStringLiteral("''")}},
        {QStringLiteral("default_table_access_method"), {QStringLiteral("heap")}},
        {QStringLiteral("default_with_oids"), {QStringLiteral("false")}},
        {QStringLiteral("search_path"), {QStringLiteral("public, pg_catalog")}},
    };
    return settings;
}

} // namespace

PgRestoreScriptChecker::PgRestoreScriptChecker(PgScriptNames names) : m_names(std::move(names)) {}

bool PgRestoreScriptChecker::refuse(const QString &text)
{
    // Only the first refusal is kept. An empty text becomes "?" so the stored text is never empty.
    if (m_refused.isEmpty())
        m_refused = text.isEmpty() ? QStringLiteral("?") : text;
    return false;
}

bool PgRestoreScriptChecker::addLine(const QByteArray &line)
{
    if (refused())
        return false;
    if (m_inData) {
        // The rows go to the server as data and are never read as statements.
        if (line == "\\.")
            m_inData = false;
        return true;
    }
    return scanSql(QString::fromUtf8(line));
}

bool PgRestoreScriptChecker::finish()
{
    if (refused())
        return false;
    // A script may not end inside rows, inside a quote, or with a statement lacking its ';'.
    if (m_inData)
        return refuse(QStringLiteral("rows of a COPY without their end"));
    if (!m_quote.isNull() || !m_statement.simplified().isEmpty())
        return refuse(excerpt(m_statement.simplified()));
    return true;
}

bool PgRestoreScriptChecker::scanSql(const QString &line)
{
    const bool atStatementStart = m_quote.isNull() && m_statement.trimmed().isEmpty();
    // A backslash line counts only at a statement's start. Elsewhere the character check below
    // refuses it.
    if (atStatementStart && line.startsWith(QLatin1Char('\\'))) {
        // pg_restore's own guard lines around a script, never sent to the server.
        static const QRegularExpression guard(QStringLiteral("^\\\\(un)?restrict [A-Za-z0-9]+\\s*$"));
        return guard.match(line).hasMatch() || refuse(line);
    }
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        if (!m_quote.isNull()) {
            m_statement += c;
            if (c == m_quote) {
                // In 'it''s', the second quote is copied with the first and the literal stays
                // open.
                if (i + 1 < n && line[i + 1] == m_quote)
                    m_statement += line[++i]; // a doubled quote stays inside
                else
                    m_quote = QChar();
            }
            continue;
        }
        const QChar next = i + 1 < n ? line[i + 1] : QChar();
        // The rest of the line is skipped, but its line feed is still added to the statement
        // below.
        if (c == QLatin1Char('-') && next == QLatin1Char('-'))
            break; // a comment to the line's end
        if ((c == QLatin1Char('/') && next == QLatin1Char('*')) || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            return refuse(excerpt((m_statement + line.mid(i)).simplified()));
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // E'...' reads backslash escapes and U&'...' its own: a quote inside them would end the
            // text here but not on the server.
            const qsizetype at = m_statement.size();
            // The character before the quote is the statement's last one, since the quote is not
            // yet added. "E'" after a space is an escape string; "name'" is not, because 'e'
            // follows a letter.
            const QChar before = at > 0 ? m_statement[at - 1] : QChar();
            const QChar beforeThat = at > 1 ? m_statement[at - 2] : QChar();
            const bool escapeString = (before == QLatin1Char('e') || before == QLatin1Char('E'))
                && !(beforeThat.isLetter() || beforeThat == QLatin1Char('_'));
            if (before == QLatin1Char('&') || (c == QLatin1Char('\'') && escapeString))
                return refuse(excerpt((m_statement + line.mid(i)).simplified()));
            m_quote = c;
            m_statement += c;
            continue;
        }
        // The ';' is not kept; endStatement judges the text before it.
        if (c == QLatin1Char(';')) {
            if (!endStatement())
                return false;
            // Set by statementAllowed when the COPY names one of our tables.
            if (m_startsCopy) {
                // The rows begin on the next line; nothing may follow the COPY on its own.
                m_startsCopy = false;
                if (!line.mid(i + 1).trimmed().isEmpty())
                    return refuse(excerpt(line.mid(i + 1).simplified()));
                m_inData = true;
                return true;
            }
            continue;
        }
        m_statement += c;
    }
    m_statement += QLatin1Char('\n');
    return true;
}

bool PgRestoreScriptChecker::endStatement()
{
    // simplified() turns line feeds and runs of spaces into single spaces, which the patterns
    // expect.
    const QString statement = m_statement.simplified();
    m_statement.clear();
    if (statement.isEmpty())
        return true;
    return statementAllowed(statement) || refuse(excerpt(statement));
}

bool PgRestoreScriptChecker::statementAllowed(const QString &s)
{
    static const QRegularExpression transaction = pattern(R"(^(BEGIN|COMMIT)$)");
    static const QRegularExpression setting = pattern(R"(^SET (\w+) = (.+)$)");
    static const QRegularExpression searchPath = pattern(R"(^SELECT pg_catalog\.set_config\('search_path', '', false\)$)");
    static const QRegularExpression setval = pattern(R"(^SELECT pg_catalog\.setval\('public\.()" PG_ID R"()', \d+, (true|false)\)$)");
    static const QRegularExpression copy = pattern(R"(^COPY public\.()" PG_ID R"() \()" PG_ID R"((, )" PG_ID R"()*\) FROM stdin$)");
    static const QRegularExpression createTable = pattern(R"(^CREATE TABLE public\.()" PG_ID R"() \()");
    static const QRegularExpression createIndex =
        pattern(R"(^CREATE (UNIQUE )?INDEX ()" PG_ID R"() ON (ONLY )?public\.()" PG_ID R"() USING btree \()");
    static const QRegularExpression createView = pattern(R"(^CREATE VIEW public\.()" PG_ID R"() AS SELECT )");
    static const QRegularExpression createSequence =
        pattern(R"(^CREATE SEQUENCE public\.()" PG_ID R"()( AS (smallint|integer|bigint))?)" PG_SEQUENCE_OPTIONS "$");
    static const QRegularExpression ownedBy =
        pattern(R"(^ALTER SEQUENCE public\.()" PG_ID R"() OWNED BY public\.()" PG_ID R"()\.)" PG_ID "$");
    static const QRegularExpression drop = pattern(R"(^DROP (TABLE|VIEW|SEQUENCE|INDEX) IF EXISTS public\.()" PG_ID ")$");
    static const QRegularExpression alterTable = pattern(R"(^ALTER TABLE (IF EXISTS )?(ONLY )?public\.()" PG_ID R"() (.+)$)");
    static const QRegularExpression schemaComment = pattern(R"(^COMMENT ON SCHEMA public IS '([^']|'')*'$)");

    if (transaction.match(s).hasMatch() || searchPath.match(s).hasMatch() || schemaComment.match(s).hasMatch())
        return true;
    // Only the exact values pg_dump writes pass. For example, SET client_encoding = 'UTF8' passes
    // and 'LATIN1' is refused.
    if (const QRegularExpressionMatch m = setting.match(s); m.hasMatch()) {
        const QStringList values = headerSettings().value(m.captured(1).toLower());
        return values.contains(m.captured(2), Qt::CaseInsensitive);
    }
    if (const QRegularExpressionMatch m = setval.match(s); m.hasMatch())
        return m_names.sequences.contains(nameOf(m.captured(1)));
    if (const QRegularExpressionMatch m = copy.match(s); m.hasMatch()) {
        // Cleared again for an unknown table, so its rows are never let in.
        m_startsCopy = m_names.tables.contains(nameOf(m.captured(1)));
        return m_startsCopy;
    }
    // capturedEnd(0) - 1 is the '(' that ends the match.
    if (const QRegularExpressionMatch m = createTable.match(s); m.hasMatch())
        return m_names.tables.contains(nameOf(m.captured(1))) && closesAtEnd(s, m.capturedEnd(0) - 1);
    if (const QRegularExpressionMatch m = createIndex.match(s); m.hasMatch())
        return m_names.indexes.contains(nameOf(m.captured(2))) && m_names.tables.contains(nameOf(m.captured(4)))
            && closesAtEnd(s, m.capturedEnd(0) - 1);
    if (const QRegularExpressionMatch m = createView.match(s); m.hasMatch())
        return m_names.views.contains(nameOf(m.captured(1)));
    if (const QRegularExpressionMatch m = createSequence.match(s); m.hasMatch())
        return m_names.sequences.contains(nameOf(m.captured(1)));
    if (const QRegularExpressionMatch m = ownedBy.match(s); m.hasMatch())
        return m_names.sequences.contains(nameOf(m.captured(1))) && m_names.tables.contains(nameOf(m.captured(2)));
    if (const QRegularExpressionMatch m = drop.match(s); m.hasMatch()) {
        const QString kind = m.captured(1).toUpper();
        const QString name = nameOf(m.captured(2));
        if (kind == QLatin1String("TABLE"))
            return m_names.tables.contains(name);
        if (kind == QLatin1String("VIEW"))
            return m_names.views.contains(name);
        if (kind == QLatin1String("SEQUENCE"))
            return m_names.sequences.contains(name);
        // Only INDEX is left among the pattern's four kinds.
        return m_names.indexes.contains(name);
    }
    if (const QRegularExpressionMatch m = alterTable.match(s); m.hasMatch()) {
        const QString table = nameOf(m.captured(3));
        // The folded table name leads the string so the patterns' (\S+) captures it. Constraints
        // are then checked as table.constraint.
        return m_names.tables.contains(table) && alterTableAllowed(table + QLatin1Char(' ') + m.captured(4));
    }
    return false;
}

// "<table> <what the ALTER TABLE does>": our constraints added or dropped, a column's default
// taken from our sequence or dropped, a column made an identity over our sequence.
bool PgRestoreScriptChecker::alterTableAllowed(const QString &tableAndRest) const
{
    static const QRegularExpression key =
        pattern(R"(^(\S+) ADD CONSTRAINT ()" PG_ID R"() (PRIMARY KEY|UNIQUE) \()" PG_ID R"((, )" PG_ID R"()*\)$)");
    static const QRegularExpression foreignKey = pattern(
        R"(^(\S+) ADD CONSTRAINT ()" PG_ID R"() FOREIGN KEY \()" PG_ID R"((, )" PG_ID R"()*\) REFERENCES public\.()" PG_ID
        R"()\()" PG_ID R"((, )" PG_ID R"()*\)( ON (DELETE|UPDATE) (CASCADE|RESTRICT|NO ACTION|SET NULL|SET DEFAULT))*$)");
    static const QRegularExpression dropConstraint = pattern(R"(^(\S+) DROP CONSTRAINT IF EXISTS ()" PG_ID ")$");
    static const QRegularExpression sequenceDefault =
        pattern(R"(^(\S+) ALTER COLUMN )" PG_ID R"( SET DEFAULT nextval\('public\.()" PG_ID R"()'::regclass\)$)");
    static const QRegularExpression columnChange =
        pattern(R"(^(\S+) ALTER COLUMN )" PG_ID R"( (DROP DEFAULT|DROP IDENTITY IF EXISTS)$)");
    static const QRegularExpression identity =
        pattern(R"(^(\S+) ALTER COLUMN )" PG_ID R"( ADD GENERATED (ALWAYS|BY DEFAULT) AS IDENTITY \( ?SEQUENCE NAME public\.()" PG_ID
                R"())" PG_SEQUENCE_OPTIONS R"( ?\)$)");

    // For table orders and constraint orders_pkey the key is "orders.orders_pkey".
    const auto constraint = [&](const QRegularExpressionMatch &m, int name) {
        return m_names.constraints.contains(m.captured(1) + QLatin1Char('.') + nameOf(m.captured(name)));
    };
    if (const QRegularExpressionMatch m = key.match(tableAndRest); m.hasMatch())
        return constraint(m, 2);
    if (const QRegularExpressionMatch m = foreignKey.match(tableAndRest); m.hasMatch())
        return constraint(m, 2) && m_names.tables.contains(nameOf(m.captured(4)));
    if (const QRegularExpressionMatch m = dropConstraint.match(tableAndRest); m.hasMatch())
        return constraint(m, 2);
    if (const QRegularExpressionMatch m = sequenceDefault.match(tableAndRest); m.hasMatch())
        return m_names.sequences.contains(nameOf(m.captured(2)));
    // Dropping a default or an identity is allowed for any column of an allowed table.
    if (columnChange.match(tableAndRest).hasMatch())
        return true;
    if (const QRegularExpressionMatch m = identity.match(tableAndRest); m.hasMatch())
        return m_names.sequences.contains(nameOf(m.captured(3)));
    return false;
}

#undef PG_ID
#undef PG_SEQUENCE_OPTIONS

} // namespace core
