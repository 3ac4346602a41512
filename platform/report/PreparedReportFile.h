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
// Far beyond any real report (a month of 10,000 people on a page each is 10,000 pages; a page holds
// a few thousand items): a file beyond them is refused before it costs memory and a huge PDF.
inline constexpr int kMaxPreparedPages = 100000;
inline constexpr int kMaxPageItems = 100000; // rects, texts and lines of one page, each
inline constexpr int kMaxPreparedFonts = 10000;
// A file within every cap above can still be hundreds of MB that cost minutes and gigabytes to
// parse; the reports this program saves stay far below this.
inline constexpr int kMaxPreparedFileMiB = 64;
// The extension the preview gives such a file.
inline constexpr const char *kPreparedReportExtension = ".prf";

QByteArray preparedReportToJson(const PreparedReport &report);
// `file` only names the source in an error. The error's kinds: CannotRead, NotATemplate (not a
// report file of ours, a template included), Damaged (cut short, no version in range), NewerVersion,
// BadValue (object: where, as "pages[1].texts[0]"; detail: the key), TooMany (more pages, fonts or
// items than the caps above).
std::optional<PreparedReport> preparedReportFromJson(const QByteArray &json, const QString &file, TemplateError &error);

// Writes the whole file or nothing (a new file renamed over the old one).
bool savePreparedReport(const PreparedReport &report, const QString &path, TemplateError &error);
// Reads a regular file of at most kMaxPreparedFileMiB: anything else is refused (NotRegularFile,
// TooLarge) before it is read, besides the kinds of preparedReportFromJson.
std::optional<PreparedReport> loadPreparedReport(const QString &path, TemplateError &error);

} // namespace platform::report
