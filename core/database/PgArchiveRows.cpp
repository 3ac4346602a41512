#include "core/database/PgArchiveRows.h"

#include "core/database/LeftoverFiles.h"
#include "core/database/PgTools.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <utility>

namespace core {

namespace {

// The heap a pg_restore run may take (its libraries' pages come on top, about 9 MB). A run holds
// the table of contents (bounded before it starts) and one block of the archive as stored; the
// block's length is the archive's word, so this limit is what bounds it. Runs that only read up
// to the rows, the list and the counters start several at once and need little; the run that
// reads a table's rows is alone and holds a row's block of up to the line cap.
constexpr rlim_t kSmallRunMemory = rlim_t{8} * 1024 * 1024;
constexpr rlim_t kRowsRunMemory = rlim_t{64} * 1024 * 1024;
// The lines pg_restore writes around the rows (comments, settings) are short.
constexpr qsizetype kMaxScriptLineBytes = qsizetype{64} * 1024;
constexpr int kWaitSliceMs = 100;

// The header of a custom-format archive, read field by field as pg_restore reads it.
class HeaderReader {
public:
    explicit HeaderReader(QFile &file) : m_file(file) {}

    bool byte(int *value)
    {
        char c = 0;
        if (!m_file.getChar(&c))
            return false;
        *value = quint8(c);
        return true;
    }
    // A sign byte, then the magnitude in intSize bytes, least significant first.
    bool integer(qint64 *value)
    {
        int sign = 0;
        if (!byte(&sign))
            return false;
        const QByteArray bytes = m_file.read(m_intSize);
        if (bytes.size() != m_intSize)
            return false;
        quint64 magnitude = 0;
        for (int i = m_intSize - 1; i >= 0; --i)
            magnitude = (magnitude << 8) | quint8(bytes.at(i));
        if (magnitude > quint64(std::numeric_limits<qint64>::max()))
            return false;
        *value = sign ? -qint64(magnitude) : qint64(magnitude);
        return true;
    }
    // A text's length (negative: no text, as a list's end), its bytes passed over unread; false
    // when the file ends before them or the length is beyond `within`.
    bool skipTextWithin(qint64 within, qint64 *length)
    {
        if (!integer(length))
            return false;
        if (*length <= 0)
            return true;
        return *length <= within && *length <= m_file.size() - m_file.pos() && m_file.seek(m_file.pos() + *length);
    }
    bool skip(qint64 bytes) { return bytes <= m_file.size() - m_file.pos() && m_file.seek(m_file.pos() + bytes); }
    void setIntSize(int size) { m_intSize = size; }

private:
    QFile &m_file;
    int m_intSize = 4;
};

// pg_restore run on the archive with its output coming through a pipe, read as it comes.
class PgRestorePipe {
public:
    ~PgRestorePipe()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }

    bool start(const QStringList &arguments, rlim_t memory, QString *error)
    {
        const QString program = findPgTool(QStringLiteral("pg_restore"));
        if (program.isEmpty()) {
            *error = QStringLiteral("pg_restore is not installed");
            return false;
        }
        if (!m_folder.isValid()) {
            *error = QStringLiteral("no temporary folder: ") + m_folder.errorString();
            return false;
        }
        // Its messages untranslated: their cause ("out of memory") is read from them.
        QProcessEnvironment environment = pgToolEnvironment(DbConnectionInfo{});
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardErrorFile(m_folder.filePath(QStringLiteral("stderr")));
        m_process.setChildProcessModifier([memory] {
            const rlimit limit{memory, memory};
            setrlimit(RLIMIT_DATA, &limit);
        });
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.start(QIODevice::ReadOnly);
        if (!m_process.waitForStarted()) {
            *error = m_process.errorString();
            return false;
        }
        m_process.closeWriteChannel();
        return true;
    }

    // A folder of the run's own, for the list file it is given.
    QString file(const QString &name) const { return m_folder.filePath(name); }

