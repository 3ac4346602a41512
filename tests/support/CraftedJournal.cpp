/*
 * Builds a SQLite rollback journal byte for byte from a CraftedJournal and derives one from an
 * existing database file. bytes() writes a header padded to one sector and then, if asked, a
 * deliberately bad record. After that comes one record per entry of pages, in ascending page
 * order, and, if superJournal is set, a trailer naming it. journalTurning reads the target file's
 * page size from its header and fills pages with every page of it. Problems are reported as gtest
 * failures, not exceptions.
 */
#include "support/CraftedJournal.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

const QByteArray kMagic = QByteArray::fromHex("d9d505f920a163d7");
constexpr quint32 kNonce = 0x5a17c0de;

QByteArray be32(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// SQLite's page checksum: the nonce plus every 200th byte from the end.
quint32 checksum(const QByteArray &page)
{
    // For a 4096-byte page the loop adds the bytes at 3896, 3696 and so on down to 96, twenty
    // bytes in all.
    quint32 sum = kNonce;
    for (qsizetype i = page.size() - 200; i > 0; i -= 200)
        sum += quint8(page[i]);
    return sum;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

} // namespace

QByteArray CraftedJournal::bytes() const
{
    // The bad record counts among the records, so a reader that trusts the count goes on to read
    // it.
    const quint32 records = quint32(pages.size()) + (badRecordPastCount ? 1 : 0);
    QByteArray out = kMagic + be32(records) + be32(kNonce) + be32(pageCount) + be32(sectorSize) + be32(pageSize);
    // The header fields take 28 bytes; zero padding puts the first record at offset sectorSize,
    // which is 512 by default.
    out.append(QByteArray(qsizetype(sectorSize) - out.size(), '\0'));
    if (badRecordPastCount) {
        const QByteArray page(qsizetype(pageSize), 'x');
        // The record is numbered one past pageCount, and its checksum is off by one.
        out += be32(pageCount + 1) + page + be32(checksum(page) + 1);
    }
    for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
        EXPECT_EQ(page.value().size(), qsizetype(pageSize));
        // Each record is the page number, the page's bytes and its checksum, all numbers
        // big-endian.
        out += be32(page.key()) + page.value() + be32(checksum(page.value()));
    }
    if (!superJournal.isEmpty()) {
        quint32 sum = 0;
        for (const char c : superJournal)
            sum += quint32(qint32(static_cast<signed char>(c)));
        // This is the page that holds byte 0x40000000: with 4096-byte pages it is page 262145.
        const quint32 lockPage = 0x40000000 / pageSize + 1;
        out += be32(lockPage) + superJournal + be32(quint32(superJournal.size())) + be32(sum) + kMagic;
    }
    return out;
}

void CraftedJournal::writeTo(const QString &journal) const
{
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << journal.toStdString();
    const QByteArray all = bytes();
    ASSERT_EQ(file.write(all), all.size());
}

CraftedJournal journalTurning(const QString &from, const QString &to)
{
    CraftedJournal journal;
    const QByteArray target = contents(to);
    EXPECT_GE(target.size(), 100);
    if (target.size() < 100)
        return journal;
    // The page size sits big-endian at offset 16, and a stored 1 means 65536. The bytes 0x10 0x00
    // give 0x10 << 8 = 4096, and 0x00 0x01 give 1 << 16 = 65536.
    const quint32 size = (quint32(quint8(target[16])) << 8) | (quint32(quint8(target[17])) << 16);
    EXPECT_EQ(contents(from).mid(16, 2), target.mid(16, 2)) << "the same page size";
    journal.pageSize = size;
    // The page count is the file size divided by the page size, rounded down.
    journal.pageCount = quint32(target.size() / size);
    for (quint32 page = 1; page <= journal.pageCount; ++page)
        journal.pages.insert(page, target.mid(qsizetype(page - 1) * size, size));
    return journal;
}

} // namespace testsupport
