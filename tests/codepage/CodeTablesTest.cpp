/*
 * Checks the Big5-to-GBK and GBK-to-Big5 code tables and the byte-string converters built on them.
 * A single InitCodeTables call serves the whole suite. Two helpers turn a code into its two bytes
 * and back, so that table values can be compared with converter output. The expected Big5 key set
 * is rebuilt here from its ranges and compared with the table's keys. platform::decodeText tells
 * whether a value names the same character or a related one. The round-trip tests take the
 * expected reverse answer from the GBK table's order: among pairs sharing a GBK key, the first one
 * is what GbkCodeToBig5 is expected to return.
 */
#include "codepage/CodeTables.h"
#include "platform/TextCodec.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

using codepage::CodePair;
using platform::Encoding;

QByteArray bytesOf(std::uint32_t code) {
    const char bytes[] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    return QByteArray(bytes, 2);
}

// Reads the first two bytes as lead and trail, so the array must hold at least two bytes. The
// casts through unsigned char stop a byte such as 0xB5 from sign-extending into the high bits.
std::uint32_t codeOf(const QByteArray &bytes) {
    return static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]);
}

// The standard Big5 set: symbols 0xA140-0xA3BF, characters 0xA440-0xF9DC without 0xC6A1-0xC8FE.
std::vector<std::uint32_t> standardBig5Codes() {
    std::vector<std::uint32_t> codes;
    // Walks every lead from 0xA1 to 0xF9 and every trail from 0x40 to 0xFE in ascending order, so
    // the list comes out sorted and holds each code once.
    for (std::uint32_t lead = 0xA1; lead <= 0xF9; ++lead)
        for (std::uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
            const std::uint32_t code = lead << 8 | trail;
            // Bytes 0x7F-0xA0 are not trail bytes, so a code such as 0xA47F is skipped even though
            // it lies inside a range.
            const bool validTrail = trail <= 0x7E || trail >= 0xA1;
            const bool symbol = code >= 0xA140 && code <= 0xA3BF;
            // The seven codes 0xF9D6-0xF9DC at the top end are the ones isExtension marks.
            const bool character = code >= 0xA440 && code <= 0xF9DC && !(code >= 0xC6A1 && code <= 0xC8FE);
            if (validTrail && (symbol || character))
                codes.push_back(code);
        }
    // This gives 13468 codes. Of these, 408 are symbols: leads A1 and A2 have 157 valid trails
    // each, and A3 has 63 + 31 = 94 up to 0xBF.
    return codes;
}

bool isExtension(std::uint32_t big5) { return big5 >= 0xF9D6 && big5 <= 0xF9DC; }

class CodeTables : public ::testing::Test {
protected:
    // Runs once before the suite's first test. InitialisingAgainChangesNothing calls it a second
    // time.
    static void SetUpTestSuite() { codepage::InitCodeTables(); }
};