    // Keeps what is read, up to `cap` bytes; a longer output is not kept (kept() is then empty).
    void keepOutput(qsizetype cap) { m_keepCap = cap; }
    bool keptWhole() const { return m_keepCap > 0 && !m_keptTooMuch; }
    const QByteArray &kept() const { return m_kept; }
    // Hands out an output read whole before instead of running pg_restore.
    void replay(QByteArray output)
    {
        m_replay = std::move(output);
        m_replaying = true;
    }

    // The next piece of output; false once the output has ended (or Stop was pressed: stopped()).
    bool read(QByteArray *chunk, const std::function<bool()> &stop)
    {
        if (m_replaying) {
            *chunk = std::exchange(m_replay, QByteArray());
            return !chunk->isEmpty();
        }
        while (true) {
            if (stop && stop()) {
                m_stopped = true;
                return false;
            }
            if (m_process.bytesAvailable() > 0) {
                *chunk = m_process.read(qint64{1024} * 1024);
                keep(*chunk);
                return true;
            }
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(kWaitSliceMs);
        }
    }
    bool stopped() const { return m_stopped; }

    // Waits for the end; false with the reason when pg_restore failed.
    bool succeeded(QString *error)
    {
        if (m_replaying)
            return true;
        m_process.waitForFinished(-1);
        if (m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0)
            return true;
        QFile errors(m_folder.filePath(QStringLiteral("stderr")));
        QString text;
        if (errors.open(QIODevice::ReadOnly))
            text = QString::fromLocal8Bit(errors.read(4096)).trimmed();
        *error = QStringLiteral("pg_restore failed (%1): %2").arg(m_process.exitCode()).arg(text);
        return false;
    }

private:
    void keep(const QByteArray &chunk)
    {
        if (m_keepCap <= 0 || m_keptTooMuch)
            return;
        if (m_kept.size() + chunk.size() > m_keepCap) {
            m_keptTooMuch = true;
            m_kept.clear();
            return;
        }
        m_kept.append(chunk);
    }

    QTemporaryDir m_folder{RunTemporaryFolderTemplate()};
    QProcess m_process;
    bool m_stopped = false;
    qsizetype m_keepCap = 0;
    bool m_keptTooMuch = false;
    QByteArray m_kept;
    QByteArray m_replay;
    bool m_replaying = false;
};

// Lines of a pipe's output, each at most a cap long.
class LineReader {
public:
    explicit LineReader(PgRestorePipe &pipe) : m_pipe(pipe) {}

    enum class Result { Line, End, TooLong };
    Result next(QByteArray *line, const std::function<bool()> &stop)
    {
        while (true) {
            const qsizetype end = m_buffer.indexOf('\n', m_start);
            if (end >= 0) {
                *line = m_buffer.mid(m_start, end - m_start);
                m_start = end + 1;
                return line->size() > kMaxScriptLineBytes ? Result::TooLong : Result::Line;
            }
            if (m_buffer.size() - m_start > kMaxScriptLineBytes)
                return Result::TooLong;
            m_buffer.remove(0, m_start);
            m_start = 0;
            QByteArray chunk;
            if (!m_pipe.read(&chunk, stop)) {
                if (m_buffer.isEmpty())
                    return Result::End;
                *line = m_buffer; // a last line without its line feed
                m_buffer.clear();
                return Result::Line;
            }
            m_buffer.append(chunk);
        }
    }
    // What was read from the pipe but not yet taken as lines.
    QByteArray takeRest()
    {
        QByteArray rest = m_buffer.mid(m_start);
        m_buffer.clear();
        m_start = 0;
        return rest;
    }
    // Puts bytes back in front of what is still to be read.
    void unread(const QByteArray &bytes)
    {
        m_buffer = bytes + m_buffer.mid(m_start);
        m_start = 0;
    }

private:
    PgRestorePipe &m_pipe;
    QByteArray m_buffer;
    qsizetype m_start = 0;
};

// The lines pg_restore writes before and after an entry: comments, settings, the search path and
// its guard against a server's backslash commands. Only read, never run.
bool isScriptFrame(const QByteArray &line)
{
    static const QRegularExpression setting(QStringLiteral("^SET [a-z_]+ = [^;]*;$"));
    if (line.contains('\r'))
        return false;
    return line.isEmpty() || line.startsWith("--") || line.startsWith("\\restrict ") || line.startsWith("\\unrestrict ")
        || line == "SELECT pg_catalog.set_config('search_path', '', false);"
        || setting.match(QString::fromUtf8(line)).hasMatch();
}

QString shown(const QByteArray &line)
{
    return QString::fromUtf8(line.left(200));
}

// An identifier as pg_dump writes it: plain lower case, or in double quotes with "" for a quote.
// Returns its length in `text` from `at`, 0 when there is none.
qsizetype identifierAt(const QString &text, qsizetype at, QString *name)
{
    if (at < text.size() && text.at(at) == QLatin1Char('"')) {
        QString value;
        for (qsizetype i = at + 1; i < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('"')) {
                value += text.at(i);
            } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                value += QLatin1Char('"');
                ++i;
            } else {
                *name = value;
                return value.isEmpty() ? 0 : i + 1 - at;
            }
        }
        return 0;
    }
    qsizetype i = at;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const bool first = i == at;
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_')
            || (!first && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('$'))))
            ++i;
        else
            break;
    }
    *name = text.mid(at, i - at);
    return i - at;
}

