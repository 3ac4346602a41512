/*
 * Reads a PostgreSQL catalog into a sorted list of kind, name and definition entries, and compares
 * two such lists. readSchemaFingerprint runs each query of pgQueries through forEachRow. Each row
 * becomes an entry whose name is qualified by its schema outside public and whose definition
 * passes through normalisedSql; the entries are then sorted with entryLess. schemaDifferences
 * walks two sorted fingerprints in a single merge pass, then folds column differences into the
 * relation they belong to. A failing query stops the read and leaves the driver's error text.
 */
#include "core/database/SchemaFingerprint.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <functional>

namespace core {

namespace {

using Row = std::function<void(const QSqlQuery &)>;

// Runs one query forward-only and passes each row to the callback. On failure it writes the
// driver's message and delivers no rows. Because the query is forward-only, the callback may read
// only the current row.
bool forEachRow(const QSqlDatabase &db, const QString &sql, const Row &row, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next())
        row(q);
    return true;
}

// A NULL value becomes an empty string, so a missing definition compares as empty.
QString text(const QSqlQuery &q, int column)
{
    return q.value(column).toString();
}

// The schemas PostgreSQL itself keeps; everything else is the database's own.
const QString kOwnSchemas =
    QStringLiteral("n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%'");

// A name as an entry carries it: bare in the default schema, else with its schema.
QString qualified(const QString &schema, const QString &name)
{
    // Lower-casing makes names compare without regard to case. For example, schema "Audit" with
    // name "Log" gives "audit.log", and "public" with "Log" gives "log".
    return (schema == QLatin1String("public") ? name : schema + QLatin1Char('.') + name).toLower();
}

// Every query yields schema, name and definition, with an extra leading kind column when kind is
// empty. readPostgres uses this to find where the schema column starts.
struct PgQuery {
    const char *kind; // fixed kind, or empty when the query gives it in column 0
    QString sql;      // columns: [kind], schema, name, definition
};

const std::vector<PgQuery> &pgQueries()
{
    // The list is built once, on the first call. Query order does not matter because
    // readPostgres's caller sorts the entries. Most queries use kOwnSchemas to skip the system
    // schemas; the trigger, rule, policy, extension and event-trigger queries filter on their own
    // terms or not at all. The SCHEMA query reports each schema under 'public', so qualified()
    // leaves its name bare. The relation query reports composite types ('c') as TYPE. Views carry
    // their body, sequences their parameters, and other relations their kind, persistence and
    // row-security flags.
    static const std::vector<PgQuery> queries = {
        {"SCHEMA",
         QStringLiteral("SELECT 'public', n.nspname, '' FROM pg_namespace n WHERE %1 AND n.nspname <> 'public'")
             .arg(kOwnSchemas)},
        {"",
         QStringLiteral("SELECT CASE c.relkind WHEN 'r' THEN 'TABLE' WHEN 'p' THEN 'TABLE' WHEN 'v' THEN 'VIEW' "
                        "WHEN 'm' THEN 'MATERIALIZED VIEW' WHEN 'S' THEN 'SEQUENCE' WHEN 'f' THEN 'FOREIGN TABLE' "
                        "ELSE 'TYPE' END, n.nspname, c.relname, "
                        "CASE WHEN c.relkind IN ('v', 'm') THEN pg_get_viewdef(c.oid, true) "
                        "WHEN c.relkind = 'S' THEN (SELECT format('%s start %s increment %s min %s max %s cycle %s', "
                        "s.seqtypid::regtype, s.seqstart, s.seqincrement, s.seqmin, s.seqmax, s.seqcycle) "
                        "FROM pg_sequence s WHERE s.seqrelid = c.oid) "
                        "ELSE format('kind %s persistence %s row security %s %s', c.relkind, c.relpersistence, "
                        "c.relrowsecurity, c.relforcerowsecurity) END "
                        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                        "WHERE %1 AND c.relkind IN ('r', 'p', 'v', 'm', 'S', 'f', 'c')")
             .arg(kOwnSchemas)},
        {"COLUMN",
         QStringLiteral(
             "SELECT n.nspname, c.relname || '.' || a.attname, "
             "format('%s notnull=%s default=%s identity=%s generated=%s collation=%s', "
             "format_type(a.atttypid, a.atttypmod), a.attnotnull, "
             "coalesce(pg_get_expr(d.adbin, d.adrelid), 'none'), a.attidentity, a.attgenerated, "
             "CASE WHEN a.attcollation <> t.typcollation THEN a.attcollation::regcollation::text ELSE '' END) "
             "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
             "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_type t ON t.oid = a.atttypid "
             "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
             "WHERE %1 AND a.attnum > 0 AND NOT a.attisdropped AND c.relkind IN ('r', 'p', 'v', 'm', 'f', 'c')")
             .arg(kOwnSchemas)},
        {"CONSTRAINT",
         QStringLiteral(
             "SELECT n.nspname, coalesce(c.relname, t.typname) || '.' || con.conname, "
             "pg_get_constraintdef(con.oid) FROM pg_constraint con "
             "JOIN pg_namespace n ON n.oid = con.connamespace "
             "LEFT JOIN pg_class c ON c.oid = con.conrelid LEFT JOIN pg_type t ON t.oid = con.contypid WHERE %1")
             .arg(kOwnSchemas)},
        {"INDEX",
         QStringLiteral(
             "SELECT n.nspname, ci.relname, pg_get_indexdef(i.indexrelid) FROM pg_index i "
             "JOIN pg_class ci ON ci.oid = i.indexrelid JOIN pg_namespace n ON n.oid = ci.relnamespace WHERE %1")
             .arg(kOwnSchemas)},
        {"TRIGGER",
         QStringLiteral("SELECT n.nspname, c.relname || '.' || tg.tgname, pg_get_triggerdef(tg.oid) FROM pg_trigger tg "
                        "JOIN pg_class c ON c.oid = tg.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                        "WHERE NOT tg.tgisinternal")},
        {"RULE",
         QStringLiteral("SELECT schemaname, tablename || '.' || rulename, definition FROM pg_rules "
                        "WHERE schemaname NOT IN ('pg_catalog', 'information_schema')")},
        {"POLICY",
         QStringLiteral(
             "SELECT schemaname, tablename || '.' || policyname, "
             "format('%s %s %s using %s check %s', permissive, roles, cmd, qual, with_check) FROM pg_policies")},
        {"FUNCTION",
         QStringLiteral("SELECT n.nspname, p.oid::regprocedure::text, pg_get_function_result(p.oid) FROM pg_proc p "
                        "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE %1")
             .arg(kOwnSchemas)},
        {"TYPE",
         QStringLiteral("SELECT n.nspname, t.typname, t.typtype::text FROM pg_type t "
                        "JOIN pg_namespace n ON n.oid = t.typnamespace "
                        "WHERE %1 AND t.typrelid = 0 AND t.typtype <> 'm' AND t.typcategory <> 'A'")
             .arg(kOwnSchemas)},
        {"EXTENSION",
         QStringLiteral("SELECT 'public', extname, extversion FROM pg_extension WHERE extname <> 'plpgsql'")},
        {"EVENT TRIGGER", QStringLiteral("SELECT 'public', evtname, evtevent FROM pg_event_trigger")},
    };
    return queries;
}

bool readPostgres(const QSqlDatabase &db, SchemaFingerprint &out, QString *error)
{
    for (const PgQuery &query : pgQueries()) {
        // An empty kind shifts every column by one. For the relation query, the kind is column 0,
        // the schema column 1, the name column 2 and the definition column 3.
        const bool kindGiven = *query.kind == '\0';
        const int first = kindGiven ? 1 : 0;
        const bool ok = forEachRow(
            db, query.sql,
            [&](const QSqlQuery &q) {
                // Every definition is normalised, including plain values such as extension
                // versions, so letter case and blanks never count as a difference.
                out.entries.push_back({kindGiven ? text(q, 0) : QString::fromLatin1(query.kind),
                                       qualified(text(q, first), text(q, first + 1)),
                                       normalisedSql(text(q, first + 2))});
            },
            error);
        // The first failing query ends the read; entries already pushed stay in out, but the
        // caller returns nullopt.
        if (!ok)
            return false;
    }
    return true;
}

// Including the definition gives a total order, so entries with equal kind and name still sort the
// same way every time.
bool entryLess(const SchemaEntry &a, const SchemaEntry &b)
{
    return std::tie(a.kind, a.name, a.definition) < std::tie(b.kind, b.name, b.definition);
}

} // namespace

QString normalisedSql(const QString &sql)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Removes one blank on each side of a bracket or comma, which is all of them once blanks are
    // collapsed. For example, "CHECK ( a > 0 , b )" becomes "check(a > 0,b)".
    static const QRegularExpression aroundPunctuation(QStringLiteral(" ?([(),]) ?"));
    QString s = sql.toLower();
    s.replace(blanks, QStringLiteral(" "));
    s.replace(aroundPunctuation, QStringLiteral("\\1"));
    s = s.trimmed();
    // A loop, so several final semicolons go. For example, "x ; ;" becomes "x ;" and then "x".
    while (s.endsWith(QLatin1Char(';')))
        s = s.chopped(1).trimmed();
    return s;
}

std::optional<SchemaFingerprint> readSchemaFingerprint(const QSqlDatabase &db, QString *error)
{
    SchemaFingerprint fingerprint;
    // A SQLite backup is read as rows only (SqliteBackupRows); its schema is never compared.
    if (db.driverName() != QLatin1String("QPSQL")) {
        *error = QStringLiteral("a schema fingerprint is read of PostgreSQL only");
        return std::nullopt;
    }
    if (!readPostgres(db, fingerprint, error))
        return std::nullopt;
    // schemaDifferences relies on this order: its merge needs both lists ordered by kind and then
    // name.
    std::sort(fingerprint.entries.begin(), fingerprint.entries.end(), entryLess);
    return fingerprint;
}

std::vector<SchemaDifference> schemaDifferences(const SchemaFingerprint &candidate, const SchemaFingerprint &reference)
{
    std::vector<SchemaDifference> out;
    const auto &theirs = candidate.entries;
    const auto &ours = reference.entries;
    // Compares by kind and name only. An object present on both sides with a different definition
    // therefore meets itself and counts as Changed, not as Extra plus Missing.
    const auto keyLess = [](const SchemaEntry &a, const SchemaEntry &b) {
        return std::tie(a.kind, a.name) < std::tie(b.kind, b.name);
    };
    size_t i = 0, j = 0;
    // Example: theirs holds [INDEX a, TABLE t] and ours holds [TABLE t, VIEW v]. "INDEX" sorts
    // before "TABLE", so INDEX a is Extra. The two TABLE t entries pair up and their definitions
    // are compared. theirs is then used up, so VIEW v is Missing.
    while (i < theirs.size() || j < ours.size()) {
        if (j == ours.size() || (i < theirs.size() && keyLess(theirs[i], ours[j]))) {
            out.push_back({SchemaDifference::Kind::Extra, theirs[i].kind, theirs[i].name, theirs[i].definition, {}});
            ++i;
        } else if (i == theirs.size() || keyLess(ours[j], theirs[i])) {
            out.push_back({SchemaDifference::Kind::Missing, ours[j].kind, ours[j].name, {}, ours[j].definition});
            ++j;
        } else {
            if (theirs[i].definition != ours[j].definition)
                out.push_back({SchemaDifference::Kind::Changed, theirs[i].kind, theirs[i].name, theirs[i].definition,
                               ours[j].definition});
            ++i;
            ++j;
        }
    }
    QSet<QString> wholeRelations; // tables and views extra or missing as a whole
    QSet<QString> columnsDiffer;  // tables with a column that differs
    // section(0, -2) drops the last dot-separated part, giving the relation of a column:
    // "audit.log.col" becomes "audit.log" and "log.col" becomes "log". Only TABLE and VIEW count
    // as whole relations, so the columns of materialized or foreign tables stay listed.
    for (const SchemaDifference &d : out) {
        if (d.objectKind == QLatin1String("COLUMN"))
            columnsDiffer.insert(d.name.section(QLatin1Char('.'), 0, -2));
        else if (d.kind != SchemaDifference::Kind::Changed
                 && (d.objectKind == QLatin1String("TABLE") || d.objectKind == QLatin1String("VIEW")))
            wholeRelations.insert(d.name);
    }
    // Removes the column entries of a relation already reported as extra or missing, and a Changed
    // TABLE whose columns already differ. For example, a missing table t with columns a and b
    // yields one difference instead of three.
    std::erase_if(out, [&](const SchemaDifference &d) {
        if (d.objectKind == QLatin1String("COLUMN"))
            return wholeRelations.contains(d.name.section(QLatin1Char('.'), 0, -2));
        return d.kind == SchemaDifference::Kind::Changed && d.objectKind == QLatin1String("TABLE")
            && columnsDiffer.contains(d.name);
    });
    return out;
}

QString SchemaDifference::describe() const
{
    switch (kind) {
    case Kind::Extra: return QStringLiteral("extra %1: %2").arg(object(), theirs);
    case Kind::Missing: return QStringLiteral("missing %1: %2").arg(object(), ours);
    case Kind::Changed: return QStringLiteral("changed %1: %2 instead of %3").arg(object(), theirs, ours);
    }
    // Reached only for a value outside the three kinds.
    return {};
}

} // namespace core
