/*
 * Drives LibreOffice and poppler's command-line tools for tests. readSheetsWithOffice converts
 * workbooks to flat ODF spreadsheets and parses each one's first table into rows of typed text
 * cells. convertWithOffice converts one file with a given filter, and readPdf reads a PDF's page
 * size, page count and text. Each LibreOffice run works in its own copy of a profile that is built
 * once, by a real conversion under a lock file, in a folder kept across runs. run() wraps every
 * program with a time limit and a readable reason for failure.
 */
#include "support/OfficeReader.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <unistd.h>

namespace testsupport {

namespace {

// LibreOffice is waited for with room to spare: its first start in a new profile took over 120 s
// beside the sanitizer shards where it takes 16 s alone, and a conversion slows alike. The limits
// only end a start that hangs.
constexpr int kOfficeFirstStartLimitMs = 600000;
constexpr int kOfficeConversionLimitMs = 300000;

QString seconds(qint64 ms)
{
    // Milliseconds as seconds with one decimal: 1234 gives "1.2 s".
    return QString::number(double(ms) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

// Runs a program to its end or to the time limit. `failure` says how a run that did not end well
// ended: a time-out with its limit and the time taken, a start that failed, a signal or an exit code.
QString run(const QString &program, const QStringList &args, int timeoutMs, bool &ok, QString *failure = nullptr)
{
    QElapsedTimer took;
    took.start();
    QProcess p;
    p.start(program, args);
    const bool ended = p.waitForFinished(timeoutMs);
    // Success needs a normal exit with code 0 within the limit. On success `failure` is set to an
    // empty string.
    ok = ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    QString why;
    // A process still running at the limit is killed and reaped here, so none outlives the call.
    if (!ended && p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        why = QStringLiteral("timed out: it did not end within the limit of %1 and was stopped after %2")
                  .arg(seconds(timeoutMs), seconds(took.elapsed()));
    } else if (p.error() == QProcess::FailedToStart) {
        why = QStringLiteral("it could not be started: ") + p.errorString();
    } else if (!ok && p.exitStatus() == QProcess::CrashExit) {
        why = QStringLiteral("it was ended by a signal after ") + seconds(took.elapsed());
    } else if (!ok) {
        why = QStringLiteral("it ended with exit code %1 after %2").arg(p.exitCode()).arg(seconds(took.elapsed()));
    }
    if (!ok) {
        // Only the last 500 bytes of standard error are kept, so a long log cannot swamp the
        // message.
        const QByteArray errors = p.readAllStandardError().trimmed();
        if (!errors.isEmpty())
            why += QStringLiteral("; it said: ") + QString::fromLocal8Bit(errors.right(500));
    }
    if (failure)
        *failure = why;
    // Standard output is returned even when the run failed.
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The cells of the first table of a flat ODF spreadsheet.
OfficeSheet parseFods(const QByteArray &xml)
{
    OfficeSheet sheet;
    QXmlStreamReader r(xml);
    bool inTable = false;
    while (!r.atEnd()) {
        r.readNext();
        // Only the first table is read: the loop stops at its end tag, so later sheets are
        // ignored.
        if (r.isStartElement() && r.name() == QLatin1String("table") && !inTable) {
            inTable = true;
        } else if (r.isEndElement() && r.name() == QLatin1String("table") && inTable) {
            break;
        } else if (inTable && r.isStartElement() && r.name() == QLatin1String("table-row")) {
            const int repeat = r.attributes().value(QLatin1String("table:number-rows-repeated")).toInt();
            // A repeated row still adds only one row.
            Q_UNUSED(repeat); // repeated rows are empty ones
            sheet.emplace_back();
        } else if (inTable && r.isStartElement() && r.name() == QLatin1String("table-cell")) {
            OfficeCell cell;
            cell.type = r.attributes().value(QLatin1String("office:value-type")).toString();
            // LibreOffice reads an .xlsx Boolean as TRUE() or FALSE(), and types FALSE() a number.
            const auto formula = r.attributes().value(QLatin1String("table:formula"));
            if (formula == QLatin1String("of:=TRUE()") || formula == QLatin1String("of:=FALSE()"))
                cell.type = QStringLiteral("boolean");
            int repeat = r.attributes().value(QLatin1String("table:number-columns-repeated")).toInt();
            QString text;
            // Walks the cell's inner elements down to its own end tag, so the outer loop never
            // sees that tag. Paragraphs after the first are joined with a newline, and
            // whitespace-only text is dropped.
            int depth = 1;
            while (depth > 0 && !r.atEnd()) {
                r.readNext();
                if (r.isStartElement()) {
                    ++depth;
                    if (r.name() == QLatin1String("p") && !text.isEmpty())
                        text += QLatin1Char('\n');
                } else if (r.isEndElement()) {
                    --depth;
                } else if (r.isCharacters() && !r.isWhitespace()) {
                    text += r.text();
                }
            }
            cell.text = text;
            // A missing or unreadable count reads as 0 and means one cell. A count above 50 is
            // taken as padding and kept only once.
            if (repeat < 1)
                repeat = 1;
            if (repeat > 50)
                repeat = 1; // the empty rest of a row
            // Cells met before any row has begun are dropped.
            for (int i = 0; i < repeat && !sheet.empty(); ++i)
                sheet.back().push_back(cell);
        }
    }
    // Trailing cells with neither a type nor text are removed, and then trailing empty rows, so
    // padding left by repeats does not show.
    for (auto &row : sheet)
        while (!row.empty() && row.back().type.isEmpty() && row.back().text.isEmpty())
            row.pop_back();
    while (!sheet.empty() && sheet.back().empty())
        sheet.pop_back();
    return sheet;
}

// Copies a folder tree; false when a part could not be copied.
bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    // Hidden entries are included and subfolders are walked. Folders are made and files copied,
    // and the first failure ends the copy.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(path);
        // QFile::copy does not overwrite, so `to` must not already hold these files.
        const bool ok = it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(path, target);
        if (!ok)
            return false;
    }
    return true;
}

// The profile that every start copies, built by the first start of the run that needs it.
QString builtProfile(QString &error)
{
    // A folder named in the environment wins; otherwise there is one folder per user ID in the
    // temporary folder.
    QString home = qEnvironmentVariable("PALVENORA_OFFICE_PROFILE");
    if (home.isEmpty())
        home = QDir::tempPath() + QStringLiteral("/palvenora-office-profile-") + QString::number(getuid());
    if (!QDir().mkpath(home)) {
        error = QStringLiteral("cannot make the LibreOffice profile folder ") + home;
        return {};
    }
    QString profile = home + QStringLiteral("/profile");
    QLockFile lock(home + QStringLiteral("/lock"));
    lock.setStaleLockTime(0);
    // lock() waits while another process holds the lock, and this process keeps it until the
    // function returns. So only one first start runs at a time, and those that waited find the
    // finished profile.
    if (!lock.lock()) {
        error = QStringLiteral("cannot lock the LibreOffice profile folder ") + home;
        return {};
    }
    // A profile counts as built once its user folder exists.
    if (QFileInfo::exists(profile + QStringLiteral("/user")))
        return profile;
    // Built aside and renamed, so that a start killed half-way leaves no half-built profile.
    const QString building = home + QStringLiteral("/building");
    QDir(building).removeRecursively();
    // A real conversion, so that the profile holds what a conversion sets up on first use.
    QTemporaryDir scratch;
    QFile sample(scratch.filePath(QStringLiteral("sample.csv")));
    // If the sample cannot be written, the first start is skipped and that failure is reported.
    bool ok = sample.open(QIODevice::WriteOnly) && sample.write("a,b\n1,2\n") > 0;
    sample.close();
    QString failure = QStringLiteral("cannot write a sample file into ") + scratch.path();
    if (ok)
        run(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(building).toString(),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("fods"),
             QStringLiteral("--outdir"), scratch.path(), sample.fileName()},
            kOfficeFirstStartLimitMs, ok, &failure);
    // Clears a profile folder left without its user folder, so the rename can take its place.
    QDir(profile).removeRecursively();
    if (ok && !QFileInfo::exists(building + QStringLiteral("/user")))
        failure = QStringLiteral("it ended but made no profile");
    else if (ok && !QDir().rename(building, profile))
        failure = QStringLiteral("cannot rename it to ") + profile;
    else if (ok)
        return profile;
    error = QStringLiteral("LibreOffice's first start, which builds its profile in ") + building
        + QStringLiteral(", failed: ") + failure;
    return {};
}

// Runs one LibreOffice conversion of `inputs` to `filter` into `outDir`, in a copy of the built
// profile inside `work`.
bool runOffice(const QTemporaryDir &work, const QString &filter, const QString &outDir, const QStringList &inputs,
               QString &error)
{
    const QString built = builtProfile(error);
    if (built.isEmpty())
        return false;
    // Each conversion gets its own copy inside `work`, so parallel LibreOffice runs never share a
    // profile.
    const QString profile = work.filePath(QStringLiteral("profile"));
    if (!copyTree(built, profile)) {
        error = QStringLiteral("cannot copy the LibreOffice profile into ") + profile;
        return false;
    }
    bool ok = false;
    QString failure;
    // The inputs come after the options, and all of them are converted by this one run.
    run(QStringLiteral("soffice"),
        QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                    QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"),
                    outDir}
            + inputs,
        kOfficeConversionLimitMs, ok, &failure);
    if (!ok)
        error = QStringLiteral("LibreOffice could not convert ") + inputs.join(QStringLiteral(", "))
            + QStringLiteral(": ") + failure;
    return ok;
}

} // namespace

