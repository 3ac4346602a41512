// .xlsx workbooks: the zip package through libzip, its XML parts through QXmlStreamReader.

#include "platform/spreadsheet/SheetReaderParts.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <memory>
#include <zip.h>

namespace platform::spreadsheet::detail {

namespace {

// How much of the package has been inflated, against its budget, and who is told how far it is.
struct Inflation {
    // Lowered by every byte inflated from any part. PartDevice stops handing out data once it
    // reaches zero.
    qint64 budget = 0;    // bytes left
    // add divides by this. Package keeps it at 1 or more.
    qint64 expected = 1;  // the parts' stated sizes together (a guide for the percentage only)
    // Bytes inflated so far, across every part.
    qint64 done = 0;
    // Points at the callback given to Package, which belongs to the caller of readXlsxSheet and
    // outlives the reading.
    const SheetProgress *progress = nullptr;
    // Starts at -1 so that the first add reports even 0 percent.
    int lastPercent = -1;
    bool stopped = false;

    void add(qint64 bytes)
    {
        budget -= bytes;
        done += bytes;
        // Capped at 99 because the stated sizes are only a guide. With 150 of an expected 200
        // bytes it shows 75, and it never passes 99 even when the parts inflate to more than they
        // state.
        const int percent = int(qMin<qint64>(99, done * 100 / qMax<qint64>(1, expected)));
        // The callback is called only when the percentage changes, so a part read in many small
        // chunks does not call it for each chunk.
        if (progress && *progress && percent != lastPercent) {
            lastPercent = percent;
            // A false answer stays set: readData checks it first, so every later read of any part
            // fails.
            stopped = !(*progress)(percent);
        }
    }
};

// A part of the package inflated as it is read, so that only the XML reader's buffer is held. Every
// part read counts against one budget: a package whose parts inflate beyond it is refused rather
// than read on, whatever sizes its directory states.
class PartDevice final : public QIODevice {
public:
    // Opens itself read-only at once so that QXmlStreamReader can read from it directly. It owns
    // the zip file handle and closes it when destroyed.
    PartDevice(zip_file_t *file, Inflation &inflation) : file_(file), inflation_(inflation) { open(QIODevice::ReadOnly); }
    ~PartDevice() override { zip_fclose(file_); }
    // Sequential because the inflated stream cannot seek.
    bool isSequential() const override { return true; }
    bool overBudget() const { return overBudget_; }
    // The stop flag lives in the shared Inflation, so a stop seen while reading one part is seen
    // by every part.
    bool stopped() const { return inflation_.stopped; }
    const QString &damage() const { return damage_; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (inflation_.stopped)
            return -1;
        // Once the budget is spent, no more data is handed out.
        if (inflation_.budget <= 0) {
            // One byte more tells a part that ends exactly at the budget from one that goes on.
            char probe;
            if (zip_fread(file_, &probe, 1) > 0)
                overBudget_ = true;
            // Returning -1 makes the XML reader stop with an error. partReadWell checks overBudget
            // first, so this is reported as a refusal, not as bad XML.
            return overBudget_ ? -1 : 0;
        }
        // A read never asks for more than the budget left, so the budget reaches zero exactly
        // rather than going below it. With 100 bytes left and a 16 KB buffer, only 100 bytes are
        // read.
        const zip_int64_t got = zip_fread(file_, data, static_cast<zip_uint64_t>(qMin(maxSize, inflation_.budget)));
        if (got < 0) {
            // The zip library's message is kept so that partReadWell can name the damage.
            damage_ = QString::fromUtf8(zip_file_strerror(file_));
            return -1;
        }
        inflation_.add(got);
        // When the callback has just asked to stop, this read fails even though its bytes were
        // inflated and counted.
        return inflation_.stopped ? -1 : got;
    }
    // Writes always fail because the device is read-only.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *file_;
    Inflation &inflation_;
    bool overBudget_ = false;
    QString damage_;
};

// Owns the open zip archive and the one Inflation that every part opened from it shares, so all
// parts draw on a single budget and a single progress count.
class Package {
public:
    Package(const QString &path, qint64 inflatedBudget, const SheetProgress &progress)
    {
        inflation_.budget = inflatedBudget;
        inflation_.progress = &progress;
        int code = 0;
        // The archive is opened read-only, and the destructor drops it with zip_discard without
        // writing anything.
        archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!archive_) {
            zip_error_t zerr;
            zip_error_init_with_code(&zerr, code);
            // A failed open leaves archive_ null and the message in error_. isOpen then tells the
            // caller to stop before any part is asked for.
            error_ = QStringLiteral("the .xlsx file cannot be opened: %1").arg(QString::fromUtf8(zip_error_strerror(&zerr)));
            zip_error_fini(&zerr);
            return;
        }
        // The expected total sums the sizes the directory states, each capped at the budget, and
        // then caps the sum at the budget too. Parts stated at 10 MB and 40 MB with a 32 MB budget
        // give min(10 + 32, 32) = 32 MB. This only steers the percentage; the budget is applied to
        // the bytes actually inflated.
        qint64 stated = 0;
        const zip_int64_t entries = zip_get_num_entries(archive_, 0);
        for (zip_int64_t i = 0; i < entries; ++i) {
            zip_stat_t st;
            if (zip_stat_index(archive_, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
                stated += qint64(qMin<zip_uint64_t>(st.size, zip_uint64_t(inflatedBudget)));
        }
        inflation_.expected = qMax<qint64>(1, qMin(stated, inflatedBudget));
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

    // The part to read; null when it is missing (`error` stays empty) or cannot be opened (`error` set).
    std::unique_ptr<PartDevice> part(const QString &name, QString &error)
    {
        const QByteArray utf8 = name.toUtf8();
        // Locating the name first tells a missing part, which leaves error untouched, from one
        // that exists but cannot be opened.
        if (zip_name_locate(archive_, utf8.constData(), 0) < 0)
            return nullptr;
        zip_file_t *file = zip_fopen(archive_, utf8.constData(), 0);
        if (!file) {
            error = QStringLiteral("the part %1 of the .xlsx file cannot be read: %2")
                        .arg(name, QString::fromUtf8(zip_strerror(archive_)));
            return nullptr;
        }
        // Each device holds this package's Inflation by reference, so the Package must outlive
        // every part it hands out.
        return std::make_unique<PartDevice>(file, inflation_);
    }

private:
    zip_t *archive_ = nullptr;
    QString error_;
    Inflation inflation_;
};

// Whether reading the part ended well; the cause in `outcome` when not.
bool partReadWell(const PartDevice &part, const QString &name, const QXmlStreamReader &xml, qint64 maxInflated,
                  ReadOutcome &outcome)
{
    // The device checks come before the XML check. A stop or a spent budget makes a read fail, and
    // the XML reader then reports an error too; checking these first names the true cause.
    if (part.stopped()) {
        outcome.stop();
        return false;
    }
    if (part.overBudget()) {
        outcome.refuse(SheetRefusal::TooMuchData,
                       QStringLiteral("the parts of the .xlsx file inflate to more than %1 bytes").arg(maxInflated));
        return false;
    }
    if (!part.damage().isEmpty()) {
        outcome.error = QStringLiteral("the part %1 of the .xlsx file is damaged: %2").arg(name, part.damage());
        return false;
    }
    // The line number is the XML reader's, counted within the inflated part.
    if (xml.hasError()) {
        outcome.error = QStringLiteral("the part %1 of the .xlsx file is not valid XML (line %2: %3)")
                            .arg(name)
                            .arg(xml.lineNumber())
                            .arg(xml.errorString());
        return false;
    }
    return true;
}

// Where the first worksheet lives and which date system the workbook uses.
struct WorkbookFacts {
    // A package path as resolveTarget gives it, with no leading slash.
    QString firstSheetPart;
    bool system1904 = false;
};

QString resolveTarget(const QString &target)
{
    // An absolute target loses its leading slash: "/xl/worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml".
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    // A relative target is taken from xl/, and a leading "./" collapses: "./worksheets/sheet1.xml"
    // gives "xl/worksheets/sheet1.xml".
    QString path = QStringLiteral("xl/") + target;
    path.replace(QStringLiteral("/./"), QStringLiteral("/"));
    return path;
}

// The part's reader, or nullopt with the cause: `missing` when the part is not in the package.
std::unique_ptr<PartDevice> openPart(Package &package, const QString &name, const QString &missing, ReadOutcome &outcome)
{
    // package.part writes to outcome.error only when the part exists but cannot be opened. An
    // empty error here therefore means the part is absent, and the caller's missing text is used.
    auto part = package.part(name, outcome.error);
    if (!part && outcome.error.isEmpty())
        outcome.error = missing;
    return part;
}

std::optional<WorkbookFacts> readWorkbook(Package &package, const SheetLimits &limits, ReadOutcome &outcome)
{
    const QString bookName = QStringLiteral("xl/workbook.xml");
    const auto book = openPart(package, bookName,
                               QStringLiteral("the file is a zip package but not an Excel workbook (no %1)").arg(bookName),
                               outcome);
    if (!book)
        return std::nullopt;
    WorkbookFacts facts;
    QString firstSheetId;
    // Only two facts are taken from workbook.xml: the date1904 flag and the relationship id of the
    // first sheet element in document order.
    QXmlStreamReader xml(book.get());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            const auto value = xml.attributes().value(QLatin1String("date1904"));
            // "1" and "true" switch the 1904 system on. Any other value, or no attribute, leaves
            // the 1900 system.
            facts.system1904 = value == QLatin1String("1") || value == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet") && firstSheetId.isEmpty()) {
            // Attributes are matched by local name, so the namespaced relationship id is found
            // whatever its prefix.
            for (const auto &attribute : xml.attributes())
                if (attribute.name() == QLatin1String("id"))
                    firstSheetId = attribute.value().toString();
        }
    }
    // Read failures are checked only after the loop, because a failing device just ends the loop
    // through atEnd.
    if (!partReadWell(*book, bookName, xml, limits.maxInflatedBytes, outcome))
        return std::nullopt;
    if (firstSheetId.isEmpty()) {
        outcome.error = QStringLiteral("the workbook has no worksheet");
        return std::nullopt;
    }
    const QString relsName = QStringLiteral("xl/_rels/workbook.xml.rels");
    const auto rels = openPart(package, relsName, QStringLiteral("the workbook has no %1").arg(relsName), outcome);
    if (!rels)
        return std::nullopt;
    QXmlStreamReader relsXml(rels.get());
    while (!relsXml.atEnd()) {
        // The Relationship whose Id equals the first sheet's id names the sheet part. If several
        // share that Id, the last one read wins.
        if (relsXml.readNext() == QXmlStreamReader::StartElement && relsXml.name() == QLatin1String("Relationship")
            && relsXml.attributes().value(QLatin1String("Id")) == firstSheetId)
            facts.firstSheetPart = resolveTarget(relsXml.attributes().value(QLatin1String("Target")).toString());
    }
    if (!partReadWell(*rels, relsName, relsXml, limits.maxInflatedBytes, outcome))
        return std::nullopt;
    if (facts.firstSheetPart.isEmpty()) {
        outcome.error = QStringLiteral("the workbook names no part for its first worksheet");
        return std::nullopt;
    }
    return facts;
}

// The text of an <si> or <is>: its <t> and its runs' <t>, without phonetic runs.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    // The end tag to stop at is the element the caller has just read, si or is, so this must be
    // called right after that start element.
    const QString end = xml.name().toString();
    // A depth count, so that t elements inside phonetic runs are skipped even when nested. Without
    // it, phonetic readings would be glued onto the visible text.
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
    // Rich-text runs are joined: runs holding "Ab" and "c" give "Abc".
    return text;
}

// The shared texts; a sheet cannot use more of them than it has cells.
bool readSharedStrings(Package &package, const SheetLimits &limits, QStringList &strings, ReadOutcome &outcome)
{
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    const auto data = package.part(name, outcome.error);
    if (!data)
        return outcome.error.isEmpty(); // a workbook without texts has none
    QXmlStreamReader xml(data.get());
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si")) {
            // Each si is checked before it is added, so at most maxCells texts are held, and the
            // item that would take index maxCells refuses the workbook.
            if (strings.size() >= limits.maxCells) {
                outcome.refuse(SheetRefusal::TooManyStrings,
                               QStringLiteral("the workbook has more than %1 shared texts").arg(limits.maxCells));
                return false;
            }
            // A text's position in the list is the shared-string index that cells of type s give.
            strings << readStringItem(xml);
        }
    }
    return partReadWell(*data, name, xml, limits.maxInflatedBytes, outcome);
}

