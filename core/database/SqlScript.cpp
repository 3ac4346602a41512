/*
 * Splits SQL script text into single statements and runs them through Qt SQL. splitSqlScript walks
 * the text one character at a time. It notes where each line starts so it can spot "GO"
 * separators, and it copies quoted text and dollar-quoted bodies whole, so a ";" inside them does
 * not split a statement. runSqlScriptFile reads a file, splits it and passes the list to
 * runSqlStatements, which can wrap the run in one transaction. execBehindSavepoint serves callers
 * that already hold a transaction.
 */
#include "core/database/SqlScript.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace core {

namespace {

// The rest of the line starting at i, trimmed, is "GO".
bool isGoLine(const QString &s, qsizetype i, qsizetype *lineEnd)
{
    // *lineEnd is the newline itself, or the end of the text. The caller resumes there, so that
    // newline is handled like any other.
    qsizetype end = s.indexOf(QLatin1Char('\n'), i);
    if (end < 0)
        end = s.size();
    *lineEnd = end;
    // Surrounding spaces are allowed, so "  go " matches; "GO;" does not, and is then read as a
    // statement "GO".
    return s.mid(i, end - i).trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0;
}

// A PostgreSQL dollar-quote tag ("$$" or "$name$") starting at i, or an empty string.
QString dollarTag(const QString &s, qsizetype i)
{
    // The caller guarantees i < size.
    if (s[i] != QLatin1Char('$'))
        return {};
    qsizetype j = i + 1;
    while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
        ++j;
    // "$$" and "$name$" are tags. A tag that starts with a digit, such as "$1$", is not, so a
    // positional parameter like "$1" is never taken for the start of a body.
    if (j < s.size() && s[j] == QLatin1Char('$') && !(j > i + 1 && s[i + 1].isDigit()))
        return s.mid(i, j - i + 1);
    return {};
}

} // namespace

QStringList splitSqlScript(const QString &script)
{
    QStringList statements;
    QString current;
    // Only non-empty trimmed text is kept, so ";;" or a lone GO adds no empty statement.
    auto flush = [&] {
        const QString t = current.trimmed();
        if (!t.isEmpty())
            statements << t;
        current.clear();
    };

    // Turns CRLF into LF so GO lines and "--" comments end at '\n'. A lone '\r' is left as it is.
    const QString s = QString(script).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const qsizetype n = s.size();
    bool atLineStart = true;
    qsizetype i = 0;
    while (i < n) {
        if (atLineStart) {
            qsizetype lineEnd = 0;
            if (isGoLine(s, i, &lineEnd)) {
                flush();
                i = lineEnd;
                continue;
            }
            atLineStart = false;
        }
        const QChar c = s[i];
        if (c == QLatin1Char('\n')) {
            current += c;
            atLineStart = true;
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            // Skips up to the newline but not past it, so the newline still ends the line and the
            // next line can be a GO.
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            current += QLatin1Char(' ');
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text or identifier; a doubled quote stays inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unclosed quote runs to the end of the text and is kept whole.
            const qsizetype end = j < n ? j + 1 : n;
            current += s.mid(i, end - i);
            i = end;
        } else if (const QString tag = dollarTag(s, i); !tag.isEmpty()) {
            // Copies up to the same tag closing the body, so "$f$ a; b $f$" stays in one
            // statement.
            const qsizetype close = s.indexOf(tag, i + tag.size());
            const qsizetype end = close < 0 ? n : close + tag.size();
            current += s.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char(';')) {
            // The ";" itself is dropped.
            flush();
            ++i;
        } else {
            current += c;
            ++i;
        }
    }
    // Keeps a last statement that has no ";" after it.
    flush();
    return statements;
}

bool execBehindSavepoint(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // The SAVEPOINT's own result is not checked. finish() frees the statement's result before the
    // rollback runs. The RELEASE runs on both paths, so the savepoint never outlives the call.
    q.exec(QStringLiteral("SAVEPOINT behind_savepoint"));
    const bool ok = q.exec(sql);
    q.finish();
    if (!ok)
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT behind_savepoint"));
    q.exec(QStringLiteral("RELEASE SAVEPOINT behind_savepoint"));
    return ok;
}

ScriptRunResult runSqlStatements(QSqlDatabase &db, const QStringList &statements, bool inTransaction)
{
    ScriptRunResult result;
    // A transaction that cannot begin returns with executed 0 and failedStatement empty.
    if (inTransaction && !db.transaction()) {
        result.ok = false;
        result.error = db.lastError().text();
        return result;
    }
    {
        QSqlQuery q(db);
        for (const QString &statement : statements) {
            if (!q.exec(statement)) {
                result.ok = false;
                result.failedStatement = statement;
                result.error = q.lastError().text();
                // Stops at the first failure. If the third of five statements fails, executed is 2
                // and failedStatement is the third.
                break;
            }
            q.finish();
            ++result.executed;
        }
    }
    if (inTransaction) {
        // Commits only when every statement ran. A failed commit is rolled back as well. Without
        // inTransaction, the statements that already ran stay.
        if (result.ok && !db.commit()) {
            result.ok = false;
            result.error = db.lastError().text();
        }
        if (!result.ok)
            db.rollback();
    }
    return result;
}

ScriptRunResult runSqlScriptFile(QSqlDatabase &db, const QString &path, bool inTransaction)
{
    QFile f(path);
    // An unreadable file gives executed 0, failedStatement empty and the file error as error.
    if (!f.open(QIODevice::ReadOnly)) {
        ScriptRunResult r;
        r.ok = false;
        r.error = f.errorString();
        return r;
    }
    return runSqlStatements(db, splitSqlScript(QString::fromUtf8(f.readAll())), inTransaction);
}

} // namespace core
