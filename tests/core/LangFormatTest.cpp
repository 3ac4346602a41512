#include "core/language/LangFormat.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using core::FormatLangText;

namespace {

TEST(LangFormatTest, PlaceholdersFromTheLanguageFiles)
{
    struct Case {
        QString got;
        const char *expected;
    };
    const Case cases[] = {
        {FormatLangText(QStringLiteral("由文件“ %s ”导入员工"), {"staff.xlsx"}), "由文件“ staff.xlsx ”导入员工"},
        {FormatLangText("%s: %d records", {"T1", 42}), "T1: 42 records"},
        {FormatLangText("%d%%", {5}), "5%"},
        {FormatLangText("[%5d]", {42}), "[   42]"},
        {FormatLangText("[%-5s]", {"ab"}), "[ab   ]"},
        {FormatLangText("%.3s", {"abcdef"}), "abc"},
        {FormatLangText("%.3d", {7}), "007"},
        {FormatLangText("%d", {-5}), "-5"},
        {FormatLangText("%x", {255}), "FF"},
        {FormatLangText("%.2f", {3.14159}), "3.14"},
        {FormatLangText("%f", {2.5}), "2.50"},
        {FormatLangText("%n", {1234567.5}), "1,234,567.50"},
        {FormatLangText("%1:s %0:s %s", {"a", "b"}), "b a b"},
        {FormatLangText("%S", {"upper"}), "upper"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected));
}

// A translation may drop, add or garble a placeholder: the text still shows, nothing fails.
TEST(LangFormatTest, ATranslationThatDoesNotMatchItsArgumentsStillShows)
{
    struct Case {
        QString got;
        const char *expected;
    };
    const Case cases[] = {
        {FormatLangText("%s and %s", {"one"}), "one and %s"},      // a placeholder too many
        {FormatLangText("no placeholder", {"x", 1}), "no placeholder"}, // arguments too many
        {FormatLangText("%d items", {"many"}), "many items"},      // a text for a number
        {FormatLangText("%s items", {7}), "7 items"},              // a number for a text
        {FormatLangText("100%", {}), "100%"},                      // a lone percent sign
        {FormatLangText("50% off", {}), "50% off"},
        {FormatLangText("%z%s", {"a"}), "%za"},                    // unknown conversion
        {FormatLangText("%5:s", {"a"}), "%5:s"},                   // index out of range
        {FormatLangText("%.s", {"a"}), "%.s"},                     // precision without digits
        {FormatLangText("%99999999999d", {1}), "%99999999999d"},   // absurd width
        {FormatLangText("%*d", {3, 4}), "%*d"},
        {FormatLangText("", {"a"}), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected));
}

} // namespace
