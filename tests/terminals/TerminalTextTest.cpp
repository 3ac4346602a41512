/*
 * Checks how terminal texts are chosen, read and written: which text form a model gets for user
 * names and for other texts, and how the code-page, UTF-8 and UTF-16BE forms fit a fixed-width
 * field. Code-page cases depend on the process-wide system code page, so any test that changes it
 * relies on the fixture to set it back. In the shown cases decoding stops at the first terminator
 * and encoding cuts only between whole characters.
 */
#include "codepage/CodeTables.h"
#include "platform/TextCodec.h"
#include "terminals/protocol/TerminalText.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace terminals;
using platform::Encoding;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

class TerminalText : public ::testing::Test {
protected:
    // Restores code page 936 after every test, because setSystemCodePage is global and a 950 test
    // would otherwise change how later code-page cases read.
    void TearDown() override { platform::setSystemCodePage(936); }
};

TEST_F(TerminalText, FormChosenByCapability)
{
    // user is the expected form for user names, which also depends on the firmware; text is the
    // expected form for other texts, which takes only the model and the extra-bytes flag.
    struct Case { const char *model; const char *firmware; bool extra; TerminalTextForm user; TerminalTextForm text; };
    const Case cases[] = {
        {"XR6285", "R5.39.80", false, TerminalTextForm::Utf16BE, TerminalTextForm::CodePage}, // feature 29
        {"K8", "V1.00.00", false, TerminalTextForm::Utf8, TerminalTextForm::Utf8},            // feature 7
        {"K9", "V2.00.00", true, TerminalTextForm::Utf8, TerminalTextForm::Utf16BE},          // 7 beats the extra bytes for users
        {"LJ82", "V2.00.00", true, TerminalTextForm::Utf16BE, TerminalTextForm::Utf16BE},
        {"LJ82", "V1.00.00", false, TerminalTextForm::CodePage, TerminalTextForm::CodePage},
    };
    for (const Case &c : cases) {
        const QString model = QString::fromLatin1(c.model);
        EXPECT_EQ(UserNameForm(model, QString::fromLatin1(c.firmware), c.extra), c.user) << c.model;
        EXPECT_EQ(TextForm(model, c.extra), c.text) << c.model;
    }
}

TEST_F(TerminalText, CodePageTextsOnA936System)
{
    platform::setSystemCodePage(936);
    // Reading stops at the first zero byte, so the ff bytes after it are not part of the name.
    EXPECT_EQ(DecodeTerminalText(hex("d5c5c8fd00ffff"), TerminalTextForm::CodePage, "LJ82"), QStringLiteral("张三"));
    EXPECT_EQ(DecodeTerminalText(hex("41424344"), TerminalTextForm::CodePage, "LJ82"), QStringLiteral("ABCD"));
    // The four name bytes are padded with zeros to fill the 10-byte field.
    EXPECT_EQ(EncodeTerminalText(QStringLiteral("张三"), TerminalTextForm::CodePage, 10, "LJ82"),
              hex("d5c5c8fd000000000000"));
    // The cut never splits a two-byte code.
    EXPECT_EQ(EncodeTerminalText(QStringLiteral("a张三李四王"), TerminalTextForm::CodePage, 10, "LJ82"),
              hex("61d5c5c8fdc0eecbc400"));
    // A single-byte text longer than the field is cut to exactly 10 bytes with no zero left at the
    // end; in the mixed name above, 1 + 4 × 2 = 9 bytes fit, the last two-byte code would need 11,
    // so a zero fills byte 10.
    EXPECT_EQ(EncodeTerminalText(QStringLiteral("abcdefghijkl"), TerminalTextForm::CodePage, 10, "LJ82"),
              QByteArray("abcdefghij"));
}