// For each cell style (index of <cellXfs>), whether its number format shows a date.
bool readDateStyles(Package &package, const SheetLimits &limits, std::vector<bool> &dateStyles, ReadOutcome &outcome)
{
    const QString name = QStringLiteral("xl/styles.xml");
    const auto data = package.part(name, outcome.error);
    if (!data)
        return outcome.error.isEmpty();
    // A code is looked up when its xf is met, so only numFmt elements read earlier are found. In
    // styles.xml, numFmts comes before cellXfs.
    QHash<int, QString> codes;
    bool inCellXfs = false;
    QXmlStreamReader xml(data.get());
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
                // Pushed in order, so dateStyles[i] belongs to style index i, which a cell's s
                // attribute names. A custom id with no numFmt gives an empty code and is not a
                // date.
                dateStyles.push_back(isDateFormat(id, codes.value(id)));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return partReadWell(*data, name, xml, limits.maxInflatedBytes, outcome);
}

// "BC12" -> 54 (0-based); -1 when the reference has no letters.
int columnOfReference(QStringView reference)
{
    // Letters are read as a base-26 number with no zero digit. "XFD" gives 24*676 + 6*26 + 4 =
    // 16384, less 1 = 16383, the last column kMaxColumns allows. Lowercase letters end the scan
    // like digits.
    int column = 0;
    int letters = 0;
    for (const QChar ch : reference) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            break;
        column = column * 26 + (ch.unicode() - 'A' + 1);
        // The three-letter cap also keeps column small: "ZZZ" reaches at most 18278, less 1,
        // before the range check in readSheet.
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

int rowOfReference(QStringView reference)
{
    // Skips the letters and reads the rest as a 1-based row, so "BC12" gives 11. A reference with
    // no digits, or with anything after them, gives -1.
    qsizetype i = 0;
    while (i < reference.size() && reference[i].isLetter())
        ++i;
    bool ok = false;
    const int row = reference.mid(i).toInt(&ok);
    return ok ? row - 1 : -1;
}

// The largest grid the format allows. References outside it are treated as damage, apart from the
// caller's smaller limits.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

// What cell values are resolved against. It is filled from the workbook, shared-strings and styles
// parts before the sheet is read.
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
        // A non-numeric or out-of-range shared-string index gives an empty text, which
        // SheetBuilder drops.
        return ok && index >= 0 && index < context.sharedStrings.size() ? context.sharedStrings[index] : QString();
    }
    if (type == QLatin1String("inlineStr"))
        return inlineText;
    // Booleans print as TRUE or FALSE, as a sheet shows them.
    if (type == QLatin1String("b"))
        return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // Formula strings and error values are kept as written. An empty value comes back empty, and
    // only the remaining values are parsed as numbers.
    if (type == QLatin1String("str") || type == QLatin1String("e") || value.isEmpty())
        return value;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A value that is not a number, for instance under an unknown type, passes through unchanged.
    if (!ok)
        return value;
    // A style outside the table read from styles.xml counts as not a date, so a workbook without
    // styles gives only numbers. With style 3 marked as a date, a cell with s="3" and v="45000"
    // gives a date; with s="0" it gives "45000".
    const bool isDate = style >= 0 && style < static_cast<int>(context.dateStyles.size()) && context.dateStyles[style];
    return isDate ? dateSerialText(number, context.system1904) : numberText(number);
}

