#pragma once

// A command line printed in a box, read back as an operator copies it, and run by sh as printed.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <optional>

namespace testsupport {

// The command in `text` that begins with `start` (its first occurrence): up to the end of its
// sentence, as an operator would copy it. Outside single quotes the sentence ends at ". ", ", ",
// " (" or a final "." or ",", at a full-width mark ("。", "）") or at the end of the line; a line
// break ends it anywhere. nullopt where `start` is not in `text`.
inline std::optional<QString> printedLine(const QString &text, const QString &start)
{
    const qsizetype begin = text.indexOf(start);
    if (begin < 0)
        return std::nullopt;
    bool quoted = false;
    qsizetype end = begin;
    for (; end < text.size(); ++end) {
        const QChar c = text[end];
        const QChar next = end + 1 < text.size() ? text[end + 1] : QChar(u'\n');
        if (c == QLatin1Char('\n'))
            break;
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == QLatin1Char('\\')) {
            ++end; // the escaped character is the word's
            continue;
        }
        if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && next.isSpace())
            break;
        if (c == QLatin1Char(' ') && next == QLatin1Char('('))
            break;
        if (c.unicode() >= 0x2e80)
            break;
    }
    return text.mid(begin, end - begin).trimmed();
}

// Runs `line` with sh -c in `here` (default: `home`), HOME set to `home`: its exit code, -1 where it
// did not end.
inline int runPrinted(const QString &line, const QString &home, const QString &here = {})
{
    QProcess sh;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    sh.setProcessEnvironment(environment);
    sh.setWorkingDirectory(here.isEmpty() ? home : here);
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
    if (!sh.waitForFinished(30000) || sh.exitStatus() != QProcess::NormalExit)
        return -1;
    return sh.exitCode();
}

} // namespace testsupport
