#include "platform/report/TemplateFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

namespace platform::report {

namespace {

QString paperName(Paper paper) { return paper == Paper::Letter ? QStringLiteral("Letter") : QStringLiteral("A4"); }
QString orientationName(Orientation o) { return o == Orientation::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"); }
QString hAlignName(HAlign a)
{
    return a == HAlign::Center ? QStringLiteral("center") : a == HAlign::Right ? QStringLiteral("right") : QStringLiteral("left");
}
QString vAlignName(VAlign a)
{
    return a == VAlign::Top ? QStringLiteral("top") : a == VAlign::Bottom ? QStringLiteral("bottom") : QStringLiteral("center");
}
QString colorName(const QColor &c) { return c.isValid() ? c.name(QColor::HexRgb) : QString(); }

QJsonArray rectArray(const QRectF &r) { return {r.x(), r.y(), r.width(), r.height()}; }

QJsonObject objectJson(const TextObject &o)
{
    QString sides;
    if (o.frame.left) sides += QLatin1Char('L');
    if (o.frame.top) sides += QLatin1Char('T');
    if (o.frame.right) sides += QLatin1Char('R');
    if (o.frame.bottom) sides += QLatin1Char('B');
    return QJsonObject{
        {"name", o.name},
        {"rect", rectArray(o.rect)},
        {"text", o.text},
        {"font", QJsonObject{{"family", o.font.family}, {"size", o.font.pointSize}, {"bold", o.font.bold},
                             {"italic", o.font.italic}, {"underline", o.font.underline}, {"color", colorName(o.font.color)}}},
        {"align", hAlignName(o.hAlign)},
        {"valign", vAlignName(o.vAlign)},
        {"frame", QJsonObject{{"sides", sides}, {"width", o.frame.width}}},
        {"background", colorName(o.background)},
        {"wordWrap", o.wordWrap},
        {"decimals", o.decimals},
        {"checkMark", o.checkMark},
        {"visible", o.visible},
    };
}

QJsonObject bandJson(const Band &b)
{
    QJsonArray objects;
    for (const TextObject &o : b.objects)
        objects.append(objectJson(o));
    return QJsonObject{
        {"kind", bandKindName(b.kind)}, {"name", b.name}, {"height", b.height}, {"groupField", b.groupField},
        {"repeatOnNewPage", b.repeatOnNewPage}, {"startNewPage", b.startNewPage}, {"stretch", b.stretch},
        {"visible", b.visible}, {"objects", objects},
    };
}

// Reads values of one JSON object; the first value of a wrong kind is kept as the error.
class Reader {
public:
    Reader(const QJsonObject &json, QString owner, TemplateError &error) : m_json(json), m_owner(std::move(owner)), m_error(error) {}

    bool ok() const { return !m_error; }

    template <class T>
    void get(const char *key, T &out)
    {
        const QJsonValue v = m_json.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull() || m_error)
            return;
        if constexpr (std::is_same_v<T, bool>) {
            if (!v.isBool())
                return fail(key);
            out = v.toBool();
        } else if constexpr (std::is_same_v<T, QString>) {
            if (!v.isString())
                return fail(key);
            out = v.toString();
        } else if constexpr (std::is_same_v<T, int>) {
            if (!v.isDouble())
                return fail(key);
            out = v.toInt();
        } else {
            if (!v.isDouble() || !std::isfinite(v.toDouble()))
                return fail(key);
            out = v.toDouble();
        }
    }
    void color(const char *key, QColor &out)
    {
        QString text = out.isValid() ? out.name() : QString();
        get(key, text);
        if (m_error)
            return;
        if (text.isEmpty()) {
            out = QColor();
            return;
        }
        const QColor c = QColor::fromString(text);
        if (!c.isValid())
            return fail(key);
        out = c;
    }
    void rect(const char *key, QRectF &out)
    {
        const QJsonValue v = m_json.value(QLatin1String(key));
        if (v.isUndefined() || m_error)
            return;
        const QJsonArray a = v.toArray();
        if (!v.isArray() || a.size() != 4)
            return fail(key);
        for (const QJsonValue &n : a)
            if (!n.isDouble())
                return fail(key);
        out = QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
        if (out.width() < 0 || out.height() < 0)
            return fail(key);
    }
    template <class E>
    void choice(const char *key, E &out, std::initializer_list<std::pair<const char *, E>> names)
    {
        QString text;
        get(key, text);
        if (m_error || text.isEmpty())
            return;
        for (const auto &[n, value] : names)
            if (text.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
                out = value;
                return;
            }
        fail(key);
    }
    QJsonObject child(const char *key)
    {
        const QJsonValue v = m_json.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isObject())
            fail(key);
        return v.toObject();
    }
    void fail(const char *key)
    {
        if (m_error)
            return;
        m_error.kind = TemplateError::Kind::BadValue;
        m_error.object = m_owner;
        m_error.detail = QLatin1String(key);
    }

private:
    const QJsonObject &m_json;
    QString m_owner;
    TemplateError &m_error;
};

bool readObject(const QJsonObject &json, TextObject &o, TemplateError &error)
{
    o.name = json.value(QLatin1String("name")).toString();
    Reader r(json, o.name, error);
    r.get("name", o.name);
    r.rect("rect", o.rect);
    r.get("text", o.text);
    const QJsonObject font = r.child("font");
    Reader f(font, o.name, error);
    f.get("family", o.font.family);
    f.get("size", o.font.pointSize);
    f.get("bold", o.font.bold);
    f.get("italic", o.font.italic);
    f.get("underline", o.font.underline);
    f.color("color", o.font.color);
    if (!o.font.color.isValid())
        o.font.color = Qt::black;
    if (o.font.pointSize <= 0 || o.font.pointSize > 200)
        f.fail("size");
    r.choice("align", o.hAlign, {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}});
    r.choice("valign", o.vAlign, {{"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}});
    const QJsonObject frame = r.child("frame");
    Reader fr(frame, o.name, error);
    QString sides;
    fr.get("sides", sides);
    fr.get("width", o.frame.width);
    o.frame.left = sides.contains(QLatin1Char('L'), Qt::CaseInsensitive);
    o.frame.top = sides.contains(QLatin1Char('T'), Qt::CaseInsensitive);
    o.frame.right = sides.contains(QLatin1Char('R'), Qt::CaseInsensitive);
    o.frame.bottom = sides.contains(QLatin1Char('B'), Qt::CaseInsensitive);
    r.color("background", o.background);
    r.get("wordWrap", o.wordWrap);
    r.get("decimals", o.decimals);
    if (o.decimals > 10)
        r.fail("decimals");
    r.get("checkMark", o.checkMark);
    r.get("visible", o.visible);
    return !error;
}

bool readBand(const QJsonObject &json, Band &b, TemplateError &error)
{
    b.name = json.value(QLatin1String("name")).toString();
    Reader r(json, b.name, error);
    QString kind;
    r.get("kind", kind);
    if (!bandKindFromName(kind, b.kind))
        r.fail("kind");
    r.get("height", b.height);
    if (b.height < 0)
        r.fail("height");
    r.get("groupField", b.groupField);
    r.get("repeatOnNewPage", b.repeatOnNewPage);
    r.get("startNewPage", b.startNewPage);
    r.get("stretch", b.stretch);
    r.get("visible", b.visible);
    const QJsonValue objects = json.value(QLatin1String("objects"));
    if (!objects.isUndefined() && !objects.isArray())
        r.fail("objects");
    for (const QJsonValue &v : objects.toArray()) {
        if (error)
            return false;
        if (!v.isObject()) {
            r.fail("objects");
            return false;
        }
        TextObject o;
        if (!readObject(v.toObject(), o, error))
            return false;
        b.objects.push_back(std::move(o));
    }
    return !error;
}

// Whether bytes that are no valid JSON still look like a template of ours (cut short, edited badly).
bool looksLikeOurs(const QByteArray &bytes)
{
    const QByteArray head = bytes.left(512).trimmed();
    return head.startsWith('{') && head.contains(kFormatName);
}

} // namespace

QByteArray templateToJson(const ReportTemplate &tmpl)
{
    QJsonArray bands;
    for (const Band &b : tmpl.bands)
        bands.append(bandJson(b));
    const Margins &m = tmpl.page.margins;
    const QJsonObject root{
        {"name", tmpl.name},
        {"page", QJsonObject{{"paper", paperName(tmpl.page.paper)},
                             {"orientation", orientationName(tmpl.page.orientation)},
                             {"margins", QJsonArray{m.left, m.top, m.right, m.bottom}}}},
        {"bands", bands},
    };
    // The format and version open the file, so that even a file cut short is recognised as ours.
    QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Indented);
    json.insert(json.indexOf('{') + 1, QByteArray("\n    \"format\": \"") + kFormatName + "\",\n    \"version\": "
                                           + QByteArray::number(kFormatVersion) + ",");
    return json;
}

std::optional<ReportTemplate> templateFromJson(const QByteArray &json, const QString &file, TemplateError &error)
{
    error = {};
    error.file = file;
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        error.kind = looksLikeOurs(json) ? TemplateError::Kind::Damaged : TemplateError::Kind::NotATemplate;
        error.detail = parse.errorString();
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(kFormatName)) {
        error.kind = TemplateError::Kind::NotATemplate;
        return std::nullopt;
    }
    const QJsonValue version = root.value(QLatin1String("version"));
    if (!version.isDouble()) {
        error.kind = TemplateError::Kind::Damaged;
        error.detail = QStringLiteral("version");
        return std::nullopt;
    }
    if (version.toInt() > kFormatVersion) {
        error.kind = TemplateError::Kind::NewerVersion;
        error.detail = QString::number(version.toInt());
        return std::nullopt;
    }

