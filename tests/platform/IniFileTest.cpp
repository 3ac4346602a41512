/*
 * Tests for IniFile, which reads and writes sectioned key=value files. They cover lookup that
 * ignores case, trimming and unquoting of values, and numeric fallback to defaults. They check
 * that writes reach other IniFile objects on the same path and that outside edits are picked up.
 * They also cover the size cap reported by lastIniWriteFailure, kept encodings and skipped
 * malformed lines. Each test writes its files into its own temporary folder.
 */
#include "platform/IniFile.h"
#include "platform/IniWriteLimit.h"
#include "platform/TextCodec.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::IniFile;

namespace {

// Every test gets a fresh QTemporaryDir, so default names like a.ini never meet files left by
// another test.
class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name = QStringLiteral("a.ini")) const { return dir.filePath(name); }
    void write(const QByteArray &bytes, const QString &name = QStringLiteral("a.ini")) const
    {
        QFile f(path(name));
        // ASSERT_TRUE in a void helper leaves only this helper on failure; the test itself carries
        // on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &name = QStringLiteral("a.ini")) const
    {
        QFile f(path(name));
        // A file that cannot be opened reads as empty bytes, so the comparison fails instead of
        // the test stopping.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(IniFileTest, NamesMatchWithoutRegardToCaseAndValuesAreTrimmedAndUnquoted)
{
    // The file uses CR LF endings, a leading comment, spaces around names and values, and both
    // quote kinds; double quotes keep the spaces inside them.
    write("; comment\r\n[System]\r\n Style = Black \r\nQuoted=\"  x  \"\r\nSingle='y'\r\n[commsetting]\r\nFaceNETPort=4000\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("SYSTEM", "style"), "Black");
    EXPECT_EQ(ini.readString("System", "Quoted"), "  x  ");
    EXPECT_EQ(ini.readString("System", "Single"), "y");
    // The default 33302 would come back only if the mixed-case section or key were not matched.
    EXPECT_EQ(ini.readInteger("CommSetting", "FACENETPort", 33302), 4000);
    EXPECT_EQ(ini.readString("System", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("Nope", "Style", "dflt"), "dflt");
}

TEST_F(IniFileTest, EntriesGiveTheFirstSectionsKeysAndValuesAsReadStringSeesThem)
{
    // A later [TEXTS] header is a separate section and is left out of entries for the first one;
    // the comment line is skipped, and the repeated A is kept in file order.
    write("[Texts]\r\nA = one \r\n; note\r\nb=\"two\"\r\nA=again\r\n[Other]\r\nC=3\r\n[TEXTS]\r\nD=late\r\n");
    IniFile ini(path());
    using Entries = QList<std::pair<QString, QString>>;
    EXPECT_EQ(ini.entries("texts"), (Entries{{"A", "one"}, {"b", "two"}, {"A", "again"}}));
    EXPECT_EQ(ini.readString("Texts", "A"), ini.entries("Texts").front().second); // the first duplicate wins
    EXPECT_EQ(ini.entries("Missing"), Entries{});
}

TEST_F(IniFileTest, IntegersAndBooleansFallBackToDefaultsWhenNotNumeric)
{
    write("[S]\nA=12\nB=-3\nC=abc\nD=\nE=0\nF=7\nG=$1F\nH=0x10\nI= 5 \nJ=3x\n");
    IniFile ini(path());
    // asBool expects false only where the value is 0; every value that is not numeric gives the
    // default.
    struct Case { const char *key; int asInt; bool asBool; };
    const Case cases[] = {
        {"A", 12, true}, {"B", -3, true}, {"C", 99, true}, {"D", 99, true}, {"E", 0, false},
        {"F", 7, true},  {"G", 31, true}, {"H", 16, true}, {"I", 5, true},  {"J", 99, true},
        {"Missing", 99, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ini.readInteger("S", c.key, 99), c.asInt) << c.key;
        EXPECT_EQ(ini.readBool("S", c.key, true), c.asBool) << c.key;
    }
    // C reading false here shows the true above was the default and not a parsed value.
    EXPECT_FALSE(ini.readBool("S", "C", false)); // non-numeric keeps a false default
}

TEST_F(IniFileTest, WritesAreVisibleAtOnceToEveryReaderAndKeepTheRestOfTheFile)
{
    write("; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
    // Two objects on one path: writes through first must show in second without it being reopened.
    IniFile first(path());
    IniFile second(path());
    // "a"/"X" matches the existing [A] and x, so the value is replaced in place and the stored
    // spelling of the names is kept.
    EXPECT_TRUE(first.writeString("a", "X", "10"));
    EXPECT_TRUE(first.writeString("A", "z", "3"));
    EXPECT_TRUE(first.writeString("C", "w", "4"));
    EXPECT_EQ(second.readString("A", "x"), "10");
    EXPECT_EQ(second.readString("A", "Z"), "3");
    EXPECT_EQ(second.readString("c", "W"), "4");
    // The rewrite keeps the comment and the blank line, appends z at the end of [A] and puts the
    // new [C] after a blank line. Every line now ends in CR LF, although the file was written with
    // LF.
    EXPECT_EQ(QString::fromUtf8(read()), "; keep me\r\n[A]\r\nx=10\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=4\r\n");
    EXPECT_EQ(second.keys("a"), (QStringList{"x", "z"}));
    // Deleting through second and erasing through first show that changes travel both ways.
    EXPECT_TRUE(second.deleteKey("A", "Z"));
    EXPECT_FALSE(first.valueExists("A", "z"));
    EXPECT_TRUE(first.eraseSection("b"));
    EXPECT_EQ(first.sections(), (QStringList{"A", "C"}));
}

TEST_F(IniFileTest, ChangesMadeByOthersArePickedUp)
{
    IniFile ini(path());
    EXPECT_EQ(ini.readString("S", "k", "none"), "none");
    // The file is written after the object exists; the next read must see the new content.
    write("[S]\nk=outside\n");
    EXPECT_EQ(ini.readString("S", "k"), "outside");
}

TEST_F(IniFileTest, MissingOrUnreadableFilesGiveDefaultsAndNewFilesAreOwnerOnly)
{
    // This folder does not exist: reads give the default, and the write returns false.
    IniFile missing(dir.filePath("nosuchdir/x.ini"));
    EXPECT_EQ(missing.readInteger("S", "k", 5), 5);
    EXPECT_FALSE(missing.writeString("S", "k", "1")); // folder absent: reported, not thrown

    IniFile created(path("new.ini"));
    ASSERT_TRUE(created.writeString("S", "k", "v"));
    // A file created by writeString must be readable by its owner, but not by group or others, and
    // not writable by others.
    const auto perms = QFileInfo(path("new.ini")).permissions();
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
}

// A save never makes the file larger than the cap its next start sets files aside by: the whole
// rewrite counts (CR LF for a file read with LF), and a write that would pass the cap is refused
// with its cause while the file and what is read from it stay as they were.
TEST_F(IniFileTest, AWriteThatWouldTakeTheFileBeyondTheCapIsRefusedAndChangesNothing)
{
    // "[System]" and "Style=Black", then padding lines while the file stays within `limit`.
    const auto padded = [](const QByteArray &lineEnd, qint64 limit) {
        // The padding stops while the total is at most limit, so the file ends less than one
        // padding line below it.
        QByteArray bytes = "[System]" + lineEnd + "Style=Black" + lineEnd;
        const QByteArray line = "; padding padding padding padding padding padding padding padding padding" + lineEnd;
        while (bytes.size() + line.size() <= limit)
            bytes += line;
        return bytes;
    };
    struct Case {
        const char *what;
        QByteArray file;
        int valueLength; // of the value written; 0: the key Style is deleted instead
        bool written;
    } cases[] = {
        {"LF line ends just under the cap", padded("\n", platform::kMaxIniFileBytes), 1, false},
        {"the same file, a key deleted", padded("\n", platform::kMaxIniFileBytes), 0, false},
        {"CR LF line ends, a short value", padded("\r\n", platform::kMaxIniFileBytes - 100), 10, true},
        {"CR LF line ends, a value that passes the cap", padded("\r\n", platform::kMaxIniFileBytes - 100), 200, false},
    };
    // n gives each case its own file name, so no case reads what an earlier one wrote.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("cap%1.ini").arg(++n);
        write(c.file, name);
        IniFile ini(path(name));
        // Take the LF file just under the cap: a rewrite turns each LF into CR LF, so even a
        // one-character value or a deletion passes the cap. In the CR LF file 100 bytes below the
        // cap, "Key=" plus ten characters and CR LF takes 16 bytes and fits.
        const bool ok = c.valueLength > 0 ? ini.writeString("System", "Key", QString(c.valueLength, QLatin1Char('v')))
                                          : ini.deleteKey("System", "Style");
        EXPECT_EQ(ok, c.written);
        // The failure is looked up by path; it is None after a successful write and TooLarge after
        // a refusal.
        EXPECT_EQ(platform::lastIniWriteFailure(path(name)),
                  c.written ? platform::IniWriteFailure::None : platform::IniWriteFailure::TooLarge);
        // This holds for the written cases as well as the refused ones.
        EXPECT_LE(QFileInfo(path(name)).size(), platform::kMaxIniFileBytes);
        if (c.written)
            continue;
        // On refusal both the bytes on disk and what the object reads stay as before the write.
        EXPECT_EQ(read(name), c.file) << "the file is kept as it was";
        EXPECT_EQ(ini.readString("System", "Key", "<none>"), "<none>");
        EXPECT_EQ(ini.readString("System", "Style"), "Black");
    }
}

TEST_F(IniFileTest, EncodingsAreDetectedAndKeptOnRewrite)
{
    struct Case { const char *name; QByteArray bytes; QByteArray prefix; };
    // The names are not ASCII, so a file decoded with the wrong encoding would miss the lookup.
    const QString text = QStringLiteral("[语言]\r\n名称=中文\r\n");
    // UTF-8 with a BOM and both UTF-16 orders carry a byte-order mark. Plain UTF-8 and GBK have
    // none, so the reader must tell them apart by their bytes.
    const Case cases[] = {
        {"utf8", text.toUtf8(), QByteArray()},
        {"utf8bom", "\xEF\xBB\xBF" + text.toUtf8(), "\xEF\xBB\xBF"},
        {"utf16le", "\xFF\xFE" + platform::encodeText(text, platform::Encoding::Utf16LE), "\xFF\xFE"},
        {"utf16be", "\xFE\xFF" + platform::encodeText(text, platform::Encoding::Utf16BE), "\xFE\xFF"},
        {"gbk", platform::encodeText(text, platform::Encoding::Gbk), QByteArray()},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name) + ".lng";
        write(c.bytes, name);
        IniFile ini(path(name));
        EXPECT_EQ(ini.readString("语言", "名称"), "中文") << c.name;
        ASSERT_TRUE(ini.writeString("语言", "新", "值")) << c.name;
        const QByteArray after = read(name);
        // For the cases without a mark the prefix is empty and this check always passes; those
        // cases rely on the reread below.
        EXPECT_TRUE(after.startsWith(c.prefix)) << c.name;
        IniFile again(path(name));
        EXPECT_EQ(again.readString("语言", "新"), "值") << c.name;
        EXPECT_EQ(again.readString("语言", "名称"), "中文") << c.name;
        if (QByteArray(c.name) == "gbk") {
            // The GBK bytes of the new value in the file show that the rewrite kept GBK rather
            // than switching to UTF-8.
            EXPECT_TRUE(after.contains(platform::encodeText(QStringLiteral("值"), platform::Encoding::Gbk)));
        }
    }
}

TEST_F(IniFileTest, MalformedLinesAreSkipped)
{
    // The file holds a line without '=', a line with no key, an unclosed bracket and an empty
    // section name; none of these may stop [S] from being read.
    write("garbage line\n=novalue\n[Broken\n[S]\nk=v=w\n[]\n");
    IniFile ini(path());
    // Only the first '=' splits key from value, so "v=w" stays whole.
    EXPECT_EQ(ini.readString("S", "k"), "v=w");
    // No entry with an empty key is found in S.
    EXPECT_FALSE(ini.valueExists("S", ""));
}

} // namespace
