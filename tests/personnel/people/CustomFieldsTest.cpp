// Custom-field names and a person's values: the stored texts read and written by table.

#include "personnel/people/CustomFields.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace personnel;

TEST(CustomFieldsTest, NamesAreTheTextsClosedByAComma)
{
    const struct {
        QString text;
        QStringList names;
    } cases[] = {
        {"", {}},
        {"a,b,", {"a", "b"}},
        {"a,b", {"a"}},
        {",", {""}},
        {"Shoe size,", {"Shoe size"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseCustomFieldNames(c.text), c.names) << c.text.toStdString();
}

TEST(CustomFieldsTest, OtherInfoIsReadOneValuePerField)
{
    const struct {
        QString stored;
        int fields;
        QStringList values;
    } cases[] = {
        {"x,,", 2, {"x", ""}},
        {"", 2, {"", ""}},
        {"a,b,c,", 2, {"a", "b"}},   // values beyond the last field are dropped
        {"a,tail", 2, {"a", ""}},    // a trailing text without "," is no value
        {"a,b,", 0, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeOtherInfo(c.stored, c.fields), c.values) << c.stored.toStdString();
}

TEST(CustomFieldsTest, OtherInfoIsWrittenTrimmedAndThroughTheFieldsName)
{
    const struct {
        QStringList names;
        QStringList rows;
        QString stored;
    } cases[] = {
        {{"a", "b"}, {"x", ""}, "x,,"},
        {{}, {}, ""},
        {{"a", "b"}, {"  x ", " y"}, "x,y,"},
        {{"a", "a"}, {"first", "second"}, "first,first,"}, // a repeated name reads its first row
        {{"a", "b"}, {"only"}, "only,,"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EncodeOtherInfo(c.names, c.rows), c.stored) << c.names.join('|').toStdString();
}

TEST(CustomFieldsTest, AValueWithACommaIsRefused)
{
    EXPECT_TRUE(IsValidCustomValue("plain text"));
    EXPECT_TRUE(IsValidCustomValue(""));
    EXPECT_FALSE(IsValidCustomValue("a,b"));
}

} // namespace
