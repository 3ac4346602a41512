// COPY text read as data: rows come out the same however the bytes are split, anything pg_dump
// never writes is refused, and the program's own encoding reads back as it went in.

#include "core/database/PgCopyText.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

struct Decoded {
    std::vector<PgCopyRow> rows;
    PgCopyDecoder::Step last = PgCopyDecoder::Step::NeedMore;
    QString error;
    bool tooLong = false;
    QByteArray remaining;
};

// Feeds `input` in pieces cut at `cuts` (ascending offsets) and reads every row.
Decoded decode(const QByteArray &input, const std::vector<qsizetype> &cuts, qsizetype cap = kMaxPgCopyLineBytes,
               qsizetype maxFields = 0)
{
    // The cap is the longest line in bytes the decoder accepts; a maxFields of 0 sets no field
    // limit, as the refusal cases use it.
    PgCopyDecoder decoder(cap);
    decoder.setMaxFields(maxFields);
    Decoded out;
    qsizetype from = 0;
    // The input size is appended so the last piece runs to the end, and the loop goes one step
    // past the last end to call finishInput. For example, size 10 with cuts {3} feeds [0,3), then
    // [3,10), then finishes. Equal cuts give an empty piece, which is still fed.
    std::vector<qsizetype> ends = cuts;
    ends.push_back(input.size());
    for (size_t i = 0; i <= ends.size(); ++i) {
        if (i < ends.size()) {
            decoder.feed(QByteArrayView(input).sliced(from, ends[i] - from));
            from = ends[i];
        } else {
            decoder.finishInput();
        }
        PgCopyRow row;
        // Feeding happens before this check, so once End is seen, the later pieces still reach the
        // decoder and land in remaining.
        if (out.last != PgCopyDecoder::Step::NeedMore)
            continue; // after the end, what follows is only kept
        // Every complete row in the bytes fed so far is drained before the next piece; the reused
        // row is copied into rows by push_back.
        while ((out.last = decoder.next(&row)) == PgCopyDecoder::Step::Row)
            out.rows.push_back(row);
        // After an error nothing more is fed and finishInput is not called, so the error compared
        // is the one from the first failing point.
        if (out.last == PgCopyDecoder::Step::Error)
            break;
    }
    out.error = decoder.error();
    out.tooLong = decoder.lineTooLong();
    out.remaining = decoder.remaining();
    return out;
}

// A present value is text. std::nullopt stands for a NULL field, which the input writes as \N.
std::optional<QString> text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Every way of cutting the input once and twice, and byte by byte, gives what one piece gives.
void expectSameUnderEverySplit(const QByteArray &input, const Decoded &whole, qsizetype cap = kMaxPgCopyLineBytes,
                               qsizetype maxFields = 0)
{
    // remaining is compared only when the whole run reached End; after an error, the kept bytes
    // are not part of what must match.
    const auto same = [&](const Decoded &split, const std::string &how) {
        EXPECT_EQ(split.rows, whole.rows) << how;
        EXPECT_EQ(split.last, whole.last) << how;
        EXPECT_EQ(split.error, whole.error) << how;
        EXPECT_EQ(split.tooLong, whole.tooLong) << how;
        if (whole.last == PgCopyDecoder::Step::End) {
            EXPECT_EQ(split.remaining, whole.remaining) << how;
        }
    };
    // Cut points run from 0 to the size inclusive, so empty first and last pieces are tried. b
    // starts at a, so an empty middle piece is tried too. The inner loop stops at the first
    // recorded failure, since the runs grow with the square of the size.
    for (qsizetype a = 0; a <= input.size(); ++a) {
        same(decode(input, {a}, cap, maxFields), "cut at " + std::to_string(a));
        for (qsizetype b = a; b <= input.size() && !::testing::Test::HasFailure(); ++b)
            same(decode(input, {a, b}, cap, maxFields), "cut at " + std::to_string(a) + " and " + std::to_string(b));
    }
    std::vector<qsizetype> bytes;
    // Cuts at 1 through size-1 give size pieces of one byte each.
    for (qsizetype i = 1; i < input.size(); ++i)
        bytes.push_back(i);
    same(decode(input, bytes, cap, maxFields), "byte by byte");
}