TEST_F(TerminalText, CodePageTextsOnA950System)
{
    platform::setSystemCodePage(950);
    // Models without feature 8 keep GBK: texts pass the code-pair tables and then read as Big5.
    const QByteArray gbk = hex("cfb5cdb3");
    EXPECT_EQ(DecodeTerminalText(gbk, TerminalTextForm::CodePage, "LJ82"),
              platform::decodeText(codepage::GbkToBig5(gbk), Encoding::Big5));
    // Encoding runs the other way, Big5 bytes converted to GBK, and the 4 bytes are padded with
    // two zeros to the 6-byte field.
    EXPECT_EQ(EncodeTerminalText(QStringLiteral("系統"), TerminalTextForm::CodePage, 6, "LJ82"),
              codepage::Big5ToGbk(hex("a874b2ce")) + QByteArray(2, '\0'));
    // Models with feature 8 hold Big5 themselves.
    EXPECT_EQ(DecodeTerminalText(hex("a874b2ce00"), TerminalTextForm::CodePage, "XR6285"), QStringLiteral("系統"));
    // For a Big5 model the 4 bytes fill the 4-byte field exactly.
    EXPECT_EQ(EncodeTerminalText(QStringLiteral("系統"), TerminalTextForm::CodePage, 4, "XR6285"), hex("a874b2ce"));
}

TEST_F(TerminalText, Utf8Texts)
{
    // The zero after the two characters ends the text; the character bytes after it are ignored.
    EXPECT_EQ(DecodeTerminalText(hex("e5bca0e4b88900e4b889"), TerminalTextForm::Utf8, "K8"), QStringLiteral("张三"));
    // 22 three-byte characters do not fit 64 bytes: 21 remain, never a broken one.
    const QByteArray field = EncodeTerminalText(QString(22, QChar(0x5F20)), TerminalTextForm::Utf8, 64, "K8");
    // Trace: 22 × 3 = 66 bytes exceed 64, 21 × 3 = 63 fit, leaving byte 63 as the only zero.
    ASSERT_EQ(field.size(), 64);
    EXPECT_EQ(field[63], '\0');
    EXPECT_EQ(DecodeTerminalText(field, TerminalTextForm::Utf8, "K8"), QString(21, QChar(0x5F20)));
}

TEST_F(TerminalText, Utf16Texts)
{
    // Six bytes of UTF-16BE text plus 14 zeros fill the 20-byte field.
    EXPECT_EQ(EncodeTerminalText(QStringLiteral("Ab张"), TerminalTextForm::Utf16BE, 20, "LJ82"),
              hex("004100625f20") + QByteArray(14, '\0'));
    // Decoding stops at the 0000 unit, so the trailing 0041 is not read.
    EXPECT_EQ(DecodeTerminalText(hex("004100625f2000000041"), TerminalTextForm::Utf16BE, "LJ82"), QStringLiteral("Ab张"));
    // Cut to the field's characters: 15 of a longer name.
    const QByteArray long15 = EncodeTerminalText(QStringLiteral("ABCDEFGHIJKLMNOPQ"), TerminalTextForm::Utf16BE, 30, "XR6285");
    // 30 bytes hold 15 two-byte units, so the 17-letter name keeps its first 15.
    EXPECT_EQ(DecodeTerminalText(long15, TerminalTextForm::Utf16BE, "XR6285"), QStringLiteral("ABCDEFGHIJKLMNO"));
    // A surrogate pair is not split at the edge.
    const QString withPair = QStringLiteral("ABCDEFGHI") + QString::fromUcs4(U"\U0001F600");
    // Nine letters take 18 bytes; the pair needs 4 more, 22 in all, so it is left out whole rather
    // than cut to a lone high surrogate.
    EXPECT_EQ(DecodeTerminalText(EncodeTerminalText(withPair, TerminalTextForm::Utf16BE, 20, "LJ82"),
                                 TerminalTextForm::Utf16BE, "LJ82"),
              QStringLiteral("ABCDEFGHI"));
    // A field with an odd byte count reads its whole characters.
    EXPECT_EQ(DecodeTerminalText(hex("004100"), TerminalTextForm::Utf16BE, "LJ82"), QStringLiteral("A"));
    // An all-zero field decodes to an empty string, not to a string of NUL characters.
    EXPECT_TRUE(DecodeTerminalText(QByteArray(20, '\0'), TerminalTextForm::Utf16BE, "LJ82").isEmpty());
}

} // namespace
