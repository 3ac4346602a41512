#pragma once

#include <QHash>
#include <QString>

namespace terminals {

// Language texts a terminal job needs, looked up on the user-interface thread when the job is
// posted: the worker never reads the language files, and a language change during the job does
// not mix languages within it.
class TextSnapshot {
public:
    // Looks the text up now (GetLangText) and keeps it.
    void take(const QString &section, const QString &key, const QString &defaultText);
    // The kept text; the default when it was not taken.
    QString text(const QString &section, const QString &key, const QString &defaultText = QString()) const;

private:
    QHash<QString, QString> m_texts;
};

} // namespace terminals