std::optional<SheetRows> readSheet(PartDevice &data, const QString &name, const SheetContext &context,
                                   const SheetLimits &limits, ReadOutcome &outcome)
{
    SheetBuilder sheet(limits);
    QXmlStreamReader xml(&data);
    // nextRow numbers a row without an r attribute as the one after the previous row, and
    // nextColumn does the same for cells within a row.
    int nextRow = 0;
    int currentRow = -1;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            const auto r = xml.attributes().value(QLatin1String("r"));
            bool ok = false;
            const int number = r.toInt(&ok);
            // r is 1-based: r="5" sets currentRow to 4, and a following row without r becomes 5.
            currentRow = ok ? number - 1 : nextRow;
            nextRow = currentRow + 1;
            nextColumn = 0;
            // Rows are checked here only against the format's bounds. The caller's maxRows is
            // applied later by SheetBuilder, and only to rows with a value.
            if (currentRow < 0 || currentRow >= kMaxRows) {
                outcome.error = QStringLiteral("the worksheet has a row number out of range");
                return std::nullopt;
            }
        } else if (xml.name() == QLatin1String("c") && currentRow >= 0) {
            const auto attributes = xml.attributes();
            const QStringView reference = attributes.value(QLatin1String("r"));
            int column = reference.isEmpty() ? nextColumn : columnOfReference(reference);
            // A cell's own reference overrides the row it sits in, so the row element's number
            // only fills in for cells without one.
            const int row = reference.isEmpty() ? currentRow : rowOfReference(reference);
            if (column < 0 || column >= kMaxColumns || row < 0 || row >= kMaxRows) {
                outcome.error = QStringLiteral("the worksheet has a bad cell reference \"%1\"").arg(reference.toString());
                return std::nullopt;
            }
            // Set before the column limit is applied, so a following cell without r still counts
            // on from a skipped one.
            nextColumn = column + 1;
            if (column >= limits.maxColumns) { // a column nobody reads
                // Skipping a cell still inflates its content, so those bytes count against the
                // budget.
                xml.skipCurrentElement();
                continue;
            }
            const QString type = attributes.value(QLatin1String("t")).toString();
            bool styleOk = false;
            int style = attributes.value(QLatin1String("s")).toInt(&styleOk);
            // A missing or unreadable s attribute means style 0.
            if (!styleOk)
                style = 0;
            QString value;
            QString inlineText;
            // Reads the cell's children up to its end tag. v gives the raw value, is gives the
            // inline text, and any other child, such as a formula, is skipped.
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
            // Resolved only after the whole cell is read, so that its type, value and inline text
            // are all known.
            if (!sheet.set(row, column, cellValueText(type, value, inlineText, style, context), outcome))
                return std::nullopt;
        }
    }
    // An XML error ends the loop above at the bad spot and is reported here, and the rows gathered
    // so far are dropped with the builder.
    if (!partReadWell(data, name, xml, limits.maxInflatedBytes, outcome))
        return std::nullopt;
    return sheet.take();
}

} // namespace

