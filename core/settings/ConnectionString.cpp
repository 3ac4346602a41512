/*
 * Converts between DbConnectionInfo and a semicolon-separated key=value connection string, and
 * between that string and its scrambled form in Att.ini. toConnectionString quotes values where
 * needed; parseConnectionString splits them with splitPairs, then maps the known keys.
 * connectionStringFromStored unscrambles and parses, falling back to the default SQLite string
 * whenever the stored text is not a scrambled, parseable string. programFolderRelative and
 * sqliteFilePath convert SQLite paths to and from the program folder.
 */
#include "core/settings/ConnectionString.h"

#include "core/security/Scrambler.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QStringList>

namespace core {

namespace {

QString quoteIfNeeded(const QString &value)
{
    // Example: a;b is written as "a;b" and a"b as "a""b", while a plain value comes back
    // unchanged; unquoted values are trimmed when parsed, so blanks at either end also need
    // quotes.
    const bool needs = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"'))
        || value.contains(QLatin1Char('=')) || value != value.trimmed();
    if (!needs)
        return value;
    QString v = value;
    v.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// Splits "k=v;k=v" honouring double-quoted values.
std::optional<QList<QPair<QString, QString>>> splitPairs(const QString &text)
{
    QList<QPair<QString, QString>> pairs;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        // Text without '=' is allowed only when it is blank, so Driver=QSQLITE; parses but
        // Driver=QSQLITE;x fails.
        const int eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0) {
            if (text.mid(i).trimmed().isEmpty())
                break;
            return std::nullopt;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        // An empty segment between two semicolons is caught here: in a=1;;b=2 the key read is ;b,
        // which is refused.
        if (key.isEmpty() || key.contains(QLatin1Char(';')))
            return std::nullopt;
        int j = eq + 1;
        while (j < n && text[j] == QLatin1Char(' '))
            ++j;
        QString value;
        if (j < n && text[j] == QLatin1Char('"')) {
            ++j;
            for (;;) {
                if (j >= n)
                    return std::nullopt; // unterminated quote
                if (text[j] == QLatin1Char('"')) {
                    // Inside quotes a doubled quote stands for one quote character, the reverse of
                    // quoteIfNeeded.
                    if (j + 1 < n && text[j + 1] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j++];
            }
            while (j < n && text[j] == QLatin1Char(' '))
                ++j;
            // After the closing quote only blanks may come before the semicolon, so Database="a"x
            // is refused.
            if (j < n && text[j] != QLatin1Char(';'))
                return std::nullopt;
        } else {
            const int semi = text.indexOf(QLatin1Char(';'), j);
            const int end = semi < 0 ? n : semi;
            // An unquoted value runs to the next semicolon or the end and loses its surrounding
            // blanks.
            value = text.mid(j, end - j).trimmed();
            j = end;
        }
        pairs.append({key, value});
        // Steps past the semicolon; at the end of the text i passes n and the loop stops.
        i = j + 1;
    }
    return pairs;
}

} // namespace

QString DbConnectionInfo::sqliteFilePath() const
{
    QString path = database;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes become slashes first, so a relative DB\x.db resolves like DB/x.db through
    // platform::appFile.
    if (QDir::isAbsolutePath(path))
        return path;
    return platform::appFile(path);
}

QString databaseLocation(const DbConnectionInfo &info)
{
    if (info.isSqlite())
        return QDir::toNativeSeparators(info.sqliteFilePath());
    // Example: host db1, port 5432 and database att give db1:5432/att.
    return QStringLiteral("%1:%2/%3").arg(info.host).arg(info.port).arg(info.database);
}

QString toConnectionString(const DbConnectionInfo &info)
{
    if (info.isSqlite())
        return QStringLiteral("Driver=QSQLITE;Database=") + quoteIfNeeded(info.database);
    QStringList parts;
    parts << QStringLiteral("Driver=QPSQL");
    // Host and Password are left out when empty, while Port and User ID are always written, Port
    // as a plain number.
    if (!info.host.isEmpty())
        parts << QStringLiteral("Host=") + quoteIfNeeded(info.host);
    parts << QStringLiteral("Port=") + QString::number(info.port);
    parts << QStringLiteral("Database=") + quoteIfNeeded(info.database);
    parts << QStringLiteral("User ID=") + quoteIfNeeded(info.user);
    if (!info.password.isEmpty())
        parts << QStringLiteral("Password=") + quoteIfNeeded(info.password);
    return parts.join(QLatin1Char(';'));
}

std::optional<DbConnectionInfo> parseConnectionString(const QString &text)
{
    const auto pairs = splitPairs(text);
    if (!pairs)
        return std::nullopt;
    DbConnectionInfo info;
    bool haveDriver = false;
    // Keys compare lowercased, and a repeated key overwrites the earlier value, so the last Driver
    // wins.
    for (const auto &[key, value] : *pairs) {
        const QString k = key.toLower();
        if (k == QLatin1String("driver")) {
            if (value.compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) == 0)
                info.kind = DbConnectionInfo::Kind::Sqlite;
            else if (value.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0)
                info.kind = DbConnectionInfo::Kind::Postgres;
            else
                return std::nullopt;
            haveDriver = true;
        } else if (k == QLatin1String("database")) {
            info.database = value;
        } else if (k == QLatin1String("host")) {
            info.host = value;
        } else if (k == QLatin1String("port")) {
            bool ok = false;
            const int port = value.toInt(&ok);
            // A port that is not a number in 1 to 65535 fails the whole parse rather than keeping
            // 5432.
            if (!ok || port <= 0 || port > 65535)
                return std::nullopt;
            info.port = port;
        } else if (k == QLatin1String("user id")) {
            info.user = value;
        } else if (k == QLatin1String("password")) {
            info.password = value;
        }
        // Other keys are ignored, so older or newer strings still connect.
    }
    // A string without Driver, or with an empty Database, fails; Host, User ID and Password may be
    // missing.
    if (!haveDriver || info.database.isEmpty())
        return std::nullopt;
    return info;
}

QString programFolderRelative(const QString &file)
{
    QString path = file;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A relative path is taken as already relative to the program folder and comes back with
    // forward slashes.
    if (!QDir::isAbsolutePath(path))
        return path;
    // Taken as typed: cleaning "up/../DB" as text would store another file than the kernel opens
    // when "up" is a link.
    QString folder = platform::AppPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Example: with folder /opt/app/, /opt/app/DB/x.db gives DB/x.db; /opt/app/ itself,
    // /opt/app//x, a path outside the folder, or a root program folder return the argument
    // unchanged.
    if (folder == QLatin1String("/") || !path.startsWith(folder) || path.size() == folder.size()
        || path.at(folder.size()) == QLatin1Char('/'))
        return file;
    return path.mid(folder.size());
}

QString defaultConnectionString()
{
    DbConnectionInfo info;
    info.database = platform::AppPath() + QStringLiteral("DB/Palvenora.db");
    return toConnectionString(info);
}

namespace {

// A scrambled text is pairs of capitals whose first letter lies in A..J and whose byte is at most 255.
bool looksScrambled(const QString &s)
{
    if (s.isEmpty() || s.size() % 2 != 0)
        return false;
    for (int i = 0; i < s.size(); i += 2) {
        const QChar a = s[i], b = s[i + 1];
        if (a < QLatin1Char('A') || a > QLatin1Char('J') || b < QLatin1Char('A') || b > QLatin1Char('Z'))
            return false;
        // Example: JV gives 9*26+21 = 255 and passes, while JW gives 256 and fails, which matches
        // the range ScrambleText can produce.
        if ((a.unicode() - 'A') * 26 + (b.unicode() - 'A') > 255)
            return false;
    }
    return true;
}

} // namespace

QString connectionStringFromStored(const QString &storedScrambled)
{
    const QString stored = storedScrambled.trimmed();
    // Plain or damaged text is not unscrambled at all; a well-formed scramble that decodes to an
    // unparseable string also yields the default.
    if (!looksScrambled(stored))
        return defaultConnectionString();
    QString plain = UnscrambleText(stored, ScrambleKey::ConnectionString);
    if (!parseConnectionString(plain))
        return defaultConnectionString();
    return plain;
}

QString storedFromConnectionString(const QString &connectionString)
{
    return ScrambleText(connectionString, ScrambleKey::ConnectionString);
}

} // namespace core