    ReportTemplate tmpl;
    Reader r(root, QString(), error);
    r.get("name", tmpl.name);
    const QJsonObject page = r.child("page");
    Reader p(page, QString(), error);
    p.choice("paper", tmpl.page.paper, {{"A4", Paper::A4}, {"Letter", Paper::Letter}});
    p.choice("orientation", tmpl.page.orientation, {{"portrait", Orientation::Portrait}, {"landscape", Orientation::Landscape}});
    const QJsonValue margins = page.value(QLatin1String("margins"));
    if (!margins.isUndefined()) {
        const QJsonArray a = margins.toArray();
        if (!margins.isArray() || a.size() != 4 || !a[0].isDouble() || !a[1].isDouble() || !a[2].isDouble() || !a[3].isDouble())
            p.fail("margins");
        else
            tmpl.page.margins = {a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble()};
    }
    const QJsonValue bands = root.value(QLatin1String("bands"));
    if (!bands.isArray())
        r.fail("bands");
    for (const QJsonValue &v : bands.toArray()) {
        if (error)
            break;
        Band b;
        if (!v.isObject())
            r.fail("bands");
        else if (readBand(v.toObject(), b, error))
            tmpl.bands.push_back(std::move(b));
    }
    if (error) {
        error.file = file;
        return std::nullopt;
    }
    return tmpl;
}

std::optional<ReportTemplate> loadTemplate(const QString &path, TemplateError &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = {TemplateError::Kind::CannotRead, path, QString(), file.errorString()};
        return std::nullopt;
    }
    return templateFromJson(file.readAll(), path, error);
}

std::optional<ReportTemplate> loadOrCreateTemplate(const QString &path, const QByteArray &builtIn, TemplateError &error)
{
    if (!QFile::exists(path)) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(builtIn) != builtIn.size() || !file.commit()) {
            error = {TemplateError::Kind::CannotWrite, path, QString(), file.errorString()};
            return std::nullopt;
        }
    }
    return loadTemplate(path, error);
}

bool saveTemplate(const ReportTemplate &tmpl, const QString &path, TemplateError &error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(templateToJson(tmpl)) < 0 || !file.commit()) {
        error = {TemplateError::Kind::CannotWrite, path, QString(), file.errorString()};
        return false;
    }
    error = {};
    return true;
}

} // namespace platform::report
