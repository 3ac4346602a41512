#include "core/database/PgTools.h"

#include "core/database/DbConnection.h"
#include "core/database/PgRestoreScript.h"
#include "core/database/PgSessions.h"
#include "core/database/SchemaCheck.h"
#include "core/database/ScratchDatabase.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>

#include <algorithm>

namespace core {

QString findPgTool(const QString &name)
{
    QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), [&](const QString &a, const QString &b) { return numeric.compare(a, b) > 0; });
    for (const QString &version : versions) {
        QString candidate = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(version, name);
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return QString();
}

QString pgDatabaseConnInfo(const QString &database)
{
    QString value = database;
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QStringLiteral("dbname='") + value + QLatin1Char('\'');
}

QProcessEnvironment pgToolEnvironment(const DbConnectionInfo &server)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &key : environment.keys())
        if (key.startsWith(QLatin1String("PG")))
            environment.remove(key);
    if (!server.host.isEmpty())
        environment.insert(QStringLiteral("PGHOST"), server.host);
    environment.insert(QStringLiteral("PGPORT"), QString::number(server.port));
    if (!server.user.isEmpty())
        environment.insert(QStringLiteral("PGUSER"), server.user);
    if (!server.password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), server.password);
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    return environment;
}

PgToolRun runPgTool(const QString &tool, const QStringList &arguments, const DbConnectionInfo &server)
{
    PgToolRun run;
    const QString program = findPgTool(tool);
    if (program.isEmpty()) {
        run.error = QStringLiteral("%1 is not installed").arg(tool);
        return run;
    }
    QProcess process;
    QProcessEnvironment environment = pgToolEnvironment(server);
    environment.insert(QStringLiteral("PGAPPNAME"), pgApplicationName(tool));
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        run.error = process.errorString();
        return run;
    }
    process.closeWriteChannel();
    // A dump of a large database takes long; the caller runs this off the user-interface thread.
    process.waitForFinished(-1);
    run.output = process.readAllStandardOutput();
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit) {
        run.error = QStringLiteral("%1 ended abnormally. %2").arg(tool, errors);
        return run;
    }
    if (process.exitCode() != 0) {
        run.error = QStringLiteral("%1 failed (%2): %3").arg(tool).arg(process.exitCode()).arg(errors);
        return run;
    }
    run.ok = true;
    return run;
}

bool isLocalServerAddress(const QString &serverAddress, const QList<QHostAddress> &localAddresses)
{
    if (serverAddress.trimmed().isEmpty())
        return true; // a Unix-domain socket: the server is on this computer
    // inet_server_addr() may carry a prefix length ("10.0.0.5/32").
    const QHostAddress address(serverAddress.section(QLatin1Char('/'), 0, 0).trimmed());
    if (address.isNull())
        return false;
    if (address.isLoopback())
        return true;
    for (const QHostAddress &local : localAddresses)
        if (local.isEqual(address, QHostAddress::TolerantConversion))
            return true;
    return false;
}

bool PgServerIsLocal(QSqlDatabase db)
{
    if (!db.isOpen() || db.driverName() != QLatin1String("QPSQL"))
        return false;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select inet_server_addr()::text")) || !query.next())
        return false;
    return isLocalServerAddress(query.value(0).toString(), QNetworkInterface::allAddresses());
}

FileStepResult PgDump(const DbConnectionInfo &database, const QString &target)
{
    FileStepResult result;
    if (database.database.trimmed().isEmpty()) {
        result.error = QStringLiteral("the connection names no database");
        return result;
    }
    const PgToolRun run = runPgTool(QStringLiteral("pg_dump"),
                                    {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                                     QStringLiteral("--file=") + target, QStringLiteral("--dbname=") + pgDatabaseConnInfo(database.database)},
                                    database);
    result.ok = run.ok;
    result.error = run.error;
    return result;
}

