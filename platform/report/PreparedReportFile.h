#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/TemplateFile.h"

#include <QString>
#include <optional>

namespace platform::report {

// The saved report file: a prepared report as UTF-8 JSON with the keys "format"
// (kPreparedFormatName) and "version", then the page setup, the fonts and the pages.
inline constexpr const char *kPreparedFormatName = "palvenora-prepared-report";
inline constexpr int kPreparedFormatVersion = 1;
// The extension the preview gives such a file.
inline constexpr const char *kPreparedReportExtension = ".prf";

QByteArray preparedReportToJson(const PreparedReport &report);
// `file` only names the source in an error. The error's kinds: CannotRead, NotATemplate (not a
// report file of ours, a template included), Damaged (cut short), NewerVersion, BadValue (object:
// where, as "pages[1].texts[0]"; detail: the key).
std::optional<PreparedReport> preparedReportFromJson(const QByteArray &json, const QString &file, TemplateError &error);

// Writes the whole file or nothing (a new file renamed over the old one).
bool savePreparedReport(const PreparedReport &report, const QString &path, TemplateError &error);
std::optional<PreparedReport> loadPreparedReport(const QString &path, TemplateError &error);

} // namespace platform::report
