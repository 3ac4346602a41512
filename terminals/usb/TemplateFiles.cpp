/*
 * Encodes and decodes the fixed-record template files of a USB disk. A path picks the layout. The
 * layout fixes the record size: the user id, then one finger byte for fingerprints, then the
 * template. AppendBackupTemplate writes records of that size and DecodeTemplateFile reads them
 * behind the count header from BackupFields.
 */
#include "terminals/usb/TemplateFiles.h"

#include "terminals/usb/BackupFields.h"

#include <QFileInfo>

namespace terminals::usb {

namespace {

// The finger byte holds fingerId + 1, so a finger template needs fingerId in 0..254.
constexpr int kMaxFileFingerByte = 0xFF;

int headerBytes(TemplateFileLayout layout)
{
    return layout == TemplateFileLayout::Face ? kUserIdBytes : kUserIdBytes + 1;
}

} // namespace

int TemplateBytes(TemplateFileLayout layout)
{
    switch (layout) {
    case TemplateFileLayout::Finger338: return 338;
    case TemplateFileLayout::Finger6144: return 6144;
    case TemplateFileLayout::Face: return 15360;
    }
    return 0;
}

int TemplateRecordBytes(TemplateFileLayout layout)
{
    return headerBytes(layout) + TemplateBytes(layout);
}

TemplateFileLayout TemplateLayoutOfPath(const QString &path)
{
    if (QFileInfo(path).fileName().toUpper() == QLatin1String("BAK.FAC"))
        return TemplateFileLayout::Face;
    // Matched anywhere in the upper-cased path, not only in the file name; every other name is
    // read as Finger338.
    if (path.toUpper().contains(QLatin1String("BAK-M.ZW")))
        return TemplateFileLayout::Finger6144;
    return TemplateFileLayout::Finger338;
}

bool AppendBackupTemplate(TemplateFileLayout layout, const BackupTemplate &t, QByteArray &out)
{
    // Every check runs before the first append, so a refused template leaves out unchanged.
    if (t.bytes.size() != TemplateBytes(layout) || t.userId > kMaxUserId)
        return false;
    if (layout != TemplateFileLayout::Face && (t.fingerId < 0 || t.fingerId + 1 > kMaxFileFingerByte))
        return false;
    AppendBigEndian(out, t.userId, kUserIdBytes);
    if (layout != TemplateFileLayout::Face)
        out.append(char(t.fingerId + 1));
    out.append(t.bytes);
    return true;
}

TemplateFileContent DecodeTemplateFile(TemplateFileLayout layout, QByteArrayView bytes)
{
    TemplateFileContent content;
    if (bytes.size() < kCountHeaderBytes) // 2 bytes or less
        return content;
    content.valid = true;
    content.announced = ReadCountHeader(bytes);
    const int recordBytes = TemplateRecordBytes(layout);
    // Trailing bytes short of a whole record are dropped. With two and a half records and a count
    // of 5, n is 2 and shortOfCount() is true.
    const qsizetype present = (bytes.size() - kCountHeaderBytes) / recordBytes;
    const qsizetype n = qMin<qsizetype>(present, content.announced);
    for (qsizetype i = 0; i < n; ++i) {
        const QByteArrayView r = bytes.sliced(kCountHeaderBytes + i * recordBytes, recordBytes);
        BackupTemplate t;
        t.userId = ReadBigEndian(r, 0, kUserIdBytes);
        t.fingerId = layout == TemplateFileLayout::Face ? kFaceFingerId : int(quint8(r[kUserIdBytes])) - 1;
        t.bytes = r.sliced(headerBytes(layout)).toByteArray();
        content.templates.push_back(std::move(t));
    }
    return content;
}

} // namespace terminals::usb