// "COPY public.<table> (<column>, ...) FROM stdin;" read as data: the table and the columns.
bool parseCopyHeader(const QByteArray &line, QString *table, QStringList *columns)
{
    const QString text = QString::fromUtf8(line);
    const QString start = QStringLiteral("COPY public.");
    if (!text.startsWith(start))
        return false;
    qsizetype at = start.size();
    qsizetype length = identifierAt(text, at, table);
    if (length == 0)
        return false;
    at += length;
    if (!text.mid(at).startsWith(QLatin1String(" (")))
        return false;
    at += 2;
    columns->clear();
    while (true) {
        QString column;
        length = identifierAt(text, at, &column);
        if (length == 0)
            return false;
        columns->append(column);
        at += length;
        if (text.mid(at).startsWith(QLatin1String(", "))) {
            at += 2;
            continue;
        }
        return text.mid(at) == QLatin1String(") FROM stdin;");
    }
}

} // namespace

QString PgArchiveProblem::describe() const
{
    QString text;
    switch (kind) {
    case Kind::NotAnArchive: text = QStringLiteral("not a custom-format pg_dump archive"); break;
    case Kind::CutShort: text = QStringLiteral("an archive cut short"); break;
    case Kind::TooManyEntries:
        text = QStringLiteral("the table of contents holds more than %1 entries").arg(count);
        break;
    case Kind::TocTooLarge: text = QStringLiteral("the table of contents holds more than %1 bytes").arg(count); break;
    case Kind::NotUtf8: text = QStringLiteral("the data is not in UTF8"); break;
    case Kind::InsertFormat: text = QStringLiteral("the data of %1 is stored as INSERT statements").arg(table); break;
    case Kind::TwoEntries: text = QStringLiteral("two data entries for %1").arg(table); break;
    case Kind::NotCopyData:
        text = QStringLiteral("the data of %1 is not COPY rows (row %2)").arg(table).arg(row);
        break;
    case Kind::LineTooLong:
        text = QStringLiteral("a line of the data of %1 is too long (row %2)").arg(table).arg(row);
        break;
    case Kind::BadCounter: text = QStringLiteral("the counter %1 is not a number").arg(table); break;
    case Kind::ToolFailed: text = QStringLiteral("pg_restore cannot read the archive"); break;
    case Kind::Stopped: text = QStringLiteral("stopped"); break;
    }
    return detail.isEmpty() ? text : text + QStringLiteral(": ") + detail;
}

qint64 pgArchiveEntryLimit(int tables)
{
    return qint64{12} * tables + 100;
}