// The chosen pairs have directions that disagree. Two traditional forms (發 0xB56F, 髮 0xBE76) fold
// onto one GBK code, and the reverse lookup must return only one of them.
TEST_F(CodeTables, TellingPairsBothWays) {
    struct Case { std::uint32_t from, to; };
    // Codes that are not in the table come back as their own two bytes: one below the set, one
    // from the block after the symbols, and one from the skipped 0xC6A1-0xC8FE block.
    const Case big5ToGbk[] = {
        {0xA140, 0xA1A1}, // ideographic space, same
        {0xA145, 0xA3AE}, // ‧ -> ． near-equivalent symbol
        {0xA4BA, 0xC4DA}, // 內 -> 内
        {0xB5D8, 0xBBAA}, // 華 -> 华
        {0xB56F, 0xB7A2}, // 發 -> 发
        {0xBE76, 0xB7A2}, // 髮 -> 发
        {0xA65A, 0xBAF3}, // 后 -> 后
        {0xABE1, 0xBAF3}, // 後 -> 后
        {0xB940, 0xB1D9}, // 辟 -> 辟
        {0xC550, 0xB1D9}, // 闢 -> 辟
        {0xC94D, 0x8144}, // 丏, outside GB2312
        {0xF9D6, 0x3F3F}, // 碁, extension character -> "??"
        {0xBAD0, 0xC5CC}, // 碟 -> 盘
        {0xA13F, 0xA13F}, // below the set: unchanged
        {0xA3E1, 0xA3E1}, // code page 950 additions: unchanged
        {0xC6A1, 0xC6A1},
    };
    for (const Case &c : big5ToGbk)
        EXPECT_EQ(codepage::Big5CodeToGbk(c.from), bytesOf(c.to)) << std::hex << c.from;

    // 0xC5CC goes back to 0xBD4C, even though Big5ToGbk also sends 0xBAD0 to 0xC5CC. A GBK code
    // that is not a key in the table, such as 0xB5FA, passes unchanged.
    const Case gbkToBig5[] = {
        {0xB7A2, 0xB56F}, // 发 -> 發, not 髮
        {0xBAF3, 0xABE1}, // 后 -> 後, not 后
        {0xB1D9, 0xC550}, // 辟 -> 闢, not 辟
        {0xBBAA, 0xB5D8}, // 华 -> 華
        {0x8144, 0xC94D}, // 丏
        {0xB5FA, 0xB5FA}, // 碟 has no pair: unchanged
        {0xC5CC, 0xBD4C}, // 盘 -> 盤, not 碟
    };
    for (const Case &c : gbkToBig5)
        EXPECT_EQ(codepage::GbkCodeToBig5(c.from), bytesOf(c.to)) << std::hex << c.from;
}

// Comparing with the generated list checks the order and also checks that no key is repeated or
// missing.
TEST_F(CodeTables, Big5TableHoldsExactlyTheStandardSet) {
    const auto pairs = codepage::Big5ToGbkPairs();
    ASSERT_EQ(pairs.size(), 13468u);
    const std::vector<std::uint32_t> expected = standardBig5Codes();
    ASSERT_EQ(expected.size(), 13468u);
    std::vector<std::uint32_t> keys;
    for (const CodePair &p : pairs)
        keys.push_back(p.key);
    EXPECT_EQ(keys, expected); // sorted, each key once
    // 408 symbol codes lie below 0xA440; all the rest are characters.
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](auto k) { return k < 0xA440; }), 408);

    // A value of 0x3F3F marks exactly the extension codes and no other key.
    for (const CodePair &p : pairs)
        EXPECT_EQ(p.value == 0x3F3F, isExtension(p.key)) << std::hex << p.key;
}

// Both tables are put into sets of (gbk, big5) pairs. Big5 keys are unique, so equal sets plus
// equal sizes mean the GBK table holds each pair once, swapped, with none added or lost.
TEST_F(CodeTables, GbkTableIsTheSamePairsSwapped) {
    const auto big5 = codepage::Big5ToGbkPairs();
    const auto gbk = codepage::GbkToBig5Pairs();
    ASSERT_EQ(gbk.size(), big5.size());
    // Only key order is checked, so the order of pairs that share a GBK key is left to the table.
    EXPECT_TRUE(std::is_sorted(gbk.begin(), gbk.end(),
                               [](const CodePair &a, const CodePair &b) { return a.key < b.key; }));
    std::set<std::pair<std::uint32_t, std::uint32_t>> fromBig5, fromGbk;
    for (const CodePair &p : big5)
        fromBig5.insert({p.value, p.key});
    for (const CodePair &p : gbk)
        fromGbk.insert({p.key, p.value});
    EXPECT_EQ(fromGbk, fromBig5);

    // The seven unmatchable "??" pairs come first.
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(gbk[i].key, 0x3F3Fu);
    // 0x3F3F sorts before every real GBK code, since those have a lead byte of 0x81 or more. The
    // seven extension pairs therefore fill indexes 0-6.
    EXPECT_NE(gbk[7].key, 0x3F3Fu);
}

