#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace core {

// Command lines printed in a box for the operator to run: every path in them is one word of the
// shell, so that a name with a blank, a quote, "$(...)" or a backquote does what the line says and
// nothing else. A name with a control character (a line break, an escape) cannot be shown or pasted
// as it is: no line is given for it, the box says to rename it first.

// One word of the shell: bare when it holds only characters no shell treats specially, else in
// single quotes (a quote inside as '\'').
QString shellWord(const QString &word);

// The path holds a control character (below U+0020, or DEL).
bool hasControlCharacter(const QString &path);

// The path as a box shows it: each control character as '?'.
QString shownPath(const QString &path);

// `pattern` with %1 to %9 replaced by `paths` quoted by shellWord; nullopt where a path holds a
// control character.
std::optional<QString> shellLine(const QString &pattern, const QStringList &paths);

// The operator's words for a path no line can be given for: it names the path as shownPath shows it
// and says to rename it first.
QString renameFirstText(const QString &path);

// The line when there is one, said by `sentence` (its %s takes the line); else renameFirstText of
// the first path that has no line.
QString mendSentence(const QString &sentence, const QString &pattern, const QStringList &paths);

} // namespace core
