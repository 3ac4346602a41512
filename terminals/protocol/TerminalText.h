#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace terminals {

// How a terminal stores user names, status names and message texts.
enum class TerminalTextForm {
    Utf16BE,  // two bytes a character, high byte first
    Utf8,
    CodePage, // the terminal's single-byte code page (GBK)
};

// User names, by the user-record layout: UTF-16 with feature 29, else UTF-8 with feature 7, else
// UTF-16 with extra user bytes, else the code page.
TerminalTextForm UserNameForm(const QString &model, const QString &firmware, bool extraUserBytes);
// Status names and message texts: UTF-16 with extra user bytes, else UTF-8 with feature 7, else the
// code page.
TerminalTextForm TextForm(const QString &model, bool extraUserBytes);

// Reads a text field up to its first zero character. Code-page texts are GBK; on a system whose code
// page is 950 they pass through codepage::GbkToBig5 and are read as Big5, unless the model has
// feature 8 (then its texts already are in the system code page).
QString DecodeTerminalText(QByteArrayView field, TerminalTextForm form, const QString &model);

// Writes a text into a field of fieldBytes bytes, zero-filled. The text is cut to what fits without
// splitting a character (for code-page texts the cut comes before any Big5-to-GBK conversion, which
// keeps the length).
QByteArray EncodeTerminalText(const QString &text, TerminalTextForm form, int fieldBytes, const QString &model);

} // namespace terminals
