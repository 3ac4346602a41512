/*
 * Builds four lookup tables of double-byte code pairs from generated flat arrays, then answers
 * single-code lookups and converts whole GBK or Big5 byte strings. InitCodeTables fills the shared
 * tables once under call_once. Each forward table is copied straight from its flat array, and its
 * reverse is made by swapping and stable-sorting it. Every lookup binary-searches a table, and a
 * code with no pair maps to itself, so before initialisation each table is empty and every code
 * converts to itself.
 */
#include "codepage/CodeTables.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace codepage {
namespace {

#include "codepage/generated/CodePairs.inc"

struct Tables {
    std::vector<CodePair> big5ToGbk;
    std::vector<CodePair> gbkToBig5;
    std::vector<CodePair> gbkSimpToTrad;
    std::vector<CodePair> gbkTradToSimp;
};

// Written once under call_once, read-only afterwards: any thread may read without a lock.
Tables g_tables;
std::once_flag g_filled;

// Reads the flat array as key, value, key, value, so {a, b, c, d} gives (a, b) and (c, d); an odd
// length fails to compile.
template <std::size_t N>
std::vector<CodePair> pairsOf(const std::uint16_t (&flat)[N]) {
    static_assert(N % 2 == 0);
    std::vector<CodePair> pairs;
    pairs.reserve(N / 2);
    for (std::size_t i = 0; i < N; i += 2)
        pairs.push_back({flat[i], flat[i + 1]});
    return pairs;
}

// The same pairs keyed by their values. A stable sort keeps the generated order inside a group.
std::vector<CodePair> swapped(const std::vector<CodePair> &pairs) {
    std::vector<CodePair> result;
    result.reserve(pairs.size());
    for (const CodePair &p : pairs)
        result.push_back({p.value, p.key});
    // If two keys share a value, as with (k1, v) and (k2, v) in generated order, they become (v,
    // k1) and (v, k2). A lookup of v then returns k1.
    std::stable_sort(result.begin(), result.end(),
                     [](const CodePair &a, const CodePair &b) { return a.key < b.key; });
    return result;
}

// Binary search for the first pair with the key; a miss gives the code itself.
std::uint32_t lookUp(const std::vector<CodePair> &table, std::uint32_t code) {
    // lower_bound relies on the table being ordered by key. On an empty table it returns end, so
    // the code comes back unchanged.
    const auto it = std::lower_bound(table.begin(), table.end(), code,
                                     [](const CodePair &p, std::uint32_t key) { return p.key < key; });
    return it != table.end() && it->key == code ? it->value : code;
}

// Only the low 16 bits of the code are written.
QByteArray twoBytes(std::uint32_t code) {
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>((code >> 8) & 0xFF);
    bytes[1] = static_cast<char>(code & 0xFF);
    return bytes;
}

QByteArray convert(const QByteArray &text, const std::vector<CodePair> &table) {
    QByteArray result;
    result.reserve(text.size());
    // -1 means no lead byte is pending.
    int lead = -1;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (lead >= 0) {
            // With the lead byte 0xBB followed by 0xAA, this looks up 0xBBAA and appends the two
            // bytes of its counterpart, high byte first.
            const std::uint32_t code = lookUp(table, static_cast<std::uint32_t>(lead) << 8 | byte);
            result.append(static_cast<char>((code >> 8) & 0xFF));
            result.append(static_cast<char>(code & 0xFF));
            lead = -1;
        } else if (byte < 0x80) {
            result.append(c);
        } else {
            // Any byte from 0x80 up starts a code. The next byte completes it, even if that byte
            // is below 0x80.
            lead = byte;
        }
    }
    return result; // a lead byte still pending is dropped
}

} // namespace

void InitCodeTables() {
    std::call_once(g_filled, [] {
        g_tables.gbkToBig5 = pairsOf(kGbkBig5Pairs);
        g_tables.big5ToGbk = swapped(g_tables.gbkToBig5);
        g_tables.gbkSimpToTrad = pairsOf(kGbkSimplifiedTraditionalPairs);
        g_tables.gbkTradToSimp = swapped(g_tables.gbkSimpToTrad);
    });
}

std::span<const CodePair> Big5ToGbkPairs() { return g_tables.big5ToGbk; }
std::span<const CodePair> GbkToBig5Pairs() { return g_tables.gbkToBig5; }
std::span<const CodePair> GbkSimpToTradPairs() { return g_tables.gbkSimpToTrad; }
std::span<const CodePair> GbkTradToSimpPairs() { return g_tables.gbkTradToSimp; }

QByteArray GbkCodeToBig5(std::uint32_t code) { return twoBytes(lookUp(g_tables.gbkToBig5, code)); }
QByteArray Big5CodeToGbk(std::uint32_t code) { return twoBytes(lookUp(g_tables.big5ToGbk, code)); }

QByteArray GbkToBig5(const QByteArray &gbk) { return convert(gbk, g_tables.gbkToBig5); }
QByteArray Big5ToGbk(const QByteArray &big5) { return convert(big5, g_tables.big5ToGbk); }

} // namespace codepage
