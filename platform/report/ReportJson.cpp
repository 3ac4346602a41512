/*
 * Writes and reads the JSON pieces shared by the report file formats. The writers turn enums,
 * colours, rects, page setup and fonts into JSON values, and withHeader splices "format" and
 * "version" in front of the serialized root. readHeader checks those two keys before the rest of
 * the root is read; Reader then reads one object's keys into fields, with every failure going to
 * one TemplateError that keeps only the first BadValue or TooMany. get, color and rect skip their
 * read once an error is set, leaving their outputs as they were.
 */
#include "platform/report/ReportJson.h"

#include <limits>

namespace platform::report::json {

namespace {

// Any paper other than Letter is written as A4.
QString paperName(Paper paper) { return paper == Paper::Letter ? QStringLiteral("Letter") : QStringLiteral("A4"); }
QString orientationName(Orientation o) { return o == Orientation::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"); }

// Whether bytes that are no valid JSON still look like a file of that format (cut short, edited badly).
bool looksLikeFormat(const QByteArray &bytes, const char *format)
{
    // Only the first 512 bytes are searched, which works because withHeader writes the format name
    // first.
    const QByteArray head = bytes.left(512).trimmed();
    return head.startsWith('{') && head.contains(format);
}

} // namespace

bool isInt(const QJsonValue &v)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // 4294967297 is whole but above the int maximum and fails; NaN and infinities fail isfinite.
    return std::isfinite(d) && d == std::trunc(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max();
}

QString hAlignName(HAlign a)
{
    return a == HAlign::Center ? QStringLiteral("center") : a == HAlign::Right ? QStringLiteral("right") : QStringLiteral("left");
}

QString vAlignName(VAlign a)
{
    return a == VAlign::Top ? QStringLiteral("top") : a == VAlign::Bottom ? QStringLiteral("bottom") : QStringLiteral("center");
}

// An invalid colour is written as an empty string, which Reader::color reads back as an invalid
// colour.
QString colorName(const QColor &c) { return c.isValid() ? c.name(QColor::HexRgb) : QString(); }

QJsonArray rectArray(const QRectF &r) { return {r.x(), r.y(), r.width(), r.height()}; }

QJsonObject pageJson(const PageSetup &page)
{
    const Margins &m = page.margins;
    return QJsonObject{{"paper", paperName(page.paper)},
                       {"orientation", orientationName(page.orientation)},
                       {"margins", QJsonArray{m.left, m.top, m.right, m.bottom}}};
}

QJsonObject fontJson(const FontSpec &font)
{
    return QJsonObject{{"family", font.family}, {"size", font.pointSize}, {"bold", font.bold},
                       {"italic", font.italic}, {"underline", font.underline}, {"color", colorName(font.color)}};
}

QByteArray withHeader(const QJsonObject &root, const char *format, int version, QJsonDocument::JsonFormat layout)
{
    QByteArray json = QJsonDocument(root).toJson(layout);
    const QByteArray header = layout == QJsonDocument::Indented
        ? QByteArray("\n    \"format\": \"") + format + "\",\n    \"version\": " + QByteArray::number(version) + ","
        : QByteArray("\"format\":\"") + format + "\",\"version\":" + QByteArray::number(version) + ",";
    // The header is spliced as text right after the first '{', so "format" and "version" lead
    // whatever key order the serializer gives the root.
    json.insert(json.indexOf('{') + 1, header);
    return json;
}

std::optional<QJsonObject> readHeader(const QByteArray &bytes, const char *format, int version, const QString &file,
                                      TemplateError &error)
{
    // Resets the error and sets the file first, so every failure below names the file.
    error = {};
    error.file = file;
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        // Unparseable bytes that still start with '{' and mention the format count as Damaged;
        // anything else is NotATemplate.
        error.kind = looksLikeFormat(bytes, format) ? TemplateError::Kind::Damaged : TemplateError::Kind::NotATemplate;
        error.detail = parse.errorString();
        return std::nullopt;
    }
    QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(format)) {
        error.kind = TemplateError::Kind::NotATemplate;
        return std::nullopt;
    }
    // Versions count from 1; a version that is no whole number in range is no version at all
    // (toInt read 1e30, 1.9 and 4294967297 as readable ones).
    const QJsonValue written = root.value(QLatin1String("version"));
    // A version above kMaxFormatVersion counts as damage; one within it but above this reader's
    // `version` is reported as NewerVersion below.
    if (!isInt(written) || written.toInt() < 1 || written.toInt() > kMaxFormatVersion) {
        error.kind = TemplateError::Kind::Damaged;
        error.detail = QStringLiteral("version");
        return std::nullopt;
    }
    if (written.toInt() > version) {
        error.kind = TemplateError::Kind::NewerVersion;
        error.detail = QString::number(written.toInt());
        return std::nullopt;
    }
    return root;
}

