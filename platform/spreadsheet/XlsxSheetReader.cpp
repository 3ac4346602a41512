// .xlsx workbooks: the zip package through libzip, its XML parts through QXmlStreamReader.

#include "platform/spreadsheet/SheetReaderParts.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <zip.h>

namespace platform::spreadsheet::detail {

namespace {

// A part larger than this is refused rather than inflated into memory.
constexpr zip_uint64_t kMaxPartSize = 512ull * 1024 * 1024;

class Package {
public:
    explicit Package(const QString &path)
    {
        int code = 0;
        archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!archive_) {
            zip_error_t zerr;
            zip_error_init_with_code(&zerr, code);
            error_ = QStringLiteral("the .xlsx file cannot be opened: %1").arg(QString::fromUtf8(zip_error_strerror(&zerr)));
            zip_error_fini(&zerr);
        }
    }
    ~Package()
    {
        if (archive_)
            zip_discard(archive_);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool isOpen() const { return archive_ != nullptr; }
    const QString &error() const { return error_; }

    // The part's bytes; nullopt when it is missing (`error` stays empty) or unreadable (`error` set).
    std::optional<QByteArray> part(const QString &name, QString &error) const
    {
        const QByteArray utf8 = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(archive_, utf8.constData(), 0, &st) != 0)
            return std::nullopt;
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize) {
            error = QStringLiteral("the part %1 of the .xlsx file is too large").arg(name);
            return std::nullopt;
        }
        zip_file_t *file = zip_fopen(archive_, utf8.constData(), 0);
        if (!file) {
            error = QStringLiteral("the part %1 of the .xlsx file cannot be read: %2")
                        .arg(name, QString::fromUtf8(zip_strerror(archive_)));
            return std::nullopt;
        }
        QByteArray data(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(file, data.data(), st.size);
        const bool ok = got == static_cast<zip_int64_t>(st.size);
        if (!ok)
            error = QStringLiteral("the part %1 of the .xlsx file is damaged: %2")
                        .arg(name, QString::fromUtf8(zip_file_strerror(file)));
        zip_fclose(file);
        if (!ok)
            return std::nullopt;
        return data;
    }

private:
    zip_t *archive_ = nullptr;
    QString error_;
};

QString xmlError(const QString &part, const QXmlStreamReader &xml)
{
    return QStringLiteral("the part %1 of the .xlsx file is not valid XML (line %2: %3)")
        .arg(part)
        .arg(xml.lineNumber())
        .arg(xml.errorString());
}

// Where the first worksheet lives and which date system the workbook uses.
struct WorkbookFacts {
    QString firstSheetPart;
    bool system1904 = false;
};

QString resolveTarget(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QString path = QStringLiteral("xl/") + target;
    path.replace(QStringLiteral("/./"), QStringLiteral("/"));
    return path;
}

std::optional<WorkbookFacts> readWorkbook(const Package &package, QString &error)
{
    const QString bookName = QStringLiteral("xl/workbook.xml");
    const auto book = package.part(bookName, error);
    if (!book) {
        if (error.isEmpty())
            error = QStringLiteral("the file is a zip package but not an Excel workbook (no %1)").arg(bookName);
        return std::nullopt;
    }
    WorkbookFacts facts;
    QString firstSheetId;
    QXmlStreamReader xml(*book);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            const auto value = xml.attributes().value(QLatin1String("date1904"));
            facts.system1904 = value == QLatin1String("1") || value == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet") && firstSheetId.isEmpty()) {
            for (const auto &attribute : xml.attributes())
                if (attribute.name() == QLatin1String("id"))
                    firstSheetId = attribute.value().toString();
        }
    }
    if (xml.hasError()) {
        error = xmlError(bookName, xml);
        return std::nullopt;
    }
    if (firstSheetId.isEmpty()) {
        error = QStringLiteral("the workbook has no worksheet");
        return std::nullopt;
    }
    const QString relsName = QStringLiteral("xl/_rels/workbook.xml.rels");
    const auto rels = package.part(relsName, error);
    if (!rels) {
        if (error.isEmpty())
            error = QStringLiteral("the workbook has no %1").arg(relsName);
        return std::nullopt;
    }
    QXmlStreamReader relsXml(*rels);
    while (!relsXml.atEnd()) {
        if (relsXml.readNext() == QXmlStreamReader::StartElement && relsXml.name() == QLatin1String("Relationship")
            && relsXml.attributes().value(QLatin1String("Id")) == firstSheetId)
            facts.firstSheetPart = resolveTarget(relsXml.attributes().value(QLatin1String("Target")).toString());
    }
    if (relsXml.hasError()) {
        error = xmlError(relsName, relsXml);
        return std::nullopt;
    }
    if (facts.firstSheetPart.isEmpty()) {
        error = QStringLiteral("the workbook names no part for its first worksheet");
        return std::nullopt;
    }
    return facts;
}