namespace {

// The entry types of pg_dump's tables of contents, and which names of our schema each may carry
// in a backup of this program (Refused: none may). Read longest first, so that "TABLE DATA" is
// not taken for "TABLE".
enum class NameCheck {
    Refused,
    None,
    Table,
    View,
    Sequence,
    Index,
    Constraint,
    Column,
    PublicSchema,
    PublicSchemaComment
};
struct ArchiveType {
    const char *type;
    NameCheck names;
};
const ArchiveType kArchiveTypes[] = {
    {"TEXT SEARCH CONFIGURATION", NameCheck::Refused},
    {"PUBLICATION TABLES IN SCHEMA", NameCheck::Refused},
    {"TEXT SEARCH DICTIONARY", NameCheck::Refused},
    {"MATERIALIZED VIEW DATA", NameCheck::Refused},
    {"FOREIGN DATA WRAPPER", NameCheck::Refused},
    {"TEXT SEARCH TEMPLATE", NameCheck::Refused},
    {"DATABASE PROPERTIES", NameCheck::Refused},
    {"PROCEDURAL LANGUAGE", NameCheck::Refused},
    {"TEXT SEARCH PARSER", NameCheck::Refused},
    {"PUBLICATION TABLE", NameCheck::Refused},
    {"MATERIALIZED VIEW", NameCheck::Refused},
    {"SEQUENCE OWNED BY", NameCheck::Sequence},
    {"OPERATOR FAMILY", NameCheck::Refused},
    {"CHECK CONSTRAINT", NameCheck::Refused},
    {"OPERATOR CLASS", NameCheck::Refused},
    {"SECURITY LABEL", NameCheck::Refused},
    {"EVENT TRIGGER", NameCheck::Refused},
    {"FOREIGN TABLE", NameCheck::Refused},
    {"FK CONSTRAINT", NameCheck::Constraint},
    {"ACCESS METHOD", NameCheck::Refused},
    {"BLOB METADATA", NameCheck::Refused},
    {"SEQUENCE SET", NameCheck::Sequence},
    {"INDEX ATTACH", NameCheck::Refused},
    {"ROW SECURITY", NameCheck::Refused},
    {"ACL LANGUAGE", NameCheck::None},
    {"SUBSCRIPTION", NameCheck::Refused},
    {"LARGE OBJECT", NameCheck::Refused},
    {"TABLE ATTACH", NameCheck::Refused},
    {"USER MAPPING", NameCheck::Refused},
    {"DEFAULT ACL", NameCheck::None},
    {"PUBLICATION", NameCheck::Refused},
    {"SHELL TYPE", NameCheck::Refused},
    {"TABLE DATA", NameCheck::Table},
    {"STATISTICS", NameCheck::Refused},
    {"SEARCHPATH", NameCheck::None},
    {"STDSTRINGS", NameCheck::None},
    {"CONSTRAINT", NameCheck::Constraint},
    {"CONVERSION", NameCheck::Refused},
    {"PROCEDURE", NameCheck::Refused},
    {"AGGREGATE", NameCheck::Refused},
    {"COLLATION", NameCheck::Refused},
    {"EXTENSION", NameCheck::Refused},
    {"TRANSFORM", NameCheck::Refused},
    {"SEQUENCE", NameCheck::Sequence},
    {"FUNCTION", NameCheck::Refused},
    {"OPERATOR", NameCheck::Refused},
    {"DATABASE", NameCheck::Refused},
    {"ENCODING", NameCheck::None},
    {"TRIGGER", NameCheck::Refused},
    {"COMMENT", NameCheck::PublicSchemaComment},
    {"DEFAULT", NameCheck::Column},
    {"SCHEMA", NameCheck::PublicSchema},
    {"POLICY", NameCheck::Refused},
    {"DOMAIN", NameCheck::Refused},
    {"SERVER", NameCheck::Refused},
    {"TABLE", NameCheck::Table},
    {"INDEX", NameCheck::Index},
    {"BLOBS", NameCheck::Refused},
    {"RULE", NameCheck::Refused},
    {"VIEW", NameCheck::View},
    {"TYPE", NameCheck::Refused},
    {"CAST", NameCheck::Refused},
    {"BLOB", NameCheck::Refused},
    {"ACL", NameCheck::None},
};

QSet<QString> referenceNames(const ReferenceSchemas &references, const char *kind)
{
    QSet<QString> names;
    for (const SchemaFingerprint &fingerprint : references.fingerprints)
        for (const SchemaEntry &entry : fingerprint.entries)
            if (entry.kind == QLatin1String(kind))
                names.insert(entry.name);
    return names;
}

// The options of the restore into the program's database: the archive's objects dropped and made
// again in one transaction, without their owners and privileges.
QStringList liveRestoreOptions()
{
    return {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
            QStringLiteral("--no-owner"), QStringLiteral("--no-privileges")};
}

PgScriptNames scriptNames(const ReferenceSchemas &references)
{
    return {referenceNames(references, "TABLE"), referenceNames(references, "VIEW"),
            referenceNames(references, "SEQUENCE"), referenceNames(references, "INDEX"),
            referenceNames(references, "CONSTRAINT")};
}

// Has pg_restore write the SQL that the restore into the program's database would send, and reads
// it as it comes (the rows are passed over, not kept): every statement must be one of a backup of
// ours (PgRestoreScriptChecker). The restore into the scratch database sends a part of the same.
FileStepResult checkRestoreScript(const QString &file, const ReferenceSchemas &references)
{
    FileStepResult result;
    const QString program = findPgTool(QStringLiteral("pg_restore"));
    if (program.isEmpty()) {
        result.error = QStringLiteral("pg_restore is not installed");
        return result;
    }
    PgRestoreScriptChecker checker(scriptNames(references));
    QProcess process;
    process.setProcessEnvironment(pgToolEnvironment(DbConnectionInfo{}));
    process.setProgram(program);
    process.setArguments(liveRestoreOptions() + QStringList{QStringLiteral("--file=-"), file});
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        result.error = process.errorString();
        return result;
    }
    process.closeWriteChannel();
    const auto take = [&](QByteArray line) {
        if (line.endsWith('\n'))
            line.chop(1);
        return checker.addLine(line);
    };
    bool reading = true;
    while (reading) {
        const bool running = process.state() != QProcess::NotRunning;
        while (process.canReadLine() && reading)
            reading = take(process.readLine());
        if (!reading || !running)
            break;
        process.waitForReadyRead(1000);
    }
    if (!reading) {
        process.kill();
        process.waitForFinished(-1);
    } else {
        process.waitForFinished(-1);
        while (reading && process.canReadLine())
            reading = take(process.readLine());
        const QByteArray last = process.readAll();
        if (reading && !last.isEmpty())
            reading = take(last);
        if (reading && (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)) {
            result.error = QStringLiteral("pg_restore failed (%1): %2")
                               .arg(process.exitCode())
                               .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
            return result;
        }
        reading = reading && checker.finish();
    }
    if (!reading) {
        result.difference = SchemaDifference{SchemaDifference::Kind::Extra, QStringLiteral("SQL"), checker.refusedText(), {}, {}};
        result.error = QStringLiteral("not a backup of this program: ") + result.difference->describe();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

QString PgArchiveEntry::object() const
{
    if (schema.isEmpty() || schema == QLatin1String("-"))
        return (type + QLatin1Char(' ') + name).trimmed();
    return QStringLiteral("%1 %2.%3").arg(type, schema, name);
}

std::vector<PgArchiveEntry> parsePgArchiveList(const QString &listing)
{
    // "<id>; <catalog oid> <object oid> <type> <schema> <name> <owner>"
    static const QRegularExpression line(QStringLiteral("^\\d+;\\s+\\d+\\s+\\d+\\s+(.*)$"));
    std::vector<PgArchiveEntry> entries;
    for (const QString &raw : listing.split(QLatin1Char('\n'))) {
        const QString text = raw.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char(';')))
            continue;
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch()) {
            entries.push_back({QStringLiteral("?"), QString(), text});
            continue;
        }
        const QString rest = m.captured(1);
        PgArchiveEntry entry;
        for (const ArchiveType &known : kArchiveTypes) {
            const QString type = QLatin1String(known.type);
            if (rest.startsWith(type + QLatin1Char(' ')) || rest == type) {
                entry.type = type;
                QStringList words = rest.mid(type.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (!words.isEmpty())
                    entry.schema = words.takeFirst();
                if (words.size() > 1)
                    words.removeLast(); // the owner
                entry.name = words.join(QLatin1Char(' '));
                break;
            }
        }
        if (entry.type.isEmpty())
            entry.type = rest; // a type pg_dump did not know of yet: refused as the listing says it
        entries.push_back(entry);
    }
    return entries;
}