// Every value is the same character as its Big5 code (as iconv reads both), or another character:
// its simplified form or a near-equivalent symbol.
TEST_F(CodeTables, ValuesAgreeWithIconv) {
    int same = 0, other = 0;
    for (const CodePair &p : codepage::Big5ToGbkPairs()) {
        if (isExtension(p.key))
            continue;
        const QString big5Char = platform::decodeText(bytesOf(p.key), Encoding::Big5);
        const QString gbkChar = platform::decodeText(bytesOf(p.value), Encoding::Gbk);
        // The value must be valid GBK that decodes to exactly one UTF-16 unit. ASSERT ends the
        // test at the first pair that fails.
        ASSERT_TRUE(platform::isValidText(bytesOf(p.value), Encoding::Gbk)) << std::hex << p.value;
        ASSERT_EQ(gbkChar.size(), 1) << std::hex << p.key;
        if (big5Char == gbkChar)
            ++same;
        else
            ++other;
    }
    EXPECT_EQ(same + other, 13461);
    // Loose bounds: most pairs keep their character, and more than 2000 become a simplified form
    // or a near-equivalent symbol.
    EXPECT_GT(same, 10000);
    EXPECT_GT(other, 2000);
}

TEST_F(CodeTables, EveryPairedGbkCodeRoundTrips) {
    for (const CodePair &p : codepage::GbkToBig5Pairs()) {
        if (p.key == 0x3F3F)
            continue;
        const QByteArray big5 = codepage::GbkCodeToBig5(p.key);
        // For each paired GBK code, going to Big5 and back must give the same GBK code, whichever
        // Big5 code the reverse picks.
        EXPECT_EQ(codepage::Big5CodeToGbk(codeOf(big5)), bytesOf(p.key)) << std::hex << p.key;
    }
}

// A Big5 character that stands for itself in GBK and leads its group comes back unchanged.
TEST_F(CodeTables, CommonBig5CharactersRoundTrip) {
    // try_emplace keeps only the first value seen for each GBK key in table order. That value is
    // the Big5 code the reverse lookup is expected to return.
    std::map<std::uint32_t, std::uint32_t> firstOfGroup;
    for (const CodePair &p : codepage::GbkToBig5Pairs())
        firstOfGroup.try_emplace(p.key, p.value);
    int checked = 0;
    for (const CodePair &p : codepage::Big5ToGbkPairs()) {
        // A Big5 code that sits behind an earlier one in its GBK group is skipped, since the
        // reverse lookup returns the earlier code.
        if (isExtension(p.key) || firstOfGroup[p.value] != p.key)
            continue;
        EXPECT_EQ(codepage::GbkCodeToBig5(p.value), bytesOf(p.key)) << std::hex << p.key;
        ++checked;
    }
    // More than 13000 of the 13461 non-extension codes lead their group.
    EXPECT_GT(checked, 13000);
}

// Each text is encoded by the platform codec and converted both ways. The sizes must match because
// ASCII bytes are expected to stay put and each two-byte code to become another two-byte code.
TEST_F(CodeTables, TextsMixingAsciiAndChinese) {
    struct Case { const char *traditional, *simplified; };
    const Case cases[] = {
        {"", ""},
        {"ID 0042, door=open; ~!@#$%^&*()", "ID 0042, door=open; ~!@#$%^&*()"},
        {"中華人民", "中华人民"},
        {"No.7 張小明 (發展部)", "No.7 张小明 (发展部)"},
        {"後門A1 開啟", "后门A1 开启"},
    };
    for (const Case &c : cases) {
        const QByteArray big5 = platform::encodeText(QString::fromUtf8(c.traditional), Encoding::Big5);
        const QByteArray gbk = platform::encodeText(QString::fromUtf8(c.simplified), Encoding::Gbk);
        ASSERT_EQ(big5.size(), gbk.size()) << c.simplified;
        EXPECT_EQ(codepage::Big5ToGbk(big5), gbk) << c.traditional;
        EXPECT_EQ(codepage::GbkToBig5(gbk), big5) << c.simplified;
    }
}

