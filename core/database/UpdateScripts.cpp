/*
 * Finds the .sql scripts in UpSql and its dialect subfolder, judges both folders and reads every
 * script before any runs, and refuses them all when any fault turns up. Otherwise each runs in
 * file-name order; a good one is deleted, a failed one renamed to .failed, and every outcome is
 * returned in run order.
 */
#include "core/database/UpdateScripts.h"

#include "core/database/Dialect.h"
#include "core/database/SqlScript.h"
#include "core/language/LanguageTexts.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace core {

namespace {

struct ReadScript {
    QString file;
    QByteArray text;
};

} // namespace

QString updateScriptDialectFolder(const QSqlDatabase &db)
{
    // Any connection not on SQLite gets the postgresql folder.
    return Dialect::of(db).isSqlite() ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
}

QString updateScriptsRefusedText(const TrustFaults &refused)
{
    return GetLangText("Resource", "UpSqlRefused",
                       "UpSql 中的升级脚本一个也没有运行，也没有被移走或改名：以下文件夹或文件可被其他用户修改。")
        + QLatin1Char('\n') + trustFaultLines(refused, ScriptKind::Update);
}

std::vector<ScriptOutcome> RunUpdateScripts(QSqlDatabase &db, const QString &folder,
                                            const std::function<void(const ScriptOutcome &)> &scriptFailed,
                                            TrustFaults *refused)
{
    const QString root = folder.isEmpty() ? platform::appFile(QStringLiteral("UpSql")) : folder;
    // Every folder and script is judged, and every script read, before the first one runs.
    TrustFaults faults;
    QFileInfoList files;
    for (const QString &dir : {root, platform::resolvePath(root, updateScriptDialectFolder(db))}) {
        const QDir d(dir);
        // A missing folder is skipped without a fault: neither folder has to exist.
        if (!d.exists())
            continue;
        faults.add(folderTrustFaults(dir));
        // Links that lead nowhere, pipes and the like too: they are named, not passed over.
        files += d.entryInfoList({QStringLiteral("*.sql")}, QDir::Files | QDir::System,
                                 QDir::Name); // any letter case
    }
    // Merges the two listings into one order by file name; a name found in both keeps the root's
    // script first, as it was listed first. Comparison is by character code, so "B.sql" runs
    // before "a.sql" and "002.sql" before "010.sql".
    std::stable_sort(files.begin(), files.end(),
                     [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });

    std::vector<ReadScript> scripts;
    for (const QFileInfo &fi : files) {
        ReadScript script{fi.absoluteFilePath(), {}};
        FileFault fault;
        if (const std::optional<QByteArray> text = readTrustedFile(script.file, &fault)) {
            // The text read here, through the judged descriptor, is what runs later; the file is
            // not opened again.
            script.text = *text;
            scripts.push_back(script);
        } else {
            faults.files << fault;
        }
    }
    if (!faults.empty()) {
        if (refused)
            *refused = faults;
        // Refused: no outcomes, and nothing removed or renamed.
        return {};
    }

    std::vector<ScriptOutcome> outcomes;
    for (const ReadScript &script : scripts) {
        ScriptOutcome outcome;
        outcome.file = script.file;
        const ScriptRunResult r = runSqlStatements(db, splitSqlScript(QString::fromUtf8(script.text)), true);
        outcome.ok = r.ok;
        if (r.ok) {
            // A failed removal turns a good run into a failure reported through scriptFailed.
            if (!QFile::remove(outcome.file)) {
                // Left in place it would run again at the next start.
                outcome.ok = false;
                outcome.error = QStringLiteral("ran, but could not be removed");
            }
        } else {
            outcome.error =
                r.failedStatement.isEmpty() ? r.error : r.error + QStringLiteral(" in: ") + r.failedStatement;
            const QString kept = outcome.file + QStringLiteral(".failed");
            // An older .failed of the same name goes first, so the rename can take its place.
            QFile::remove(kept);
            QFile::rename(outcome.file, kept);
        }
        if (!outcome.ok && scriptFailed)
            scriptFailed(outcome);
        outcomes.push_back(outcome);
    }
    return outcomes;
}

} // namespace core