bool officeAvailable()
{
    // Only a PATH lookup; whether the program actually runs is not checked.
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

bool popplerAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

std::optional<std::vector<OfficeSheet>> readSheetsWithOffice(const QStringList &xlsxPaths, QString &error)
{
    QStringList baseNames;
    for (const QString &path : xlsxPaths) {
        const QString baseName = QFileInfo(path).completeBaseName();
        // LibreOffice names each output after the input's complete base name, so a/book.xlsx and
        // b/book.xlsx would both write book.fods. Such a list is refused before anything runs.
        if (baseNames.contains(baseName)) {
            error = QStringLiteral("two workbooks named ") + baseName + QStringLiteral(" in one LibreOffice read");
            return std::nullopt;
        }
        baseNames << baseName;
    }
    QTemporaryDir work;
    if (!runOffice(work, QStringLiteral("fods"), work.path(), xlsxPaths, error))
        return std::nullopt;
    std::vector<OfficeSheet> sheets;
    for (qsizetype i = 0; i < xlsxPaths.size(); ++i) {
        // Outputs are read back in the order of `xlsxPaths`, and a missing one fails the whole
        // read.
        QFile out(work.filePath(baseNames[i] + QStringLiteral(".fods")));
        if (!out.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("LibreOffice could not read ") + xlsxPaths[i];
            return std::nullopt;
        }
        sheets.push_back(parseFods(out.readAll()));
    }
    return sheets;
}

std::optional<OfficeSheet> readSheetWithOffice(const QString &xlsxPath, QString &error)
{
    auto sheets = readSheetsWithOffice({xlsxPath}, error);
    if (!sheets)
        return std::nullopt;
    // One path in, so the list holds exactly one sheet.
    return std::move(sheets->front());
}

std::optional<QString> convertWithOffice(const QString &path, const QString &filter, const QString &outDir,
                                         QString &error)
{
    QTemporaryDir work;
    // The extension is the filter's part before any colon: "pdf:calc_pdf_Export" gives "pdf", and
    // `out` becomes outDir/<base>.pdf.
    const QString extension = filter.section(QLatin1Char(':'), 0, 0);
    const QString out = QDir(outDir).filePath(QFileInfo(path).completeBaseName() + QLatin1Char('.') + extension);
    if (!runOffice(work, filter, outDir, {path}, error))
        return std::nullopt;
    // A run that succeeds but leaves no such file still counts as a failure.
    if (!QFileInfo::exists(out)) {
        error = QStringLiteral("LibreOffice made no ") + out + QStringLiteral(" from ") + path;
        return std::nullopt;
    }
    return out;
}

std::optional<PdfFacts> readPdf(const QString &pdfPath, QString &error)
{
    bool ok = false;
    QString failure;
    // Each poppler tool gets 30 s.
    const QString info = run(QStringLiteral("pdfinfo"), {pdfPath}, 30000, ok, &failure);
    if (!ok) {
        error = QStringLiteral("pdfinfo could not read ") + pdfPath + QStringLiteral(": ") + failure;
        return std::nullopt;
    }
    PdfFacts facts;
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    // A line such as "Page size: 595.28 x 841.89 pts" gives 595.28 and 841.89. A field that
    // pdfinfo does not print keeps its value from the freshly made PdfFacts.
    if (const auto m = size.match(info); m.hasMatch()) {
        facts.widthPt = m.captured(1).toDouble();
        facts.heightPt = m.captured(2).toDouble();
    }
    if (const auto m = pages.match(info); m.hasMatch())
        facts.pages = m.captured(1).toInt();
    // -layout keeps the page's columns in the text, and "-" sends it to standard output, which run
    // returns.
    facts.text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")}, 30000, ok,
                     &failure);
    if (!ok) {
        error = QStringLiteral("pdftotext could not read ") + pdfPath + QStringLiteral(": ") + failure;
        return std::nullopt;
    }
    return facts;
}

} // namespace testsupport
