#pragma once

// JSON pieces shared by the report layer's own file formats (templates, prepared reports): the
// header, the page setup, fonts, alignments, and a reader that keeps the first wrong value.

#include "platform/report/ReportTemplate.h"
#include "platform/report/TemplateFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <optional>
#include <type_traits>

namespace platform::report::json {

QString hAlignName(HAlign a);
QString vAlignName(VAlign a);
QString colorName(const QColor &c); // empty for an invalid colour
QJsonArray rectArray(const QRectF &r);
QJsonObject pageJson(const PageSetup &page);
QJsonObject fontJson(const FontSpec &font);

// A number of the file that must be a whole number (a version, an index, a count of decimals):
// 0.5, 1e300 and 4294967297 are not ints.
bool isInt(const QJsonValue &v);

// The document with "format" and "version" as its first keys, so that even a file cut short is
// recognised as ours.
QByteArray withHeader(const QJsonObject &root, const char *format, int version, QJsonDocument::JsonFormat layout);
// The root object when `bytes` are a document of that format no newer than `version`; else the
// error (not ours, damaged, newer) naming `file`.
std::optional<QJsonObject> readHeader(const QByteArray &bytes, const char *format, int version, const QString &file,
                                      TemplateError &error);

// Reads values of one JSON object; the first value of a wrong kind is kept as the error
// (BadValue, `owner` as the object, the key as the detail).
class Reader {
public:
    Reader(const QJsonObject &json, QString owner, TemplateError &error) : m_json(json), m_owner(std::move(owner)), m_error(error) {}

    bool ok() const { return !m_error; }

    // Leaves `out` as it is when the key is missing or null.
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
            if (!isInt(v))
                return fail(key);
            out = int(v.toDouble());
        } else {
            if (!v.isDouble() || !std::isfinite(v.toDouble()))
                return fail(key);
            out = v.toDouble();
        }
    }
    void color(const char *key, QColor &out);
    void rect(const char *key, QRectF &out); // four numbers, no negative size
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
    void hAlign(const char *key, HAlign &out);
    void vAlign(const char *key, VAlign &out);
    QJsonObject child(const char *key);
    // The array under the key; a missing one fails when `required`, one of more than `cap` items
    // fails as too large (so that a small file cannot make millions of pages).
    QJsonArray array(const char *key, bool required, int cap);
    void fail(const char *key);
    void tooMany(const char *key, int cap);

private:
    const QJsonObject &m_json;
    QString m_owner;
    TemplateError &m_error;
};

// Both leave what the JSON does not name as it is; the first wrong value is the error.
void readPage(const QJsonObject &json, const QString &owner, PageSetup &page, TemplateError &error);
void readFont(const QJsonObject &json, const QString &owner, FontSpec &font, TemplateError &error);

} // namespace platform::report::json
