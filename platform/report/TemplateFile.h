#pragma once

#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform::report {

// Why a template (or a saved report, PreparedReportFile) could not be read or a report not be made.
// `file` and `object` name where; the caller turns the kind into the operator's language.
struct TemplateError {
    enum class Kind {
        None,
        CannotRead,     // the file cannot be opened
        CannotWrite,    // the file cannot be written
        NotATemplate,   // some other kind of file than the one read
        Damaged,        // ours, but cut short or not valid
        NewerVersion,   // written by a newer program
        BadValue,       // an object, band or page setting of the wrong kind (detail: the key)
        UnknownName,    // an expression or group names a field or variable nobody knows (detail: the name)
        BadExpression,  // an expression that cannot be read (detail: the expression)
        TooMany,        // more items than a report can hold (object: where; detail: the key; limit)
        NotRegularFile, // a folder, device, pipe or socket in place of a file
        TooLarge        // a file larger than a report file can be (limit: the most MiB)
    };
    Kind kind = Kind::None;
    QString file;
    QString object; // object or band name; empty for the file as a whole
    QString detail;
    int limit = 0; // TooMany: the most items allowed

    explicit operator bool() const { return kind != Kind::None; }
};

// The template file format: UTF-8 JSON with the keys "format" (kFormatName) and "version".
inline constexpr const char *kFormatName = "palvenora-report-template";
inline constexpr int kFormatVersion = 1;
// Beyond any version the formats will reach: a larger number is not a version.
inline constexpr int kMaxFormatVersion = 1000000;
// Far beyond any real template; a file beyond them is refused before it costs memory.
inline constexpr int kMaxTemplateBands = 1000;
inline constexpr int kMaxBandObjects = 2000;

QByteArray templateToJson(const ReportTemplate &tmpl);
// `file` only names the source in an error.
std::optional<ReportTemplate> templateFromJson(const QByteArray &json, const QString &file, TemplateError &error);

std::optional<ReportTemplate> loadTemplate(const QString &path, TemplateError &error);
// The template of a report file: when no file is at `path`, the built-in template's bytes are
// written there first (byte for byte); then the file is read, whatever it holds now. A file once
// written is never rewritten here.
std::optional<ReportTemplate> loadOrCreateTemplate(const QString &path, const QByteArray &builtIn, TemplateError &error);

// Writes the whole file or nothing (a new file renamed over the old one).
bool saveTemplate(const ReportTemplate &tmpl, const QString &path, TemplateError &error);

} // namespace platform::report
