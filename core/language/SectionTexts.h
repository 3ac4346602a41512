#pragma once

#include <QString>

namespace core {

// The texts most code asks for: [Resource] (texts shared by many windows) and [Message] (the
// texts of message boxes and progress lines), each with its built-in Chinese text as default.
// Keys are ASCII; a const char * default is UTF-8.
QString resourceText(const char *key, const char *chineseDefault);
QString resourceText(const QString &key, const QString &chineseDefault);
QString messageText(const char *key, const char *chineseDefault);
QString messageText(const QString &key, const QString &chineseDefault);

} // namespace core