std::optional<PgArchiveHeader> readPgArchiveHeader(const QString &file, QString *error, bool *cutShort)
{
    if (cutShort)
        *cutShort = false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return std::nullopt;
    }
    HeaderReader read(f);
    PgArchiveHeader header;
    int intSize = 0, offSize = 0, format = 0;
    if (f.read(5) != "PGDMP") {
        *error = QStringLiteral("no archive header");
        return std::nullopt;
    }
    if (!read.byte(&header.versionMajor) || !read.byte(&header.versionMinor) || !read.byte(&header.versionRevision)
        || !read.byte(&intSize) || !read.byte(&offSize) || !read.byte(&format)) {
        *error = QStringLiteral("the archive header is cut short");
        if (cutShort)
            *cutShort = true;
        return std::nullopt;
    }
    // The versions pg_dump 11 to 17 write; the fields below are laid out as they have them.
    if (header.versionMajor != 1 || header.versionMinor < 12 || header.versionMinor > 16) {
        *error = QStringLiteral("archive version %1.%2 is not one the program reads")
                     .arg(header.versionMajor)
                     .arg(header.versionMinor);
        return std::nullopt;
    }
    if (intSize < 1 || intSize > 8 || format != 1) {
        *error = QStringLiteral("not a custom-format archive");
        return std::nullopt;
    }
    read.setIntSize(intSize);
    qint64 ignored = 0;
    int compression = 0;
    bool ok = header.versionMinor >= 15 ? read.byte(&compression) : read.integer(&ignored);
    for (int i = 0; ok && i < 7; ++i) // the time it was made
        ok = read.integer(&ignored);
    // The database's name, the server's and pg_dump's versions: short texts, which pg_restore holds.
    constexpr qint64 kMaxHeaderText = 4096;
    qint64 length = 0;
    for (int i = 0; ok && i < 3; ++i)
        ok = read.skipTextWithin(kMaxHeaderText, &length);
    ok = ok && read.integer(&header.entries);
    if (!ok || header.entries < 0) {
        *error = QStringLiteral("the archive header is cut short");
        if (cutShort)
            *cutShort = !ok && f.atEnd();
        return std::nullopt;
    }
    header.intSize = intSize;
    header.offSize = offSize;
    header.tocStart = f.pos();
    return header;
}

PgArchiveTocSize measurePgArchiveToc(const QString &file, const PgArchiveHeader &header, qint64 maxBytes,
                                     const std::function<bool()> &stop)
{
    // What pg_restore allocates beside the texts: an entry's own record, and each text's block.
    constexpr qint64 kEntryBytes = 512;
    constexpr qint64 kTextBytes = 32;
    PgArchiveTocSize size;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(header.tocStart))
        return size;
    HeaderReader read(f);
    read.setIntSize(header.intSize);
    const int minor = header.versionMinor;
    using Result = PgArchiveTocSize::Result;
    const auto text = [&](Result *failed) {
        qint64 length = 0;
        if (!read.skipTextWithin(maxBytes - size.bytes, &length)) {
            *failed = length > maxBytes - size.bytes ? Result::TooLarge : Result::Cut;
            return false;
        }
        size.bytes += std::max<qint64>(length, 0) + kTextBytes;
        return true;
    };
    for (qint64 entry = 0; entry < header.entries; ++entry) {
        if (stop && stop()) {
            size.result = Result::Stopped;
            return size;
        }
        size.bytes += kEntryBytes;
        qint64 number = 0;
        Result failed = Result::Cut;
        // Dump id, whether it had data; table oid, oid, tag, description; section.
        bool ok = read.integer(&number) && read.integer(&number);
        for (int i = 0; ok && i < 4; ++i)
            ok = text(&failed);
        ok = ok && read.integer(&number);
        // Definition, drop and copy statements, schema, tablespace, table access method (1.14).
        for (int i = 0; ok && i < (minor >= 14 ? 6 : 5); ++i)
            ok = text(&failed);
        if (ok && minor >= 16) // the relation's kind
            ok = read.integer(&number);
        // Owner, "with oids".
        for (int i = 0; ok && i < 2; ++i)
            ok = text(&failed);
        // Dependencies: texts up to one of negative length.
        qint64 length = 0;
        while (ok) {
            if (!read.skipTextWithin(maxBytes - size.bytes, &length)) {
                failed = length > maxBytes - size.bytes ? Result::TooLarge : Result::Cut;
                ok = false;
            } else if (length < 0) {
                break;
            } else {
                size.bytes += length + kTextBytes;
            }
        }
        // Where its data is: a flag byte and the offset.
        ok = ok && read.skip(1 + header.offSize);
        if (ok && size.bytes > maxBytes) {
            failed = Result::TooLarge;
            ok = false;
        }
        if (!ok) {
            size.result = failed;
            return size;
        }
    }
    size.result = Result::Fits;
    size.end = f.pos();
    return size;
}