std::optional<PgArchiveEntry> firstForeignArchiveEntry(const std::vector<PgArchiveEntry> &entries,
                                                       const ReferenceSchemas &references)
{
    const QSet<QString> tables = referenceNames(references, "TABLE");
    const QSet<QString> views = referenceNames(references, "VIEW");
    const QSet<QString> sequences = referenceNames(references, "SEQUENCE");
    const QSet<QString> indexes = referenceNames(references, "INDEX");
    const QSet<QString> constraints = referenceNames(references, "CONSTRAINT");
    const QSet<QString> columns = referenceNames(references, "COLUMN");
    for (const PgArchiveEntry &entry : entries) {
        const auto known = std::find_if(std::begin(kArchiveTypes), std::end(kArchiveTypes),
                                        [&](const ArchiveType &a) { return entry.type == QLatin1String(a.type); });
        if (known == std::end(kArchiveTypes))
            return entry;
        const bool inPublic = entry.schema == QLatin1String("public");
        const QString dotted = QString(entry.name).replace(QLatin1Char(' '), QLatin1Char('.'));
        bool ours = true;
        switch (known->names) {
        case NameCheck::Refused: ours = false; break;
        case NameCheck::None: break;
        case NameCheck::Table: ours = inPublic && tables.contains(entry.name); break;
        case NameCheck::View: ours = inPublic && views.contains(entry.name); break;
        case NameCheck::Sequence: ours = inPublic && sequences.contains(entry.name); break;
        case NameCheck::Index: ours = inPublic && indexes.contains(entry.name); break;
        case NameCheck::Constraint: ours = inPublic && constraints.contains(dotted); break;
        case NameCheck::Column: ours = inPublic && columns.contains(dotted); break;
        case NameCheck::PublicSchema: ours = entry.name == QLatin1String("public"); break;
        case NameCheck::PublicSchemaComment: ours = entry.name == QLatin1String("SCHEMA public"); break;
        }
        if (!ours)
            return entry;
    }
    return std::nullopt;
}

