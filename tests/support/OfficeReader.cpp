#include "support/OfficeReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

namespace testsupport {

namespace {

QString run(const QString &program, const QStringList &args, int timeoutMs, bool &ok)
{
    QProcess p;
    p.start(program, args);
    ok = p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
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
        if (r.isStartElement() && r.name() == QLatin1String("table") && !inTable) {
            inTable = true;
        } else if (r.isEndElement() && r.name() == QLatin1String("table") && inTable) {
            break;
        } else if (inTable && r.isStartElement() && r.name() == QLatin1String("table-row")) {
            const int repeat = r.attributes().value(QLatin1String("table:number-rows-repeated")).toInt();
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
            if (repeat < 1)
                repeat = 1;
            if (repeat > 50)
                repeat = 1; // the empty rest of a row
            for (int i = 0; i < repeat && !sheet.empty(); ++i)
                sheet.back().push_back(cell);
        }
    }
    for (auto &row : sheet)
        while (!row.empty() && row.back().type.isEmpty() && row.back().text.isEmpty())
            row.pop_back();
    while (!sheet.empty() && sheet.back().empty())
        sheet.pop_back();
    return sheet;
}

} // namespace

bool officeAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

bool popplerAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

std::optional<OfficeSheet> readSheetWithOffice(const QString &xlsxPath, QString &error)
{
    QTemporaryDir work;
    // A profile of its own, so that tests running at the same time do not meet in one.
    const QString profile = QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    bool ok = false;
    run(QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"),
         QStringLiteral("fods"), QStringLiteral("--outdir"), work.path(), xlsxPath},
        120000, ok);
    QFile out(work.filePath(QFileInfo(xlsxPath).completeBaseName() + QStringLiteral(".fods")));
    if (!ok || !out.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("LibreOffice could not read ") + xlsxPath;
        return std::nullopt;
    }
    return parseFods(out.readAll());
}

std::optional<QString> convertWithOffice(const QString &path, const QString &filter, const QString &outDir,
                                         QString &error)
{
    QTemporaryDir work;
    const QString profile = QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    bool ok = false;
    run(QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"),
         filter, QStringLiteral("--outdir"), outDir, path},
        120000, ok);
    const QString extension = filter.section(QLatin1Char(':'), 0, 0);
    const QString out = QDir(outDir).filePath(QFileInfo(path).completeBaseName() + QLatin1Char('.') + extension);
    if (!ok || !QFileInfo::exists(out)) {
        error = QStringLiteral("LibreOffice could not convert ") + path;
        return std::nullopt;
    }
    return out;
}

std::optional<PdfFacts> readPdf(const QString &pdfPath, QString &error)
{
    bool ok = false;
    const QString info = run(QStringLiteral("pdfinfo"), {pdfPath}, 30000, ok);
    if (!ok) {
        error = QStringLiteral("pdfinfo could not read ") + pdfPath;
        return std::nullopt;
    }
    PdfFacts facts;
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    if (const auto m = size.match(info); m.hasMatch()) {
        facts.widthPt = m.captured(1).toDouble();
        facts.heightPt = m.captured(2).toDouble();
    }
    if (const auto m = pages.match(info); m.hasMatch())
        facts.pages = m.captured(1).toInt();
    facts.text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")}, 30000, ok);
    if (!ok) {
        error = QStringLiteral("pdftotext could not read ") + pdfPath;
        return std::nullopt;
    }
    return facts;
}

} // namespace testsupport