bool isDateFormat(int numFmtId, const QString &formatCode)
{
    // The built-in date and time formats.
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) || (numFmtId >= 45 && numFmtId <= 47)
        || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    // Ids below 164 are built in, so one not matched above is never a date whatever code is given.
    // A custom id without a code is not a date either.
    if (numFmtId < 164 || formatCode.isEmpty())
        return false;
    // A code of the workbook's own: a date when, outside quoted text, escapes and [colour] or
    // [$-locale] brackets, it has a day, month, year, hour or second letter.
    static const QRegularExpression noise(QStringLiteral(R"("[^"]*"|\\.|\[[^\]]*\]|_.|\*.)"));
    QString code = formatCode;
    // Removing the noise first keeps letters in quoted text or colours from counting. "0.00
    // \"days\"" and "[Red]0" are not dates, while "dd/mm/yyyy" and "[Blue]hh:mm" are.
    code.remove(noise);
    static const QRegularExpression dateLetters(QStringLiteral("[dmyhsDMYHS]"));
    return code.contains(dateLetters);
}

std::optional<SheetRows> readXlsxSheet(const QString &path, const SheetLimits &limits, const SheetProgress &progress,
                                       ReadOutcome &outcome)
{
    // The package's budget is the caller's maxInflatedBytes, and it covers every part read below
    // together.
    Package package(path, limits.maxInflatedBytes, progress);
    if (!package.isOpen()) {
        outcome.error = package.error();
        return std::nullopt;
    }
    // Parts are read in a fixed order: the workbook, its relationships, the shared strings, the
    // styles, then the sheet.
    const auto facts = readWorkbook(package, limits, outcome);
    if (!facts)
        return std::nullopt;
    SheetContext context;
    context.system1904 = facts->system1904;
    // Shared strings and styles are read before the sheet because cells refer to both by index.
    // All of them draw on the same budget, so a large shared-strings part leaves less for the
    // sheet.
    if (!readSharedStrings(package, limits, context.sharedStrings, outcome)
        || !readDateStyles(package, limits, context.dateStyles, outcome))
        return std::nullopt;
    const auto data = openPart(package, facts->firstSheetPart,
                               QStringLiteral("the worksheet part %1 is missing").arg(facts->firstSheetPart), outcome);
    if (!data)
        return std::nullopt;
    return readSheet(*data, facts->firstSheetPart, context, limits, outcome);
}

} // namespace platform::spreadsheet::detail