// The text of an <si> or <is>: its <t> and its runs' <t>, without phonetic runs.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

bool readSharedStrings(const Package &package, QStringList &strings, QString &error)
{
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    const auto data = package.part(name, error);
    if (!data)
        return error.isEmpty(); // a workbook without texts has none
    QXmlStreamReader xml(*data);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings << readStringItem(xml);
    }
    if (xml.hasError()) {
        error = xmlError(name, xml);
        return false;
    }
    return true;
}

// For each cell style (index of <cellXfs>), whether its number format shows a date.
bool readDateStyles(const Package &package, std::vector<bool> &dateStyles, QString &error)
{
    const QString name = QStringLiteral("xl/styles.xml");
    const auto data = package.part(name, error);
    if (!data)
        return error.isEmpty();
    QHash<int, QString> codes;
    bool inCellXfs = false;
    QXmlStreamReader xml(*data);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto attributes = xml.attributes();
            if (xml.name() == QLatin1String("numFmt"))
                codes.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                             attributes.value(QLatin1String("formatCode")).toString());
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = attributes.value(QLatin1String("numFmtId")).toInt();
                dateStyles.push_back(isDateFormat(id, codes.value(id)));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    if (xml.hasError()) {
        error = xmlError(name, xml);
        return false;
    }
    return true;
}

// "BC12" -> 54 (0-based); -1 when the reference has no letters.
int columnOfReference(QStringView reference)
{
    int column = 0;
    int letters = 0;
    for (const QChar ch : reference) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            break;
        column = column * 26 + (ch.unicode() - 'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

int rowOfReference(QStringView reference)
{
    qsizetype i = 0;
    while (i < reference.size() && reference[i].isLetter())
        ++i;
    bool ok = false;
    const int row = reference.mid(i).toInt(&ok);
    return ok ? row - 1 : -1;
}

constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

struct SheetContext {
    QStringList sharedStrings;
    std::vector<bool> dateStyles;
    bool system1904 = false;
};

QString cellValueText(const QString &type, const QString &value, const QString &inlineText, int style,
                      const SheetContext &context)
{
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        return ok && index >= 0 && index < context.sharedStrings.size() ? context.sharedStrings[index] : QString();
    }
    if (type == QLatin1String("inlineStr"))
        return inlineText;
    if (type == QLatin1String("b"))
        return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == QLatin1String("str") || type == QLatin1String("e") || value.isEmpty())
        return value;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value;
    const bool isDate = style >= 0 && style < static_cast<int>(context.dateStyles.size()) && context.dateStyles[style];
    return isDate ? dateSerialText(number, context.system1904) : numberText(number);
}