void Reader::color(const char *key, QColor &out)
{
    // Seeded with the current colour so a missing key keeps it, while an empty string clears it.
    QString text = out.isValid() ? out.name() : QString();
    get(key, text);
    if (m_error)
        return;
    if (text.isEmpty()) {
        out = QColor();
        return;
    }
    // fromString accepts colour names as well as hex; unknown text fails the key.
    const QColor c = QColor::fromString(text);
    if (!c.isValid())
        return fail(key);
    out = c;
}

void Reader::rect(const char *key, QRectF &out)
{
    const QJsonValue v = m_json.value(QLatin1String(key));
    // Unlike get, a null value is not skipped here: it fails below as not an array.
    if (v.isUndefined() || m_error)
        return;
    const QJsonArray a = v.toArray();
    if (!v.isArray() || a.size() != 4)
        return fail(key);
    for (const QJsonValue n : a)
        if (!n.isDouble())
            return fail(key);
    out = QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
    // A zero width or height is allowed; only negative sizes fail.
    if (out.width() < 0 || out.height() < 0)
        return fail(key);
}

void Reader::hAlign(const char *key, HAlign &out)
{
    choice(key, out, {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}});
}

void Reader::vAlign(const char *key, VAlign &out)
{
    choice(key, out, {{"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}});
}

QJsonObject Reader::child(const char *key)
{
    const QJsonValue v = m_json.value(QLatin1String(key));
    // A missing key yields an empty object so the caller keeps its defaults; a non-object fails
    // and also yields an empty object.
    if (!v.isUndefined() && !v.isObject())
        fail(key);
    return v.toObject();
}

QJsonArray Reader::array(const char *key, bool required, int cap)
{
    const QJsonValue v = m_json.value(QLatin1String(key));
    // Missing fails only when required; present but not an array always fails. With cap 100000,
    // 100001 entries give TooMany with limit 100000.
    if (v.isUndefined() ? required : !v.isArray()) {
        fail(key);
        return {};
    }
    QJsonArray a = v.toArray();
    if (a.size() > cap) {
        tooMany(key, cap);
        return {};
    }
    return a;
}

void Reader::tooMany(const char *key, int cap)
{
    if (m_error)
        return;
    m_error.kind = TemplateError::Kind::TooMany;
    m_error.object = m_owner;
    m_error.detail = QLatin1String(key);
    m_error.limit = cap;
}

// Only the first failure is kept; a later one returns without touching the error.
void Reader::fail(const char *key)
{
    if (m_error)
        return;
    m_error.kind = TemplateError::Kind::BadValue;
    m_error.object = m_owner;
    m_error.detail = QLatin1String(key);
}

void readPage(const QJsonObject &json, const QString &owner, PageSetup &page, TemplateError &error)
{
    Reader p(json, owner, error);
    p.choice("paper", page.paper, {{"A4", Paper::A4}, {"Letter", Paper::Letter}});
    p.choice("orientation", page.orientation, {{"portrait", Orientation::Portrait}, {"landscape", Orientation::Landscape}});
    const QJsonValue margins = json.value(QLatin1String("margins"));
    if (!margins.isUndefined()) {
        const QJsonArray a = margins.toArray();
        // Exactly four numbers, taken as left, top, right, bottom, the order pageJson writes.
        if (!margins.isArray() || a.size() != 4 || !a[0].isDouble() || !a[1].isDouble() || !a[2].isDouble() || !a[3].isDouble())
            p.fail("margins");
        else
            page.margins = {a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble()};
    }
}

void readFont(const QJsonObject &json, const QString &owner, FontSpec &font, TemplateError &error)
{
    Reader f(json, owner, error);
    f.get("family", font.family);
    f.get("size", font.pointSize);
    f.get("bold", font.bold);
    f.get("italic", font.italic);
    f.get("underline", font.underline);
    f.color("color", font.color);
    // A missing or empty colour becomes black.
    if (!font.color.isValid())
        font.color = Qt::black;
    // The size must lie in (0, 200], whether it came from the JSON or was left as it was.
    if (font.pointSize <= 0 || font.pointSize > 200)
        f.fail("size");
}

} // namespace platform::report::json
