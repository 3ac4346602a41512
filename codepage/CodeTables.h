#pragma once

#include <QByteArray>

#include <cstdint>
#include <span>

namespace codepage {

// A double-byte code is lead byte x 256 + trail byte (GBK 华 is 0xBBAA).
struct CodePair {
    std::uint32_t key;
    std::uint32_t value;
};

// Fills the code-pair tables; called once at start-up before any conversion. Until then every code
// converts to itself. Later calls change nothing.
void InitCodeTables();

// The tables, sorted by key. Big5 to GBK has one pair per code of the standard Big5 set; GBK to Big5
// holds the same pairs swapped, where the first pair of a GBK code decides its look-up.
std::span<const CodePair> Big5ToGbkPairs();
std::span<const CodePair> GbkToBig5Pairs();

// GBK simplified characters and their traditional forms that GBK also holds, both ways. Kept with
// the other tables; no conversion reads them.
std::span<const CodePair> GbkSimpToTradPairs();
std::span<const CodePair> GbkTradToSimpPairs();

// The counterpart of one code as two bytes, high byte first; a code without a pair stays itself.
QByteArray GbkCodeToBig5(std::uint32_t code);
QByteArray Big5CodeToGbk(std::uint32_t code);

// Converts GBK text to Big5 and back, code pair by code pair; bytes below 0x80 pass unchanged and
// the length never changes, except that a lead byte ending the text is dropped. The byte after a
// lead byte completes its code whatever its value.
QByteArray GbkToBig5(const QByteArray &gbk);
QByteArray Big5ToGbk(const QByteArray &big5);

} // namespace codepage
