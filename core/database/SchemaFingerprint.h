#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

namespace core {

// One object of a database's schema as the catalog describes it: its kind in SQL words ("TABLE",
// "COLUMN", "INDEX", "CONSTRAINT", "VIEW", "TRIGGER", "FUNCTION" ...), its name in lower case
// ("table.column" for a column, "table.name" for a constraint, trigger, rule or policy; objects
// outside the default schema carry their schema first) and its definition, normalised so that
// spelling (letter case, blanks) does not count.
struct SchemaEntry {
    QString kind;
    QString name;
    QString definition;

    QString object() const { return kind + QLatin1Char(' ') + name; } // "INDEX ix_spy"
    bool operator==(const SchemaEntry &) const = default;
};

// A database's whole schema: every table with its columns (types, defaults, null-ness), index,
// constraint, view body, sequence, trigger, rule, policy, function, extension and type, sorted by
// kind and name. Two databases with equal fingerprints have the same schema.
struct SchemaFingerprint {
    std::vector<SchemaEntry> entries;
    bool operator==(const SchemaFingerprint &) const = default;
};

// Reads the fingerprint of a PostgreSQL database; nullopt with the reason when the catalog cannot
// be read (or the database is no PostgreSQL one).
std::optional<SchemaFingerprint> readSchemaFingerprint(const QSqlDatabase &db, QString *error);

struct SchemaDifference {
    enum class Kind {
        Extra,   // the candidate holds an object the reference has not
        Missing, // the candidate lacks an object of the reference
        Changed, // both hold it, defined differently
    };
    Kind kind = Kind::Extra;
    QString objectKind; // "INDEX"
    QString name;       // "ix_spy"
    QString theirs;     // the candidate's definition (empty when missing)
    QString ours;       // the reference's definition (empty when extra)

    QString object() const { return objectKind + QLatin1Char(' ') + name; } // "INDEX ix_spy"
    QString describe() const;                                               // one technical line, for err.log
};

// The differences in the order of the fingerprints (kind, then name); empty when equal. A table or
// view that is extra or missing stands for its columns, and a column that differs for the
// statement of its table, so each difference is told once, by the object it is about.
std::vector<SchemaDifference> schemaDifferences(const SchemaFingerprint &candidate, const SchemaFingerprint &reference);

// SQL text with letter case and blanks normalised: lower case, runs of white space as one blank,
// no blank next to "(", ")", "," or at the ends, no final ";".
QString normalisedSql(const QString &sql);

} // namespace core
