#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

namespace terminals::usb {

// The template files of the disk: "BAK.ZW", "BAK.ZW2" and "QUELT-C/ZW" hold 338-byte finger
// templates, "BAK-M.ZW" 6,144-byte ones (each behind the user id and Fingerid + 1), "BAK.FAC"
// 15,360-byte face templates behind the bare user id.
enum class TemplateFileLayout { Finger338, Finger6144, Face };

constexpr int kFaceFingerId = 10;

int TemplateBytes(TemplateFileLayout layout);
int TemplateRecordBytes(TemplateFileLayout layout);
// The layout a file is read with: BAK.FAC by name, BAK-M.ZW when the upper-cased path holds it.
TemplateFileLayout TemplateLayoutOfPath(const QString &path);

struct BackupTemplate {
    quint64 userId = 0;
    int fingerId = 0; // UserFinger.Fingerid; 10 for a face
    QByteArray bytes;

    bool operator==(const BackupTemplate &) const = default;
};

// One record; false (nothing appended) when the template is not of the layout's size or the ids
// do not fit.
bool AppendBackupTemplate(TemplateFileLayout layout, const BackupTemplate &t, QByteArray &out);

// valid: the file is longer than 2 bytes (the count decides how much is read). The templates are
// the first min(count, whole records present).
struct TemplateFileContent {
    bool valid = false;
    quint32 announced = 0;
    std::vector<BackupTemplate> templates;

    bool shortOfCount() const { return templates.size() < announced; }
};

TemplateFileContent DecodeTemplateFile(TemplateFileLayout layout, QByteArrayView bytes);

} // namespace terminals::usb
