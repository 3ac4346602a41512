/*
 * Implements profile-style settings files as a list of parsed lines per absolute path, shared by
 * all IniFile objects through a registry of weak pointers. Each read and write locks the
 * document's mutex and reloads the file when its size or modification time differs from the stamp
 * of the last load or save. A write edits the lines, re-encodes the whole document with CR LF ends
 * in the encoding it was read with, and saves through QSaveFile; on failure the lines are restored
 * from a copy taken before the edit. Each write's outcome is recorded per thread and path for
 * lastIniWriteFailure.
 */
#include "platform/IniFile.h"

#include "platform/IniWriteLimit.h"
#include "platform/TextFileEncoding.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QWeakPointer>

#include <map>
#include <mutex>

namespace platform {

namespace {

struct Line {
    // Other covers blanks, comments and lines that are neither header nor key=value; they are kept
    // only to be written back unchanged.
    enum Kind { Other, Section, Entry } kind = Other;
    QString text;  // the line as read (kept for comments and unknown lines)
    QString name;  // section or key name as written
    QString value; // entry value, trimmed and unquoted
};

} // namespace

// One parsed file, shared by every IniFile on the same path.
struct IniDocument {
    QMutex mutex;
    QString path;
    std::vector<Line> lines;
    TextFileEncoding encoding = TextFileEncoding::Utf8;
    bool loaded = false;
    // -2 matches neither a real size nor the -1 used for a missing file.
    qint64 stampSize = -2;
    QDateTime stampTime;

    void refreshIfChanged()
    {
        const QFileInfo info(path);
        // A missing file is stamped as size -1 with an invalid time, so its later appearance
        // triggers a load.
        const qint64 size = info.exists() ? info.size() : -1;
        const QDateTime time = info.exists() ? info.fileTime(QFileDevice::FileModificationTime) : QDateTime();
        if (loaded && size == stampSize && time == stampTime)
            return;
        load();
        stampSize = size;
        stampTime = time;
    }

    void load()
    {
        loaded = true;
        lines.clear();
        QFile file(path);
        // A missing or unreadable file leaves no lines, so reads give their defaults; the encoding
        // keeps its previous value, Utf8 at first.
        if (!file.open(QIODevice::ReadOnly))
            return;
        const DecodedText decoded = decodeTextFile(file.readAll());
        encoding = decoded.encoding;
        QString text = decoded.text;
        // CR LF and lone CR both become LF before splitting.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QStringList rawLines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < rawLines.size(); ++i) {
            if (i == rawLines.size() - 1 && rawLines[i].isEmpty())
                break; // final newline
            lines.push_back(parseLine(rawLines[i]));
        }
    }

    static Line parseLine(const QString &raw)
    {
        Line line;
        line.text = raw;
        const QString trimmed = raw.trimmed();
        // A header's name is the text inside the first brackets, trimmed, so "[ Main ] ; x" names
        // Main; a "[" line without "]" stays Other.
        if (trimmed.startsWith(QLatin1Char('['))) {
            const int close = trimmed.indexOf(QLatin1Char(']'));
            if (close > 0) {
                line.kind = Line::Section;
                line.name = trimmed.mid(1, close - 1).trimmed();
            }
            return line;
        }
        // Only ';' marks a comment; a '#' line containing '=' becomes an entry.
        if (trimmed.startsWith(QLatin1Char(';')))
            return line;
        // The first '=' splits name from value, so values may contain '='; a line with nothing
        // before it stays Other.
        const int eq = raw.indexOf(QLatin1Char('='));
        if (eq <= 0 || raw.left(eq).trimmed().isEmpty())
            return line;
        line.kind = Line::Entry;
        line.name = raw.left(eq).trimmed();
        line.value = unquote(raw.mid(eq + 1).trimmed());
        return line;
    }