TEST(PgCopyText, RowsAreReadTheSameUnderEverySplit)
{
    // Row 2 holds escapes whose results the expected rows show: \101, \x41 and \x4a read as
    // letters, a bare \x and an unknown \q keep the letter, and an escaped backslash before
    // x0102ff leaves bytea-style hex as plain text. Row 3 spells the same first character once as
    // raw UTF-8 and once as octal escapes.
    const QByteArray input = "1\t\\N\tA\\tB\t\n"
                             "2\tx\\\\y\\nz\\r\\b\\f\\v\t\\101\\x41\\x4a\\x\\q\t\\\\x0102ff\n"
                             "3\t\xe5\xbc\xa0\xe4\xb8\x89\t\\345\\274\\240\t\n"
                             "\\.\n\n\n-- after\n";
    const Decoded whole = decode(input, {});
    ASSERT_EQ(whole.last, PgCopyDecoder::Step::End) << whole.error.toStdString();
    const std::vector<PgCopyRow> expected = {
        {text("1"), std::nullopt, text("A\tB"), text("")},
        {text("2"), text("x\\y\nz\r\b\f\v"), text("AAJxq"), text("\\x0102ff")},
        {text("3"), text("张三"), text("张"), text("")},
    };
    EXPECT_EQ(whole.rows, expected);
    // The marker's own line feed is consumed, so remaining starts with the two blank lines after
    // it.
    EXPECT_EQ(whole.remaining, QByteArray("\n\n-- after\n"));
    expectSameUnderEverySplit(input, whole);
}