// In GBK input, a byte of 0x80 or above starts a two-byte code and takes the next byte whatever it
// is, even ASCII or zero. A lead byte with nothing after it is dropped.
TEST_F(CodeTables, ByteLevelRules) {
    struct Case { QByteArray gbk, big5; };
    const Case gbkToBig5[] = {
        {"AB\xBB", "AB"},                          // a lead byte ending the text is dropped
        {"\xBB", ""},
        {"\xBB\xAA\xB7", "\xB5\xD8"},
        {"x\x81\x44y", "x\xC9\x4Dy"},              // a trail byte below 0x80 belongs to its pair
        {"\x81\x41", "\x81\x41"},                  // an unpaired code stays as it is
        {QByteArray("\xB5\xFA\x00z", 4), QByteArray("\xB5\xFA\x00z", 4)}, // zero bytes pass too
        {QByteArray("\xBB\x00", 2), QByteArray("\xBB\x00", 2)},           // zero completes a pair
    };
    for (const Case &c : gbkToBig5)
        EXPECT_EQ(codepage::GbkToBig5(c.gbk), c.big5) << c.gbk.toHex().constData();

    const Case big5ToGbk[] = {
        {"AB", "AB\xB5"},
        {"??", "\xF9\xD6"},
        {"\xBB\xAA-", "\xB5\xD8-\xF9"},
        {"\xA1\x3F\xC6\xA1", "\xA1\x3F\xC6\xA1"},
    };
    for (const Case &c : big5ToGbk)
        EXPECT_EQ(codepage::Big5ToGbk(c.big5), c.gbk) << c.big5.toHex().constData();
}

// Checks the simplified and traditional tables, both coded in GBK: both are the same size and
// sorted by key, each is the other swapped, and every pair joins two different characters.
TEST_F(CodeTables, GbkSimplifiedTraditionalTables) {
    const auto simpToTrad = codepage::GbkSimpToTradPairs();
    const auto tradToSimp = codepage::GbkTradToSimpPairs();
    ASSERT_GT(simpToTrad.size(), 2000u);
    ASSERT_EQ(tradToSimp.size(), simpToTrad.size());
    const auto byKey = [](const CodePair &a, const CodePair &b) { return a.key < b.key; };
    EXPECT_TRUE(std::is_sorted(simpToTrad.begin(), simpToTrad.end(), byKey));
    EXPECT_TRUE(std::is_sorted(tradToSimp.begin(), tradToSimp.end(), byKey));

    std::set<std::pair<std::uint32_t, std::uint32_t>> forward, backward;
    for (const CodePair &p : simpToTrad) {
        forward.insert({p.key, p.value});
        // Decoding both codes as GBK must give different characters, so no pair maps a character
        // to itself.
        EXPECT_NE(platform::decodeText(bytesOf(p.key), Encoding::Gbk),
                  platform::decodeText(bytesOf(p.value), Encoding::Gbk));
    }
    for (const CodePair &p : tradToSimp)
        backward.insert({p.value, p.key});
    EXPECT_EQ(forward, backward);
    // Both sides are GBK codes. 華 is 0xC841 here, not its Big5 code 0xB5D8.
    EXPECT_TRUE(forward.count({0xBBAA, 0xC841})); // 华 / 華
    EXPECT_TRUE(forward.count({0xB7A2, 0xB06C})); // 发 / 發
}

TEST_F(CodeTables, InitialisingAgainChangesNothing) {
    const auto before = codepage::GbkToBig5Pairs();
    codepage::InitCodeTables();
    const auto after = codepage::GbkToBig5Pairs();
    // The same data() pointer before and after shows that the pairs come from storage the second
    // call leaves in place.
    EXPECT_EQ(before.data(), after.data());
    EXPECT_EQ(before.size(), after.size());
}

} // namespace
