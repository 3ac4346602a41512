#pragma once

#include <QByteArray>
#include <QString>

namespace terminals {

// A firmware package goes to the terminal unchanged, in blocks of 32,768 bytes (the last one
// carries the rest); the block index has 16 bits, so at most 65,536 blocks.
inline constexpr qint64 kFirmwareBlockSize = 32768;
inline constexpr qint64 kFirmwareMaxBlocks = 65536;

int FirmwareBlockCount(qint64 fileSize);
// Block kinds of the 16-byte block header: 2 for the last block (also the only one), 1 for the
// first of several, 0 for any other.
int FirmwareBlockKind(int index, int count);
// kind, 0, index (big-endian), twelve zero bytes.
QByteArray FirmwareBlockHeader(int kind, int index);

// What the checks before a transfer found. No vendor signature can be checked: the terminals'
// packages carry none the program could verify, so the operator confirms name, size and SHA-256.
// A package is refused, too, when an entry's name leaves the folder it would unpack into, or when
// it inflates to out of all proportion with its size (kFirmwareMaxInflation times, 16 MiB at least),
// or when it holds more than kFirmwareMaxEntries entries (each costs memory and time to check).
enum class FirmwareFault { None, Unreadable, Empty, NotZip, TooLarge, EntryOutside, Bomb, TooManyEntries };
inline constexpr int kFirmwareMaxInflation = 100;
inline constexpr int kFirmwareMaxEntries = 10000;

struct FirmwareFile {
    FirmwareFault fault = FirmwareFault::Unreadable;
    QString path;
    QString name;    // file name without the folder
    qint64 size = 0;
    QString sha256;  // lower-case hex
    int blocks = 0;

    bool ok() const { return fault == FirmwareFault::None; }
};

// Reads the whole file (long work: call it off the window's thread): it must exist, be non-empty, need at most 65,536 blocks and be a
// ZIP whose central directory can be read, whose entry names stay inside and that is no bomb.
FirmwareFile CheckFirmwareFile(const QString &path);

// The operator's message for a refused file, and the confirmation and memo text of a good one
// (name, size, SHA-256). Read the language file.
QString FirmwareFaultText(const FirmwareFile &file);
QString FirmwareFileDescription(const FirmwareFile &file);

} // namespace terminals