    // The profile functions strip one pair of matching quotes around a value.
    static QString unquote(const QString &v)
    {
        if (v.size() >= 2) {
            const QChar first = v.front();
            if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && v.back() == first)
                return v.mid(1, v.size() - 2);
        }
        return v;
    }

    // Index of the section header, or -1.
    int findSection(const QString &section) const
    {
        // The first header with this name wins; a later duplicate section is never read or
        // written.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::Section && lines[i].name.compare(section, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    // Index of the key's line inside the section starting at header index s, or -1.
    int findKey(int s, const QString &key) const
    {
        // The search stops at the next header, and the first duplicate key wins for reads and
        // writes.
        for (size_t i = size_t(s) + 1; i < lines.size() && lines[i].kind != Line::Section; ++i)
            if (lines[i].kind == Line::Entry && lines[i].name.compare(key, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    // Index one past the last non-blank line of the section.
    int sectionEnd(int s) const
    {
        // Trailing blank lines stay after an inserted entry, keeping the gap before the next
        // header; a section with no non-blank lines gets the entry right after its header.
        int end = s + 1;
        for (size_t i = size_t(s) + 1; i < lines.size() && lines[i].kind != Line::Section; ++i)
            if (!lines[i].text.trimmed().isEmpty())
                end = int(i) + 1;
        return end;
    }

    // Writes the lines; when that fails, the lines go back to `before` (what the file still holds).
    IniWriteFailure save(QFileDevice::Permissions permissions, std::vector<Line> &before)
    {
        const IniWriteFailure failure = write(permissions);
        if (failure != IniWriteFailure::None)
            lines.swap(before);
        return failure;
    }

    IniWriteFailure write(QFileDevice::Permissions permissions)
    {
        // The line ends are CR LF whatever the file had, so the size is known only once encoded.
        QString text;
        for (const Line &line : lines) {
            // Lines are rebuilt from their text, so comments and spacing survive.
            text += line.text;
            text += QLatin1String("\r\n");
        }
        const QByteArray bytes = encodeTextFile(text, encoding);
        // Checked before the file is opened, so an oversized write leaves the disk unchanged.
        if (bytes.size() > kMaxIniFileBytes)
            return IniWriteFailure::TooLarge;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return IniWriteFailure::CannotWrite;
        file.setPermissions(permissions);
        file.write(bytes);
        if (!file.commit())
            return IniWriteFailure::CannotWrite;
        // Stamping the saved file lets the next read treat this write as already loaded and skip a
        // reload.
        const QFileInfo info(path);
        stampSize = info.size();
        stampTime = info.fileTime(QFileDevice::FileModificationTime);
        return IniWriteFailure::None;
    }
};

namespace {

// The last write's outcome per file, for the thread that made it.
std::map<QString, IniWriteFailure> &lastFailures()
{
    // thread_local, so a thread sees only its own writes' outcomes; keys are the absolute paths in
    // doc.path.
    thread_local std::map<QString, IniWriteFailure> failures;
    return failures;
}

bool noteWrite(const IniDocument &doc, IniWriteFailure failure)
{
    lastFailures()[doc.path] = failure;
    return failure == IniWriteFailure::None;
}

std::mutex registryMutex;
std::map<QString, std::weak_ptr<IniDocument>> &registry()
{
    static std::map<QString, std::weak_ptr<IniDocument>> docs;
    return docs;
}

std::shared_ptr<IniDocument> sharedDocument(const QString &path)
{
    // Keyed by absolute path, so "a.ini" and "./a.ini" share one document; a spelling that differs
    // in letter case gets its own.
    const QString key = QFileInfo(path).absoluteFilePath();
    std::lock_guard lock(registryMutex);
    auto &docs = registry();
    // A document lives while any IniFile holds it; after that the expired entry is overwritten and
    // the file is loaded afresh.
    if (auto it = docs.find(key); it != docs.end())
        if (auto doc = it->second.lock())
            return doc;
    auto doc = std::make_shared<IniDocument>();
    doc->path = key;
    docs[key] = doc;
    return doc;
}

} // namespace

std::optional<int> parseIniInteger(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    // "$1F" and "0x1F" give 31, " -5 " gives -5, while "1.5", "12abc" and an empty string give
    // nullopt.
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

IniFile::IniFile(const QString &path, QFileDevice::Permissions permissions)
    : m_path(path), m_permissions(permissions), m_doc(sharedDocument(path))
{
}

IniFile::~IniFile() = default;

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    QMutexLocker lock(&m_doc->mutex);
    m_doc->refreshIfChanged();
    const int s = m_doc->findSection(section);
    if (s < 0)
        return std::nullopt;
    const int k = m_doc->findKey(s, key);
    if (k < 0)
        return std::nullopt;
    // Values were unquoted at parse time; an empty value comes back as an empty string, not
    // nullopt.
    return m_doc->lines[size_t(k)].value;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const auto v = value(section, key);
    if (!v)
        return defaultValue;
    return parseIniInteger(*v).value_or(defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    const auto v = value(section, key);
    if (!v)
        return defaultValue;
    const auto n = parseIniInteger(*v);
    // "true" or "yes" are non-numeric and give the default; "2" is true.
    return n ? *n != 0 : defaultValue;
}

bool IniFile::sectionExists(const QString &section) const
{
    QMutexLocker lock(&m_doc->mutex);
    m_doc->refreshIfChanged();
    return m_doc->findSection(section) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return value(section, key).has_value();
}

QStringList IniFile::sections() const
{
    QMutexLocker lock(&m_doc->mutex);
    m_doc->refreshIfChanged();
    QStringList out;
    for (const auto &line : m_doc->lines)
        if (line.kind == Line::Section)
            out << line.name;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    // entries takes the lock itself; duplicate keys appear here as often as in the file.
    for (const auto &entry : entries(section))
        out << entry.first;
    return out;
}

QList<std::pair<QString, QString>> IniFile::entries(const QString &section) const
{
    QMutexLocker lock(&m_doc->mutex);
    m_doc->refreshIfChanged();
    QList<std::pair<QString, QString>> out;
    const int s = m_doc->findSection(section);
    if (s < 0)
        return out;
    for (size_t i = size_t(s) + 1; i < m_doc->lines.size() && m_doc->lines[i].kind != Line::Section; ++i)
        if (m_doc->lines[i].kind == Line::Entry)
            out.append({m_doc->lines[i].name, m_doc->lines[i].value});
    return out;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QMutexLocker lock(&m_doc->mutex);
    m_doc->refreshIfChanged();
    auto &lines = m_doc->lines;
    // The copy lets a failed save put the lines back.
    std::vector<Line> before = lines;
    Line entry;
    entry.kind = Line::Entry;
    entry.name = key;
    entry.value = value;
    // The value is written as given, so a value with surrounding quotes reads back without them.
    entry.text = key + QLatin1Char('=') + value;
    int s = m_doc->findSection(section);
    if (s < 0) {
        // A blank separator line goes before a new section unless the file is empty or already
        // ends blank.
        if (!lines.empty() && !lines.back().text.trimmed().isEmpty())
            lines.push_back(Line{Line::Other, QString(), QString(), QString()});
        Line header;
        header.kind = Line::Section;
        header.name = section;
        header.text = QLatin1Char('[') + section + QLatin1Char(']');
        lines.push_back(header);
        lines.push_back(entry);
    } else if (const int k = m_doc->findKey(s, key); k >= 0) {
        entry.name = lines[size_t(k)].name; // keep the key's spelling as found
        entry.text = entry.name + QLatin1Char('=') + value;
        // Replacing the whole line drops any spacing or quotes the old entry had around its value.
        lines[size_t(k)] = entry;
    } else {
        // A new key goes after the section's last non-blank line.
        lines.insert(lines.begin() + m_doc->sectionEnd(s), entry);
    }
    return noteWrite(*m_doc, m_doc->save(m_permissions, before));
}

IniWriteFailure lastIniWriteFailure(const QString &path)
{
    const auto &failures = lastFailures();
    const auto it = failures.find(QFileInfo(path).absoluteFilePath());
    return it == failures.end() ? IniWriteFailure::None : it->second;
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    QMutexLocker lock(&m_doc->mutex);
    m_doc->refreshIfChanged();
    const int s = m_doc->findSection(section);
    if (s < 0)
        return noteWrite(*m_doc, IniWriteFailure::None);
    const int k = m_doc->findKey(s, key);
    if (k < 0)
        return noteWrite(*m_doc, IniWriteFailure::None);
    std::vector<Line> before = m_doc->lines;
    // Only the first matching key goes; duplicates below it remain.
    m_doc->lines.erase(m_doc->lines.begin() + k);
    return noteWrite(*m_doc, m_doc->save(m_permissions, before));
}

bool IniFile::eraseSection(const QString &section)
{
    QMutexLocker lock(&m_doc->mutex);
    m_doc->refreshIfChanged();
    const int s = m_doc->findSection(section);
    if (s < 0)
        return noteWrite(*m_doc, IniWriteFailure::None);
    std::vector<Line> before = m_doc->lines;
    size_t end = size_t(s) + 1;
    // The section runs to the next header, so its blank and comment lines are erased with it.
    while (end < m_doc->lines.size() && m_doc->lines[end].kind != Line::Section)
        ++end;
    m_doc->lines.erase(m_doc->lines.begin() + s, m_doc->lines.begin() + long(end));
    return noteWrite(*m_doc, m_doc->save(m_permissions, before));
}

} // namespace platform