PgArchiveRows::PgArchiveRows(QString file, const QStringList &tables, qint64 maxEntries)
    : m_file(std::move(file)), m_maxEntries(maxEntries)
{
    for (const QString &table : tables)
        m_ourTables << table.toLower();
}

bool PgArchiveRows::refuse(PgArchiveProblem problem)
{
    m_problem = std::move(problem);
    return false;
}

bool PgArchiveRows::open(const std::function<bool()> &stop)
{
    QString error;
    bool cutShort = false;
    const std::optional<PgArchiveHeader> header = readPgArchiveHeader(m_file, &error, &cutShort);
    if (!header)
        return refuse(
            {cutShort ? PgArchiveProblem::Kind::CutShort : PgArchiveProblem::Kind::NotAnArchive, {}, 0, 0, error});
    if (header->entries > m_maxEntries)
        return refuse({PgArchiveProblem::Kind::TooManyEntries,
                       {},
                       0,
                       m_maxEntries,
                       QStringLiteral("%1 entries").arg(header->entries)});
    // pg_restore holds the whole table of contents, so its size is known before it runs.
    const PgArchiveTocSize toc = measurePgArchiveToc(m_file, *header, kMaxPgArchiveTocBytes, stop);
    switch (toc.result) {
    case PgArchiveTocSize::Result::Fits: break;
    case PgArchiveTocSize::Result::Stopped: return refuse({PgArchiveProblem::Kind::Stopped, {}, 0, 0, {}});
    case PgArchiveTocSize::Result::Cut:
        return refuse(
            {PgArchiveProblem::Kind::CutShort, {}, 0, 0, QStringLiteral("its table of contents is cut short")});
    case PgArchiveTocSize::Result::TooLarge:
        return refuse({PgArchiveProblem::Kind::TocTooLarge,
                       {},
                       0,
                       kMaxPgArchiveTocBytes,
                       QStringLiteral("more than %1 bytes").arg(toc.bytes)});
    }

    // The listing is read as it comes and left at the cap, whatever the header said.
    PgRestorePipe pipe;
    if (!pipe.start({QStringLiteral("--list"), m_file}, kSmallRunMemory, &error))
        return refuse({PgArchiveProblem::Kind::ToolFailed, {}, 0, 0, error});
    // "<dump id>; <catalog oid> <oid> <type> <schema> <name> <owner>"
    static const QRegularExpression entry(QStringLiteral("^(\\d+); \\d+ \\d+ (TABLE DATA|SEQUENCE SET) (.*)$"));
    LineReader lines(pipe);
    QByteArray line;
    qint64 entries = 0;
    QSet<QString> sequences;
    while (true) {
        const LineReader::Result got = lines.next(&line, stop);
        if (got == LineReader::Result::End)
            break;
        if (got == LineReader::Result::TooLong)
            return refuse(
                {PgArchiveProblem::Kind::NotAnArchive, {}, 0, 0, QStringLiteral("a line of its listing is too long")});
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (++entries > m_maxEntries)
            return refuse({PgArchiveProblem::Kind::TooManyEntries, {}, 0, m_maxEntries, QStringLiteral("listing")});
        const QRegularExpressionMatch m = entry.match(QString::fromUtf8(line));
        if (!m.hasMatch())
            continue;
        // Schema, name and owner: a name of ours has no blank in it.
        const QStringList words = m.captured(3).split(QLatin1Char(' '));
        if (words.size() != 3 || words.at(0) != QLatin1String("public"))
            continue;
        const int dumpId = m.captured(1).toInt();
        const QString &name = words.at(1);
        if (m.captured(2) == QLatin1String("SEQUENCE SET")) {
            if (!sequences.contains(name)) {
                sequences.insert(name);
                m_sequenceSetEntries.push_back(dumpId);
            }
            continue;
        }
        if (!m_ourTables.contains(name))
            continue;
        if (m_dataEntries.contains(name))
            return refuse({PgArchiveProblem::Kind::TwoEntries, name, 0, 0, {}});
        m_dataEntries.insert(name, dumpId);
        m_tableOrder << name;
    }
    if (pipe.stopped())
        return refuse({PgArchiveProblem::Kind::Stopped, {}, 0, 0, {}});
    if (!pipe.succeeded(&error))
        return refuse({PgArchiveProblem::Kind::ToolFailed, {}, 0, 0, error});
    return true;
}

