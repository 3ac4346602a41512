#pragma once

#include "terminals/usb/RemovableDrives.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

namespace testsupport {

// A temporary folder standing in for a USB disk, with writers and readers of every file layout
// the disk holds, made here byte by byte (apart from the program's codecs) so that each side checks
// the other. Paths are relative to the disk's root; reading finds names in any letter case.
class UsbDiskFixture {
public:
    UsbDiskFixture();

    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const;
    // The drive seam listing this disk (and nothing when detached).
    std::shared_ptr<terminals::usb::IRemovableDrives> drives() const { return m_drives; }
    void detach();

    void write(const QString &relative, const QByteArray &bytes) const; // folders made as needed
    // The file at relative, each part of the path found in any letter case; nothing when missing.
    std::optional<QByteArray> read(const QString &relative) const;
    bool exists(const QString &relative) const { return read(relative).has_value(); }
    QStringList allFiles() const; // relative paths, sorted

    // --- Layouts.
    struct Punch {
        quint64 userId = 0;
        QDateTime time; // wall clock, seconds
        quint8 mode = 1;
        quint8 status = 0;
        bool door = false;
        quint32 workCode = 0;
    };
    struct Person {
        quint64 userId = 0;
        QString password;
        QString card;
        QString name; // ASCII for YG2 files
        int group = 1;
        int userFlag = 0;
        bool admin = false;
        bool operator==(const Person &) const = default;
    };
    struct Template {
        quint64 userId = 0;
        int fingerId = 0;
        QByteArray bytes;
        bool operator==(const Template &) const = default;
    };
    enum class UserLayout { Yg5, QueltYg, Yg2 };
    enum class TemplateLayout { Finger338, Finger6144, Face };

    // count: the count header when it should differ from the records written.
    static QByteArray recordsFile(const std::vector<Punch> &punches, std::optional<quint32> count = std::nullopt);
    static QByteArray userFile(UserLayout layout, const std::vector<Person> &people,
                               std::optional<quint32> count = std::nullopt);
    static QByteArray templateFile(TemplateLayout layout, const std::vector<Template> &templates,
                                   std::optional<quint32> count = std::nullopt);
    static QByteArray templateBytes(TemplateLayout layout, char fill);

    // Readers for checking what the program wrote; nothing for a file of the wrong size.
    static std::optional<std::vector<Person>> readUsers(UserLayout layout, const QByteArray &file);
    static std::optional<std::vector<Template>> readTemplates(TemplateLayout layout, const QByteArray &file);
    // The flag (last) byte of the n-th user record.
    static quint8 userFlagByte(UserLayout layout, const QByteArray &file, int n);

private:
    QTemporaryDir m_dir;
    std::shared_ptr<terminals::usb::IRemovableDrives> m_drives;
    std::shared_ptr<bool> m_attached;
};

} // namespace testsupport
