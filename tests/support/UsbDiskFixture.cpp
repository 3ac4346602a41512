/*
 * Simulates a removable drive backed by a temporary directory, and builds and parses the binary
 * files a test places on it. FixtureDrives reports the directory as the only drive root while a
 * shared flag is true. detach clears the flag, so the drive list goes empty for every holder of
 * the drives object. The builders write big-endian fixed-size records after a three-byte count.
 * The readers check that count against the file length before decoding the same layouts back.
 */
#include "support/UsbDiskFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

namespace {

class FixtureDrives : public terminals::usb::IRemovableDrives {
public:
    // The flag is shared with the fixture, so detach() takes effect on a drives object already
    // handed to the code under test.
    FixtureDrives(QString root, std::shared_ptr<bool> attached) : m_root(std::move(root)), m_attached(std::move(attached)) {}
    QStringList roots() const override { return *m_attached ? QStringList{m_root} : QStringList{}; }

private:
    QString m_root;
    std::shared_ptr<bool> m_attached;
};

// Appends the low bytes, most significant first. For example, put(out, 0x010203, 3) appends 01 02
// 03, and bits above 8*bytes are dropped.
void put(QByteArray &out, quint64 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Reverses put, reading in[at] through in[at+bytes-1] with no bounds check of its own.
quint64 get(const QByteArray &in, int at, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(in[at + i]);
    return v;
}

// Sizes must match what userFile appends. The default layout is 5 id + 3 password + 4 card + 10
// name + 1 zero + group + mode + 2 zeros + flag = 28. Yg5 widens the password to 4 and the name to
// 20, giving 39. QueltYg's 64-byte name gives 82.
int recordBytes(UsbDiskFixture::UserLayout l)
{
    return l == UsbDiskFixture::UserLayout::Yg5 ? 39 : l == UsbDiskFixture::UserLayout::QueltYg ? 82 : 28;
}
// QueltYg files carry three prefix bytes before the three-byte count, so 6; other layouts have
// only the count.
int headerBytes(UsbDiskFixture::UserLayout l) { return l == UsbDiskFixture::UserLayout::QueltYg ? 6 : 3; }
int pwdBytes(UsbDiskFixture::UserLayout l) { return l == UsbDiskFixture::UserLayout::Yg5 ? 4 : 3; }
int templateSize(UsbDiskFixture::TemplateLayout l)
{
    return l == UsbDiskFixture::TemplateLayout::Finger338 ? 338 : l == UsbDiskFixture::TemplateLayout::Finger6144 ? 6144 : 15360;
}
// Five id bytes plus one finger byte; Face records have no finger byte.
int templateHead(UsbDiskFixture::TemplateLayout l) { return l == UsbDiskFixture::TemplateLayout::Face ? 5 : 6; }

// Pairs of user flag and the mode byte written for it in the non-Yg5 layouts. An unlisted flag
// writes 6 (252 for QueltYg), and an unlisted mode reads back as flag 0.
const int kModes[][2] = {{1, 16}, {2, 3}, {3, 8}, {4, 2}, {5, 24}};

} // namespace

UsbDiskFixture::UsbDiskFixture() : m_attached(std::make_shared<bool>(true))
{
    m_drives = std::make_shared<FixtureDrives>(m_dir.path(), m_attached);
}

QString UsbDiskFixture::path(const QString &relative) const
{
    return QDir(root()).filePath(relative);
}

void UsbDiskFixture::detach()
{
    *m_attached = false;
}

void UsbDiskFixture::write(const QString &relative, const QByteArray &bytes) const
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Each path part is matched case-insensitively against the directory's entries, so "a/b.dat" finds
// "A/B.DAT". With several matches the last listed wins. A missing part or a target that is not a
// file gives nullopt.
std::optional<QByteArray> UsbDiskFixture::read(const QString &relative) const
{
    QString at = root();
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString found;
        for (const QString &entry : QDir(at).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (entry.compare(part, Qt::CaseInsensitive) == 0)
                found = entry;
        if (found.isEmpty())
            return std::nullopt;
        at = QDir(at).filePath(found);
    }
    QFile f(at);
    if (!QFileInfo(at).isFile() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

QStringList UsbDiskFixture::allFiles() const
{
    QStringList files;
    // Hidden files are included, and paths are relative to the root and sorted so a test can
    // compare lists directly.
    QDirIterator it(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root()).relativeFilePath(it.next());
    files.sort();
    return files;
}

QByteArray UsbDiskFixture::recordsFile(const std::vector<Punch> &punches, std::optional<quint32> count)
{
    // Seconds since this base, taking the punch's date and time as wall clock regardless of its
    // zone. For example, 2000-01-03 00:01:00 gives 86400 + 60 = 86460.
    const QDateTime base(QDate(2000, 1, 2), QTime(0, 0), Qt::UTC);
    QByteArray out;
    // count, when given, replaces the real number of records, so a test can write a header that
    // disagrees with the body.
    put(out, count.value_or(quint32(punches.size())), 3);
    for (const Punch &p : punches) {
        put(out, p.userId, 5);
        const QDateTime wall(p.time.date(), p.time.time(), Qt::UTC);
        put(out, quint64(base.secsTo(wall)), 4);
        out.append(char(p.mode));
        // door sets the top bit; status keeps only its low seven bits.
        out.append(char((p.door ? 0x80 : 0) | (p.status & 0x7F)));
        put(out, p.workCode, 3);
    }
    return out;
}

QByteArray UsbDiskFixture::userFile(UserLayout layout, const std::vector<Person> &people, std::optional<quint32> count)
{
    QByteArray out;
    if (layout == UserLayout::QueltYg)
        out.append("\xA5\x01\x25", 3);
    put(out, count.value_or(quint32(people.size())), 3);
    for (const Person &p : people) {
        QByteArray r;
        put(r, p.userId, 5);
        const int pb = pwdBytes(layout);
        // An empty password is all 0xFF. Otherwise the digit count goes in the top four bits and
        // the value below. For example, "0123" with 3 bytes writes (4 << 20) | 123, and readUsers
        // pads 123 back to four digits, "0123".
        if (p.password.isEmpty())
            r.append(pb, char(0xFF));
        else
            put(r, (quint64(p.password.size()) << (pb * 8 - 4)) | p.password.toULongLong(), pb);
        // Both empty and "0" are stored as 0xFFFFFFFF, which readUsers turns into an empty string,
        // so "0" does not round-trip.
        const quint32 card = p.card.isEmpty() || p.card == QLatin1String("0") ? 0xFFFFFFFFu : p.card.toUInt();
        put(r, card, 4);
        QByteArray name;
        // Yg5 takes up to 10 UTF-16 units, two bytes each, padded to 20. QueltYg cuts or pads
        // UTF-8 to 64 bytes, and the rest use Latin-1 cut or padded to 10.
        if (layout == UserLayout::Yg5) {
            for (QChar c : p.name.left(10))
                put(name, c.unicode(), 2);
            name = name.leftJustified(20, '\0');
        } else if (layout == UserLayout::QueltYg) {
            name = p.name.toUtf8().leftJustified(64, '\0', true);
        } else {
            name = p.name.toLatin1().leftJustified(10, '\0', true);
        }
        r.append(name);
        r.append('\0');
        int mode = layout == UserLayout::QueltYg ? 252 : 6;
        for (const auto &m : kModes)
            if (m[0] == p.userFlag)
                mode = m[1];
        // QueltYg writes group 1 whatever the person's group. Yg5 stores the user flag itself, and
        // the other layouts store its kModes mode byte.
        r.append(char(layout == UserLayout::QueltYg ? 1 : p.group));
        r.append(char(layout == UserLayout::Yg5 ? p.userFlag : mode));
        r.append(2, '\0');
        // The last byte depends on admin and adds 0x10 only for a set card with a nonzero top
        // byte. readUsers only checks it against 0xC0.
        r.append(char((p.admin ? 0xC0 : 0x40) | (card != 0xFFFFFFFFu && (card >> 24) ? 0x10 : 0)));
        out.append(r);
    }
    return out;
}

QByteArray UsbDiskFixture::templateFile(TemplateLayout layout, const std::vector<Template> &templates, std::optional<quint32> count)
{
    QByteArray out;
    put(out, count.value_or(quint32(templates.size())), 3);
    for (const Template &t : templates) {
        put(out, t.userId, 5);
        if (layout != TemplateLayout::Face)
            out.append(char(t.fingerId + 1));
        out.append(t.bytes);
    }
    return out;
}

QByteArray UsbDiskFixture::templateBytes(TemplateLayout layout, char fill)
{
    QByteArray bytes(templateSize(layout), fill);
    bytes[0] = char(0x5A); // not all one value
    return bytes;
}

std::optional<std::vector<UsbDiskFixture::Person>> UsbDiskFixture::readUsers(UserLayout layout, const QByteArray &file)
{
    const int h = headerBytes(layout), n = recordBytes(layout), pb = pwdBytes(layout);
    // Rejects a file shorter than its header, one with a partial record, or one whose count (the
    // three bytes ending the header) differs from the record count. For example, a default file of
    // 59 bytes holds (59 - 3) / 28 = 2 records, so its count must be 2.
    if (file.size() < h || (file.size() - h) % n != 0 || get(file, h - 3, 3) != quint64((file.size() - h) / n))
        return std::nullopt;
    std::vector<Person> people;
    for (int at = h; at < file.size(); at += n) {
        const QByteArray r = file.mid(at, n);
        Person p;
        p.userId = get(r, 0, 5);
        // Only the first password byte is tested for 0xFF, so with Yg5's four bytes an empty
        // password is recognised by its first byte.
        if (quint8(r[5]) != 0xFF) {
            const int digits = quint8(r[5]) >> 4;
            const quint64 value = get(r, 5, pb) & ((quint64(1) << (pb * 8 - 4)) - 1);
            p.password = QString::number(value).rightJustified(digits, QLatin1Char('0'));
        }
        const quint32 card = quint32(get(r, 5 + pb, 4));
        p.card = card == 0xFFFFFFFFu ? QString() : QString::number(card);
        const int nameAt = 9 + pb;
        if (layout == UserLayout::Yg5) {
            // Yg5 names end at the first zero code unit or after 10 units.
            for (int i = 0; i < 10 && get(r, nameAt + 2 * i, 2) != 0; ++i)
                p.name += QChar(char16_t(get(r, nameAt + 2 * i, 2)));
        } else {
            const QByteArray raw = r.mid(nameAt, layout == UserLayout::QueltYg ? 64 : 10);
            const QByteArray text = raw.left(raw.indexOf('\0') < 0 ? raw.size() : raw.indexOf('\0'));
            p.name = layout == UserLayout::QueltYg ? QString::fromUtf8(text) : QString::fromLatin1(text);
        }
        // Every layout ends with group, mode, two zeros and the flag byte, so group sits five
        // bytes from the record's end.
        const int groupAt = n - 5;
        p.group = quint8(r[groupAt]);
        const int mode = quint8(r[groupAt + 1]);
        p.userFlag = 0;
        if (layout == UserLayout::Yg5)
            p.userFlag = mode;
        else
            for (const auto &m : kModes)
                if (m[1] == mode)
                    p.userFlag = m[0];
        p.admin = quint8(r[n - 1]) >= 0xC0;
        people.push_back(p);
    }
    return people;
}

std::optional<std::vector<UsbDiskFixture::Template>> UsbDiskFixture::readTemplates(TemplateLayout layout, const QByteArray &file)
{
    // The record size is the head plus the template. For example, a Finger338 record takes 6 + 338
    // = 344 bytes.
    const int n = templateHead(layout) + templateSize(layout);
    if (file.size() < 3 || (file.size() - 3) % n != 0 || get(file, 0, 3) != quint64((file.size() - 3) / n))
        return std::nullopt;
    std::vector<Template> templates;
    for (int at = 3; at < file.size(); at += n) {
        Template t;
        t.userId = get(file, at, 5);
        // Finger bytes are stored one higher than fingerId, and Face records, having none, read
        // back as finger 10.
        t.fingerId = layout == TemplateLayout::Face ? 10 : quint8(file[at + 5]) - 1;
        t.bytes = file.mid(at + templateHead(layout), templateSize(layout));
        templates.push_back(t);
    }
    return templates;
}

quint8 UsbDiskFixture::userFlagByte(UserLayout layout, const QByteArray &file, int n)
{
    // The last byte of record n, counted from zero. For example, default-layout record 0 ends at 3
    // + 1*28 - 1 = 30.
    return quint8(file[headerBytes(layout) + (n + 1) * recordBytes(layout) - 1]);
}

} // namespace testsupport