namespace {

// Starts pg_restore on the given entries alone, writing their SQL to the pipe.
bool startEntries(PgRestorePipe &pipe, const QString &archive, const std::vector<int> &dumpIds, rlim_t memory,
                  QString *error)
{
    const QString list = pipe.file(QStringLiteral("entries.list"));
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    for (const int id : dumpIds)
        file.write(QByteArray::number(id) + '\n');
    file.close();
    return pipe.start(
        {QStringLiteral("--data-only"), QStringLiteral("--use-list=") + list, QStringLiteral("--file=-"), archive},
        memory, error);
}

} // namespace

// One pg_restore run of an entry, read line by line.
struct PgArchiveRows::EntryRun {
    PgRestorePipe pipe;
    LineReader lines{pipe};
};

PgArchiveRows::~PgArchiveRows() = default;

std::unique_ptr<PgArchiveRows::EntryRun> PgArchiveRows::startTableRun(const QString &name, bool forRows)
{
    if (!m_dataEntries.contains(name)) {
        refuse({PgArchiveProblem::Kind::NotCopyData, name, 0, 0, QStringLiteral("no data entry")});
        return nullptr;
    }
    auto run = std::make_unique<EntryRun>();
    QString error;
    if (!startEntries(run->pipe, m_file, {m_dataEntries.value(name)}, forRows ? kRowsRunMemory : kSmallRunMemory,
                      &error)) {
        refuse({PgArchiveProblem::Kind::ToolFailed, name, 0, 0, error});
        return nullptr;
    }
    return run;
}

bool PgArchiveRows::readUpToRows(const QString &name, EntryRun &run, QStringList *columns,
                                 const std::function<bool()> &stop)
{
    const auto problem = [&](PgArchiveProblem::Kind kind, const QString &detail) {
        return refuse({kind, name, 0, 0, detail});
    };
    // Before the rows: pg_restore's frame, the encoding it states, then the COPY line.
    QByteArray line;
    QString error;
    bool utf8 = false;
    while (true) {
        const LineReader::Result got = run.lines.next(&line, stop);
        if (got == LineReader::Result::TooLong)
            return problem(PgArchiveProblem::Kind::LineTooLong, QStringLiteral("before the rows"));
        if (got == LineReader::Result::End) {
            if (run.pipe.stopped())
                return problem(PgArchiveProblem::Kind::Stopped, {});
            if (!run.pipe.succeeded(&error))
                return problem(PgArchiveProblem::Kind::ToolFailed, error);
            // pg_dump writes a COPY for every table, an empty one too: an entry without one
            // holds INSERT statements (or nothing that is data).
            return problem(PgArchiveProblem::Kind::InsertFormat, QStringLiteral("no COPY of its rows"));
        }
        if (line.startsWith("SET client_encoding = ")) {
            if (line != "SET client_encoding = 'UTF8';")
                return problem(PgArchiveProblem::Kind::NotUtf8, shown(line));
            utf8 = true;
            continue;
        }
        if (line.startsWith("INSERT INTO "))
            return problem(PgArchiveProblem::Kind::InsertFormat, {});
        if (line.startsWith("COPY ")) {
            QString copied;
            if (!parseCopyHeader(line, &copied, columns) || copied != name)
                return problem(PgArchiveProblem::Kind::NotCopyData, shown(line));
            break;
        }
        if (!isScriptFrame(line))
            return problem(PgArchiveProblem::Kind::NotCopyData, shown(line));
    }
    if (!utf8)
        return problem(PgArchiveProblem::Kind::NotUtf8, QStringLiteral("no encoding stated"));
    return true;
}