// What pg_dump never writes, and what the server would read otherwise than the program, is
// refused naming the row; no row after it is handed out.
TEST(PgCopyText, TextThatIsNotRowsIsRefusedUnderEverySplit)
{
    // rowsBefore is how many rows were handed out before the error. error is matched as a prefix,
    // so wording after the named cause may vary. tooLong tells whether lineTooLong must be set.
    const struct {
        const char *name;
        QByteArray input;
        qsizetype cap;
        qsizetype maxFields; // 0: no limit
        size_t rowsBefore;
        const char *error;
        bool tooLong;
    } cases[] = {
        {"a bare carriage return (the server ends a line there)", "1\ta\n2\tb\rc\n\\.\n", 100, 0, 1,
         "row 2 is not COPY text: field 2 holds a bare carriage return", false},
        {"a carriage return before the line feed", "1\ta\r\n\\.\n", 100, 0, 0, "row 1 is not COPY text: field 2",
         false},
        {"bytes that are not UTF-8", "1\t\xff\xfe\n\\.\n", 100, 0, 0, "row 1 is not COPY text: field 2 is not UTF-8",
         false},
        {"an escape that is not UTF-8", "1\t\\377\n\\.\n", 100, 0, 0, "row 1 is not COPY text: field 2 is not UTF-8",
         false},
        {"an overlong form", "1\t\xc0\xaf\n\\.\n", 100, 0, 0, "row 1 is not COPY text: field 2 is not UTF-8", false},
        {"a NUL", "1\ta\\0b\n\\.\n", 100, 0, 0, "row 1 is not COPY text: field 2 is not UTF-8", false},
        {"a backslash ending a field", "1\ta\\\tb\n\\.\n", 100, 0, 0, "row 1 is not COPY text: field 2", false},
        {"a line over the cap", "1\ta\n2\t0123456789012345678901234567890123456789\n\\.\n", 20, 0, 1,
         "row 2 is longer than 20 bytes", true},
        {"a line over the cap that never ends", "1\ta\n2\t0123456789012345678901234567890123456789", 20, 0, 1,
         "row 2 is longer than 20 bytes", true},
        {"rows without the end marker", "1\ta\n2\tb\n", 100, 0, 2, "the rows end without their end marker", false},
        {"a last row without its line feed", "1\ta\n\\.", 100, 0, 1, "row 2 ends without a line feed", false},
        {"an end marker with more on its line", "1\ta\n\\.x\n", 100, 0, 1, "row 2 is not COPY text", false},
        {"more fields than columns, counted before any is built", "1\ta\n2\t\t\t\n\\.\n", 100, 3, 1,
         "row 2 has more than 3 fields", false},
        {"more fields than columns in a line not yet ended", "1\ta\n2\t\t\t\t\t", 100, 3, 1,
         "row 2 has more than 3 fields", false},
        {"a line of tabs over the cap is refused for its fields", "1\ta\n" + QByteArray(40, '\t') + "\n\\.\n", 20, 3, 1,
         "row 2 has more than 3 fields", false},
        {"a line of NULLs beyond the columns", "\\N\t\\N\t\\N\n\\.\n", 100, 2, 0, "row 1 has more than 2 fields",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded whole = decode(c.input, {}, c.cap, c.maxFields);
        EXPECT_EQ(whole.last, PgCopyDecoder::Step::Error);
        EXPECT_EQ(whole.rows.size(), c.rowsBefore);
        EXPECT_TRUE(whole.error.startsWith(QLatin1String(c.error))) << whole.error.toStdString();
        EXPECT_EQ(whole.tooLong, c.tooLong);
        // Each refusal must also come out the same under every split, with the same cap and field
        // limit.
        expectSameUnderEverySplit(c.input, whole, c.cap, c.maxFields);
    }
}

TEST(PgCopyText, WhatTheProgramWritesReadsBackAsItWent)
{
    // The values need escaping: a tab, line feed, carriage return and backslash. The text "\N"
    // must differ from a real NULL, and "\." must not read back as the end marker.
    const std::vector<PgCopyRow> rows = {
        {text("1"), std::nullopt, text(""), text("\\N")},
        {text("tab\there"), text("line\nfeed\rreturn"), text("back\\slash\\."), text("张三 \b\f\v")},
        {text("\\."), text("\\x00ff"), text("."), std::nullopt},
    };
    QByteArray encoded;
    for (const PgCopyRow &row : rows)
        appendPgCopyLine(encoded, row);
    // Three rows give exactly three line feeds and no carriage return, so a line feed or carriage
    // return inside a value must have been escaped.
    EXPECT_EQ(encoded.count('\n'), 3);
    EXPECT_FALSE(encoded.contains('\r'));
    // appendPgCopyLine writes rows only, so the end marker is added here for the decoder to reach
    // End.
    const Decoded back = decode(encoded + "\\.\n", {});
    ASSERT_EQ(back.last, PgCopyDecoder::Step::End) << back.error.toStdString();
    EXPECT_EQ(back.rows, rows);
}

// A row is handed on as the archive's own line only when that line is exactly what the program
// would write of its values; any escape but "\N" leaves it to be encoded again.
TEST(PgCopyText, OnlyARowWithoutEscapesIsPassedOnAsItsOwnLine)
{
    const struct {
        const char *line;
        bool plain;
    } cases[] = {
        {"1\t\\N\t2020-01-01 08:00:00\t\xe5\xbc\xa0", true},
        {"\t\t", true},
        {"1\tA\\tB", false},
        {"1\t\\101", false},
        {"1\t\\x41", false},
        {"1\t\\\\x00ff", false},
        {"1\t\\Nx", false},
        {"\\q", false},
    };
    for (const auto &c : cases) {
        // A fresh decoder for each line, so plainLine reflects only that one row.
        PgCopyDecoder decoder;
        decoder.feed(QByteArray(c.line) + "\n");
        PgCopyRow row;
        ASSERT_EQ(decoder.next(&row), PgCopyDecoder::Step::Row) << c.line << ": " << decoder.error().toStdString();
        if (c.plain) {
            QByteArray encoded;
            appendPgCopyLine(encoded, row);
            // plainLine holds the line without its line feed, hence the added "\n" before
            // comparing.
            EXPECT_EQ(decoder.plainLine().toByteArray() + "\n", encoded) << c.line;
        } else {
            EXPECT_TRUE(decoder.plainLine().isEmpty()) << c.line;
        }
        // With no finishInput, the decoder waits for more after the only row, and plainLine is
        // empty once no row is current.
        EXPECT_EQ(decoder.next(&row), PgCopyDecoder::Step::NeedMore);
        EXPECT_TRUE(decoder.plainLine().isEmpty()) << c.line;
    }
}

} // namespace
