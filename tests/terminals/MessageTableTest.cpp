// The terminal messages' memory table: its fields and indexes, texts cut to their widths and the
// running row numbers.

#include "terminals/commands/MessageTable.h"

#include <gtest/gtest.h>

using namespace terminals;

namespace {

TEST(MessageTable, IsDefinedWithItsFieldsAndIndexes)
{
    TMemMessage table{QStringLiteral("MemMessage")};
    defineMemMessage(table);
    // The table has ten fields, with Lsh first and Message_Text last.
    ASSERT_EQ(table.fieldCount(), 10);
    EXPECT_EQ(table.fieldDef(0).name, QStringLiteral("Lsh"));
    EXPECT_EQ(table.fieldDef(9).name, QStringLiteral("Message_Text"));
    // Message_Text allows 48 characters and Message_SDate 10.
    for (const auto &[field, width] : {std::pair{"Message_Text", 48}, std::pair{"Message_SDate", 10}})
        EXPECT_EQ(table.fieldDef(table.fieldIndex(QString::fromLatin1(field))).width, width) << field;
    EXPECT_EQ(table.fieldDef(table.fieldIndex("Message_id")).type, platform::FieldType::Integer);
    std::vector<QString> indexes;
    for (const auto &ix : table.indexes())
        indexes.push_back(ix.name + "=" + ix.fields.join(';'));
    EXPECT_EQ(indexes, (std::vector<QString>{"PKey=Lsh", "PrimaryKey=Message_id"}));
}

TEST(MessageTable, CutsTextsAndNumbersItsRows)
{
    TMemMessage table{QStringLiteral("MemMessage")};
    defineMemMessage(table);
    TMemMessageRow m;
    m.Message_Text = QString(60, 'x');
    m.Ucode = "1";
    // The same row is appended twice. The table sets Lsh itself, counting from 1, so the second
    // row gets 2. The 60-character text is cut to 48 on the way in.
    table.append(m);
    table.append(m);
    EXPECT_EQ(table.row(0).Message_Text.size(), 48);
    EXPECT_EQ(table.row(1).Lsh, 2);
}

} // namespace