bool PgArchiveRows::readColumns(QHash<QString, QStringList> *columns, const std::function<bool()> &stop)
{
    columns->clear();
    // Each run costs mostly pg_restore's start; a few started together overlap those (each of
    // them up to its memory limit: six keep them all well within the restore's budget).
    constexpr qsizetype kRunsAtOnce = 6;
    // A table's output up to this size is kept whole (at most this much a table of ours).
    constexpr qsizetype kKeptOutputBytes = qsizetype{256} * 1024;
    for (qsizetype first = 0; first < m_tableOrder.size(); first += kRunsAtOnce) {
        std::vector<std::unique_ptr<EntryRun>> runs;
        const QStringList batch = m_tableOrder.mid(first, kRunsAtOnce);
        for (const QString &name : batch) {
            runs.push_back(startTableRun(name, false));
            if (!runs.back())
                return false;
            runs.back()->pipe.keepOutput(kKeptOutputBytes);
        }
        for (qsizetype i = 0; i < batch.size(); ++i) {
            EntryRun &run = *runs[size_t(i)];
            QStringList named;
            if (!readUpToRows(batch.at(i), run, &named, stop))
                return false;
            columns->insert(batch.at(i), named);
            // A small table's whole output is kept, so that its rows need no run of their own;
            // whatever it holds is read and checked by readRows as if it came from the pipe.
            QByteArray chunk;
            while (run.pipe.keptWhole() && run.pipe.read(&chunk, stop)) {
            }
            if (run.pipe.stopped())
                return refuse({PgArchiveProblem::Kind::Stopped, batch.at(i), 0, 0, {}});
            QString error;
            if (run.pipe.keptWhole() && run.pipe.succeeded(&error))
                m_keptOutputs.insert(batch.at(i), run.pipe.kept());
        }
    }
    return true;
}

