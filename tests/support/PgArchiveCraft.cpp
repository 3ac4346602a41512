/*
 * These helpers edit pg_dump custom-format archives in place. The integer size is read from the
 * header, and a text or data piece is found by its bytes. The piece is then rewritten with a fresh
 * length prefix, which shifts later bytes but needs no offsets fixed.
 */
#include "support/PgArchiveCraft.h"

#include "core/database/PgTools.h"

namespace testsupport {

namespace {

int intSizeOf(const QByteArray &archive)
{
    // Byte 8 holds the integer size. Anything shorter or without the magic gives 0, which makes
    // both editors return false.
    return archive.startsWith("PGDMP") && archive.size() > 8 ? archive.at(8) : 0;
}

QByteArray lengthField(qint64 length, int intSize)
{
    // The field is a sign byte 0, then intSize bytes, least significant first. A length of 300
    // with intSize 4 gives 00 2C 01 00 00.
    QByteArray field(1, '\0');
    for (int b = 0; b < intSize; ++b)
        field += char((length >> (8 * b)) & 0xff);
    return field;
}

} // namespace

QByteArray pipedPgDump(const core::DbConnectionInfo &database, const QStringList &extraArguments, QString *error)
{
    const core::PgToolRun dump = core::runPgTool(
        QStringLiteral("pg_dump"),
        QStringList{QStringLiteral("--format=custom"), QStringLiteral("--compress=0"), QStringLiteral("--no-password")}
            + extraArguments + QStringList{QStringLiteral("--dbname=") + core::pgDatabaseConnInfo(database.database)},
        database);
    if (!dump.ok)
        *error = dump.error;
    return dump.ok ? dump.output : QByteArray();
}

bool editArchiveText(QByteArray &archive, const QByteArray &start, const std::function<QByteArray(QByteArray)> &edit)
{
    const int intSize = intSizeOf(archive);
    const qsizetype at = archive.indexOf(start);
    // The match needs room for the sign and length before it, and a zero sign byte. Otherwise it
    // is not the start of a stored text.
    if (intSize == 0 || at < intSize + 1 || archive.at(at - intSize - 1) != 0)
        return false;
    qint64 length = 0;
    for (int b = intSize - 1; b >= 0; --b)
        length = (length << 8) | quint8(archive.at(at - intSize + b));
    const QByteArray text = edit(archive.mid(at, length));
    // The sign, length and old text are replaced as one span, so the new prefix always states the
    // edited text's size.
    archive.replace(at - intSize - 1, intSize + 1 + length, lengthField(text.size(), intSize) + text);
    return true;
}

bool replaceDataPiece(QByteArray &archive, qsizetype from, const QByteArray &old, const QByteArray &replacement)
{
    const int intSize = intSizeOf(archive);
    if (intSize == 0)
        return false;
    // Searching for the length prefix together with the bytes finds a piece holding exactly `old`,
    // never a longer piece that merely contains it.
    const QByteArray piece = lengthField(old.size(), intSize) + old;
    const qsizetype at = archive.indexOf(piece, from);
    if (at < 0)
        return false;
    archive.replace(at, piece.size(), lengthField(replacement.size(), intSize) + replacement);
    return true;
}

} // namespace testsupport
