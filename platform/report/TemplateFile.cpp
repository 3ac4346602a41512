/*
 * Writes report templates as indented JSON under a format header, and reads them back.
 * templateFromJson checks the header, then reads the page, each band and each band's text objects
 * through Readers that all record faults in one shared TemplateError; the loops stop once it is
 * set. loadTemplate and loadOrCreateTemplate add file access, and saveTemplate writes through
 * saveFile, reporting failure as CannotWrite.
 */
#include "platform/report/TemplateFile.h"

#include "platform/MadeFiles.h"
#include "platform/report/ReportJson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace platform::report {

namespace {

using json::colorName;
using json::hAlignName;
using json::Reader;
using json::rectArray;
using json::vAlignName;

QJsonObject objectJson(const TextObject &o)
{
    // Frame sides are stored as letters in the order L, T, R, B, so a fully framed object gives
    // "LTRB" and an unframed one an empty string.
    QString sides;
    if (o.frame.left) sides += QLatin1Char('L');
    if (o.frame.top) sides += QLatin1Char('T');
    if (o.frame.right) sides += QLatin1Char('R');
    if (o.frame.bottom) sides += QLatin1Char('B');
    return QJsonObject{
        {"name", o.name},
        {"rect", rectArray(o.rect)},
        {"text", o.text},
        {"font", json::fontJson(o.font)},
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

bool readObject(const QJsonObject &json, TextObject &o, TemplateError &error)
{
    // The name is taken before the Reader is made so that the Reader, and any fault it records,
    // carries the object's name.
    o.name = json.value(QLatin1String("name")).toString();
    Reader r(json, o.name, error);
    r.get("name", o.name);
    r.rect("rect", o.rect);
    r.get("text", o.text);
    json::readFont(r.child("font"), o.name, o.font, error);
    r.hAlign("align", o.hAlign);
    r.vAlign("valign", o.vAlign);
    const QJsonObject frame = r.child("frame");
    Reader fr(frame, o.name, error);
    QString sides;
    fr.get("sides", sides);
    fr.get("width", o.frame.width);
    // Sides are found by letter in any order or case, so "bt" frames the bottom and top only.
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
    // The Readers, the font reader and the frame Reader all write to the same error, so a fault
    // anywhere in the object makes this false.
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
    // The array is capped at kMaxBandObjects, and error is checked before each element, so reading
    // stops at the first failed object.
    for (const QJsonValue v : r.array("objects", false, kMaxBandObjects)) {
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

} // namespace

QByteArray templateToJson(const ReportTemplate &tmpl)
{
    QJsonArray bands;
    for (const Band &b : tmpl.bands)
        bands.append(bandJson(b));
    const QJsonObject root{{"name", tmpl.name}, {"page", json::pageJson(tmpl.page)}, {"bands", bands}};
    return json::withHeader(root, kFormatName, kFormatVersion, QJsonDocument::Indented);
}

std::optional<ReportTemplate> templateFromJson(const QByteArray &json, const QString &file, TemplateError &error)
{
    const std::optional<QJsonObject> parsed = json::readHeader(json, kFormatName, kFormatVersion, file, error);
    if (!parsed)
        return std::nullopt;
    const QJsonObject &root = *parsed;

    ReportTemplate tmpl;
    Reader r(root, QString(), error);
    r.get("name", tmpl.name);
    json::readPage(r.child("page"), QString(), tmpl.page, error);
    // A band that fails is not added and leaves error set, so the next pass breaks; a non-object
    // entry is reported on "bands" the same way.
    for (const QJsonValue v : r.array("bands", true, kMaxTemplateBands)) {
        if (error)
            break;
        Band b;
        if (!v.isObject())
            r.fail("bands");
        else if (readBand(v.toObject(), b, error))
            tmpl.bands.push_back(std::move(b));
    }
    // Faults found while reading bands and objects are stamped with the file here, once for all of
    // them.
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
        // The fields are kind, file, object and detail; the open failure's text becomes the
        // detail.
        error = {TemplateError::Kind::CannotRead, path, QString(), file.errorString()};
        return std::nullopt;
    }
    return templateFromJson(file.readAll(), path, error);
}

std::optional<ReportTemplate> loadOrCreateTemplate(const QString &path, const QByteArray &builtIn, TemplateError &error)
{
    // Only a missing path is written; an existing file, even a damaged one, is read as it is, and
    // its faults are reported by loadTemplate.
    if (!QFile::exists(path)) {
        if (QString why; !saveFile(path, builtIn, &why)) {
            error = {TemplateError::Kind::CannotWrite, path, QString(), why};
            return std::nullopt;
        }
    }
    return loadTemplate(path, error);
}

bool saveTemplate(const ReportTemplate &tmpl, const QString &path, TemplateError &error)
{
    if (QString why; !saveFile(path, templateToJson(tmpl), &why)) {
        error = {TemplateError::Kind::CannotWrite, path, QString(), why};
        return false;
    }
    // Success clears any earlier error, so a caller may test error alone.
    error = {};
    return true;
}

} // namespace platform::report