bool PgArchiveRows::readRows(const QString &table, const std::function<bool(const QStringList &columns)> &header,
                             const std::function<bool(const PgCopyRow &row)> &row, const std::function<bool()> &stop)
{
    const QString name = table.toLower();
    const auto problem = [&](PgArchiveProblem::Kind kind, qint64 at, const QString &detail) {
        return refuse({kind, name, at, 0, detail});
    };
    std::unique_ptr<EntryRun> run;
    if (m_keptOutputs.contains(name)) {
        run = std::make_unique<EntryRun>();
        run->pipe.replay(m_keptOutputs.value(name));
    } else {
        run = startTableRun(name, true);
    }
    if (!run)
        return false;
    PgRestorePipe &pipe = run->pipe;
    LineReader &lines = run->lines;
    QByteArray line;
    QString error;
    QStringList columns;
    if (!readUpToRows(name, *run, &columns, stop))
        return false;
    if (header && !header(columns))
        return false;

    // The rows, up to "\.".
    PgCopyDecoder decoder;
    decoder.setMaxFields(columns.size());
    decoder.feed(lines.takeRest());
    PgCopyRow values;
    bool ended = false;
    while (!ended) {
        switch (decoder.next(&values)) {
        case PgCopyDecoder::Step::Row:
            if (values.size() != size_t(columns.size()))
                return problem(PgArchiveProblem::Kind::NotCopyData, decoder.rows(),
                               QStringLiteral("%1 values for %2 columns").arg(values.size()).arg(columns.size()));
            m_currentPlainLine = decoder.plainLine();
            if (row && !row(values)) {
                m_currentPlainLine = {};
                return false;
            }
            m_currentPlainLine = {};
            break;
        case PgCopyDecoder::Step::NeedMore: {
            QByteArray chunk;
            if (pipe.read(&chunk, stop))
                decoder.feed(chunk);
            else if (pipe.stopped())
                return problem(PgArchiveProblem::Kind::Stopped, decoder.rows(), {});
            else if (!pipe.succeeded(&error)) // a cut archive, not a cut COPY
                return problem(PgArchiveProblem::Kind::ToolFailed, decoder.rows(), error);
            else
                decoder.finishInput();
            break;
        }
        case PgCopyDecoder::Step::End: ended = true; break;
        case PgCopyDecoder::Step::Error:
            return problem(decoder.lineTooLong() ? PgArchiveProblem::Kind::LineTooLong
                                                 : PgArchiveProblem::Kind::NotCopyData,
                           decoder.rows() + 1, decoder.error());
        }
    }

    // After the rows only pg_restore's closing frame.
    lines.unread(decoder.remaining());
    while (true) {
        const LineReader::Result got = lines.next(&line, stop);
        if (got == LineReader::Result::End)
            break;
        if (got == LineReader::Result::TooLong)
            return problem(PgArchiveProblem::Kind::LineTooLong, 0, QStringLiteral("after the rows"));
        if (line.startsWith("SET ") || !isScriptFrame(line))
            return problem(PgArchiveProblem::Kind::NotCopyData, 0, QStringLiteral("after the rows: ") + shown(line));
    }
    if (pipe.stopped())
        return problem(PgArchiveProblem::Kind::Stopped, 0, {});
    if (!pipe.succeeded(&error))
        return problem(PgArchiveProblem::Kind::ToolFailed, 0, error);
    return true;
}

bool PgArchiveRows::readCounters(QHash<QString, Counter> *counters, const std::function<bool()> &stop)
{
    counters->clear();
    if (m_sequenceSetEntries.empty())
        return true;
    PgRestorePipe pipe;
    QString error;
    if (!startEntries(pipe, m_file, m_sequenceSetEntries, kSmallRunMemory, &error))
        return refuse({PgArchiveProblem::Kind::ToolFailed, {}, 0, 0, error});
    static const QRegularExpression setval(
        QStringLiteral("^SELECT pg_catalog\\.setval\\('public\\.([a-z_][a-z0-9_$]*)', (\\d{1,18}), (true|false)\\);$"));
    LineReader lines(pipe);
    QByteArray line;
    while (true) {
        const LineReader::Result got = lines.next(&line, stop);
        if (got == LineReader::Result::End)
            break;
        if (got == LineReader::Result::TooLong)
            return refuse({PgArchiveProblem::Kind::BadCounter, {}, 0, 0, QStringLiteral("a line is too long")});
        if (isScriptFrame(line))
            continue;
        const QRegularExpressionMatch m = setval.match(QString::fromUtf8(line));
        if (!m.hasMatch())
            return refuse({PgArchiveProblem::Kind::BadCounter, {}, 0, 0, shown(line)});
        counters->insert(m.captured(1), {m.captured(2).toLongLong(), m.captured(3) == QLatin1String("true")});
    }
    if (pipe.stopped())
        return refuse({PgArchiveProblem::Kind::Stopped, {}, 0, 0, {}});
    if (!pipe.succeeded(&error))
        return refuse({PgArchiveProblem::Kind::ToolFailed, {}, 0, 0, error});
    return true;
}

} // namespace core