FileStepResult CheckPgBackupFile(const DbConnectionInfo &server, const QString &file)
{
    FileStepResult result;
    if (!QFileInfo(file).isFile()) {
        result.error = QStringLiteral("%1 is not a file").arg(file);
        return result;
    }
    const PgToolRun run = runPgTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, DbConnectionInfo{});
    if (!run.ok) {
        result.error = run.error;
        return result;
    }
    const std::vector<PgArchiveEntry> entries = parsePgArchiveList(QString::fromUtf8(run.output));

    const ReferenceSchemas references = makeReferenceSchemas(server);
    if (!references.ok()) {
        result.error = QStringLiteral("the program's own schema cannot be made: ") + references.error;
        return result;
    }
    const auto refuse = [&](SchemaDifference::Kind kind, const QString &type, const QString &name) {
        result.difference = SchemaDifference{kind, type, name, {}, {}};
        result.error = QStringLiteral("not a backup of this program: ") + result.difference->describe();
        return result;
    };
    if (const std::optional<PgArchiveEntry> foreign = firstForeignArchiveEntry(entries, references))
        return refuse(SchemaDifference::Kind::Extra, foreign->type, foreign->object().mid(foreign->type.size() + 1));
    if (const FileStepResult script = checkRestoreScript(file, references); !script.ok)
        return script;
    for (const QString &table : ourTableNames()) {
        const bool held = std::any_of(entries.begin(), entries.end(), [&](const PgArchiveEntry &e) {
            return e.type == QLatin1String("TABLE") && e.name == table.toLower();
        });
        if (!held)
            return refuse(SchemaDifference::Kind::Missing, QStringLiteral("TABLE"), table.toLower());
    }

    // The schema alone (no data: nothing is evaluated row by row) goes into a scratch database.
    ScratchDatabase scratch(server);
    if (!scratch.ok()) {
        result.error = scratch.error();
        return result;
    }
    const PgToolRun restored =
        runPgTool(QStringLiteral("pg_restore"),
                  {QStringLiteral("--section=pre-data"), QStringLiteral("--section=post-data"),
                   QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
                   QStringLiteral("--no-privileges"), QStringLiteral("--no-password"),
                   QStringLiteral("--dbname=") + pgDatabaseConnInfo(scratch.info().database), file},
                  scratch.info());
    if (!restored.ok) {
        result.error = restored.error;
        return result;
    }
    QSqlDatabase db = scratch.db();
    if (!db.isOpen()) {
        result.error = scratch.error();
        return result;
    }
    bringSchemaUpToDate(db);
    const SchemaComparison comparison = compareWithReferences(db, references);
    if (!comparison.matches) {
        result.difference = comparison.difference;
        result.error = comparison.difference
            ? QStringLiteral("not this program's schema: ") + comparison.difference->describe()
            : comparison.error;
        return result;
    }
    result.ok = true;
    return result;
}

FileStepResult PgRestore(const DbConnectionInfo &database, const QString &file)
{
    FileStepResult result;
    if (database.database.trimmed().isEmpty()) {
        result.error = QStringLiteral("the connection names no database");
        return result;
    }
    const PgToolRun run =
        runPgTool(QStringLiteral("pg_restore"),
                  liveRestoreOptions()
                      + QStringList{QStringLiteral("--no-password"),
                                    QStringLiteral("--dbname=") + pgDatabaseConnInfo(database.database), file},
                  database);
    result.ok = run.ok;
    result.error = run.error;
    return result;
}

} // namespace core
