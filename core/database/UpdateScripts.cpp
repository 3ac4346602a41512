#include "core/database/UpdateScripts.h"

#include "core/database/Dialect.h"
#include "core/database/SqlScript.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace core {

QString updateScriptDialectFolder(const QSqlDatabase &db)
{
    return Dialect::of(db).isSqlite() ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
}

std::vector<ScriptOutcome> RunUpdateScripts(QSqlDatabase &db, const QString &folder,
                                            const std::function<void(const ScriptOutcome &)> &scriptFailed)
{
    const QString root = folder.isEmpty() ? platform::appFile(QStringLiteral("UpSql")) : folder;
    QFileInfoList files;
    for (const QString &dir : {root, platform::resolvePath(root, updateScriptDialectFolder(db))}) {
        const QDir d(dir);
        if (d.exists())
            files += d.entryInfoList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name); // any letter case
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });

    std::vector<ScriptOutcome> outcomes;
    for (const QFileInfo &fi : files) {
        ScriptOutcome outcome;
        outcome.file = fi.absoluteFilePath();
        QFile f(outcome.file);
        if (!f.open(QIODevice::ReadOnly)) {
            outcome.error = f.errorString();
        } else {
            const QString text = QString::fromUtf8(f.readAll());
            f.close();
            const ScriptRunResult r = runSqlStatements(db, splitSqlScript(text), true);
            outcome.ok = r.ok;
            if (r.ok) {
                if (!QFile::remove(outcome.file)) {
                    // Left in place it would run again at the next start.
                    outcome.ok = false;
                    outcome.error = QStringLiteral("ran, but could not be removed");
                }
            } else {
                outcome.error = r.failedStatement.isEmpty() ? r.error
                                                            : r.error + QStringLiteral(" in: ") + r.failedStatement;
                const QString kept = outcome.file + QStringLiteral(".failed");
                QFile::remove(kept);
                QFile::rename(outcome.file, kept);
            }
        }
        if (!outcome.ok && scriptFailed)
            scriptFailed(outcome);
        outcomes.push_back(outcome);
    }
    return outcomes;
}

} // namespace core