std::optional<SheetRows> readSheet(const QByteArray &data, const QString &name, const SheetContext &context,
                                   QString &error)
{
    SheetRows sheet;
    QXmlStreamReader xml(data);
    int nextRow = 0;
    int currentRow = -1;
    int nextColumn = 0;
    auto setCell = [&](int row, int column, const QString &text) {
        if (text.isEmpty())
            return;
        if (sheet.size() <= static_cast<size_t>(row))
            sheet.resize(row + 1);
        QStringList &cells = sheet[row];
        while (cells.size() <= column)
            cells << QString();
        cells[column] = text;
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            const auto r = xml.attributes().value(QLatin1String("r"));
            bool ok = false;
            const int number = r.toInt(&ok);
            currentRow = ok ? number - 1 : nextRow;
            nextRow = currentRow + 1;
            nextColumn = 0;
            if (currentRow < 0 || currentRow >= kMaxRows) {
                error = QStringLiteral("the worksheet has a row number out of range");
                return std::nullopt;
            }
        } else if (xml.name() == QLatin1String("c") && currentRow >= 0) {
            const auto attributes = xml.attributes();
            const QStringView reference = attributes.value(QLatin1String("r"));
            int column = reference.isEmpty() ? nextColumn : columnOfReference(reference);
            const int row = reference.isEmpty() ? currentRow : rowOfReference(reference);
            if (column < 0 || column >= kMaxColumns || row < 0 || row >= kMaxRows) {
                error = QStringLiteral("the worksheet has a bad cell reference \"%1\"").arg(reference.toString());
                return std::nullopt;
            }
            nextColumn = column + 1;
            const QString type = attributes.value(QLatin1String("t")).toString();
            bool styleOk = false;
            int style = attributes.value(QLatin1String("s")).toInt(&styleOk);
            if (!styleOk)
                style = 0;
            QString value;
            QString inlineText;
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    if (xml.name() == QLatin1String("v"))
                        value = xml.readElementText();
                    else if (xml.name() == QLatin1String("is"))
                        inlineText = readStringItem(xml);
                    else
                        xml.skipCurrentElement();
                } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) {
                    break;
                }
            }
            setCell(row, column, cellValueText(type, value, inlineText, style, context));
        }
    }
    if (xml.hasError()) {
        error = xmlError(name, xml);
        return std::nullopt;
    }
    return sheet;
}

} // namespace

bool isDateFormat(int numFmtId, const QString &formatCode)
{
    // The built-in date and time formats.
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) || (numFmtId >= 45 && numFmtId <= 47)
        || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    if (numFmtId < 164 || formatCode.isEmpty())
        return false;
    // A code of the workbook's own: a date when, outside quoted text, escapes and [colour] or
    // [$-locale] brackets, it has a day, month, year, hour or second letter.
    static const QRegularExpression noise(QStringLiteral(R"("[^"]*"|\\.|\[[^\]]*\]|_.|\*.)"));
    QString code = formatCode;
    code.remove(noise);
    static const QRegularExpression dateLetters(QStringLiteral("[dmyhsDMYHS]"));
    return code.contains(dateLetters);
}

std::optional<SheetRows> readXlsxSheet(const QString &path, QString &error)
{
    Package package(path);
    if (!package.isOpen()) {
        error = package.error();
        return std::nullopt;
    }
    const auto facts = readWorkbook(package, error);
    if (!facts)
        return std::nullopt;
    SheetContext context;
    context.system1904 = facts->system1904;
    if (!readSharedStrings(package, context.sharedStrings, error) || !readDateStyles(package, context.dateStyles, error))
        return std::nullopt;
    const auto data = package.part(facts->firstSheetPart, error);
    if (!data) {
        if (error.isEmpty())
            error = QStringLiteral("the worksheet part %1 is missing").arg(facts->firstSheetPart);
        return std::nullopt;
    }
    auto sheet = readSheet(*data, facts->firstSheetPart, context, error);
    if (sheet)
        while (!sheet->empty() && sheet->back().isEmpty())
            sheet->pop_back();
    return sheet;
}

} // namespace platform::spreadsheet::detail
