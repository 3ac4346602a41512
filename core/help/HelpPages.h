#pragma once

#include <QString>

namespace core {

// The local help's start page for a language: "Help/<language>/index.html" of the program folder
// when it exists, else the English one (whether or not that exists).
QString HelpIndexPage(const QString &language);

// The support pages on the web: 0 the question form ([Resource] url1), 1 the frequent questions
// ([Resource] url2).
QString SupportPageAddress(int kind);

} // namespace core
