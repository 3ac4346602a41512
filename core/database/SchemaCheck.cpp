#include "core/database/SchemaCheck.h"

#include "core/database/DbConnection.h"
#include "core/database/SchemaUpgrade.h"
#include "core/database/ScratchDatabase.h"
#include "core/database/SqlScript.h"
#include "platform/AppPaths.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

namespace core {

namespace {

// The creation script's CREATE INDEX statements, each made to skip an index that exists.
QStringList indexStatementsOfCreationScript(bool sqlite)
{
    QFile file(creationScriptPath(sqlite));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression createIndex(QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(?!IF\\s)"),
                                                QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString &statement : splitSqlScript(QString::fromUtf8(file.readAll()))) {
        const QRegularExpressionMatch m = createIndex.match(statement);
        if (m.hasMatch())
            out << m.captured(0) + QStringLiteral("IF NOT EXISTS ") + statement.mid(m.capturedEnd(0));
    }
    return out;
}

std::optional<SchemaFingerprint> referenceFrom(const DbConnectionInfo &database, const QString &script, QString *error)
{
    ScratchDatabase scratch(database);
    QSqlDatabase db = scratch.db();
    if (!db.isOpen()) {
        *error = scratch.error();
        return std::nullopt;
    }
    const ScriptRunResult filled = runSqlScriptFile(db, script, true);
    if (!filled.ok) {
        *error = QStringLiteral("%1: %2").arg(script, filled.error);
        return std::nullopt;
    }
    bringSchemaUpToDate(db);
    return readSchemaFingerprint(db, error);
}

} // namespace

QString oldestSchemaScriptPath(bool sqlite)
{
    return platform::appFile(sqlite ? QStringLiteral("sql/oldest_sqlite.sql") : QStringLiteral("sql/oldest.sql"));
}

void bringSchemaUpToDate(QSqlDatabase &db)
{
    UpgradeDatabase(db);
    for (const QString &statement : indexStatementsOfCreationScript(db.driverName() != QLatin1String("QPSQL"))) {
        QSqlQuery q(db);
        q.exec(statement);
    }
}

ReferenceSchemas makeReferenceSchemas(const DbConnectionInfo &database)
{
    ReferenceSchemas references;
    for (const QString &script :
         {creationScriptPath(database.isSqlite()), oldestSchemaScriptPath(database.isSqlite())}) {
        std::optional<SchemaFingerprint> fingerprint = referenceFrom(database, script, &references.error);
        if (!fingerprint) {
            references.fingerprints.clear();
            return references;
        }
        references.fingerprints.push_back(std::move(*fingerprint));
    }
    return references;
}

SchemaComparison compareWithReferences(const QSqlDatabase &db, const ReferenceSchemas &references)
{
    SchemaComparison comparison;
    const std::optional<SchemaFingerprint> fingerprint = readSchemaFingerprint(db, &comparison.error);
    if (!fingerprint)
        return comparison;
    std::vector<SchemaDifference> closest;
    for (const SchemaFingerprint &reference : references.fingerprints) {
        std::vector<SchemaDifference> differences = schemaDifferences(*fingerprint, reference);
        if (differences.empty()) {
            comparison.matches = true;
            return comparison;
        }
        if (closest.empty() || differences.size() < closest.size())
            closest = std::move(differences);
    }
    if (!closest.empty())
        comparison.difference = closest.front();
    return comparison;
}

} // namespace core
