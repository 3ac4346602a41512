#pragma once

#include <QString>
#include <QStringList>
#include <QFileDevice>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

struct IniDocument;

// Settings and language files with the semantics of the Windows private-profile functions:
// section and key names match without regard to case, every write goes to the file at once,
// Booleans are read as integers, and a missing or unreadable file yields the defaults.
//
// All IniFile objects on the same path share one parsed document, so a write through one is seen
// by the next read through any other; a change made to the file by someone else is picked up on
// the next read. A save writes a new file and renames it over the old one, so a crash never leaves
// a half-written file behind.
class IniFile {
public:
    // permissions: used when the file is created or rewritten (Att.ini is owner-only).
    explicit IniFile(const QString &path,
                     QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    const QString &path() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    // Whole decimal (optionally signed) or hexadecimal ("$1F", "0x1F") integer; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // An integer: 0 is false, anything else true; missing or non-numeric gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    // The raw value when the key exists.
    std::optional<QString> value(const QString &section, const QString &key) const;

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    // The section's keys with their raw values in file order, in one pass (duplicate keys included).
    QList<std::pair<QString, QString>> entries(const QString &section) const;

    // Each write saves the file; false when it could not (IniWriteLimit.h: also when it would grow too large).
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool deleteKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);

private:
    QString m_path;
    QFileDevice::Permissions m_permissions;
    std::shared_ptr<IniDocument> m_doc;
};

// Parses an integer the way settings are read: surrounding blanks allowed, decimal or "$"/"0x" hex.
std::optional<int> parseIniInteger(const QString &text);

} // namespace platform
