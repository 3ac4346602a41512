/*
 * Declares the columns and indexes of the terminal message memory table, mapping each column to a
 * TMemMessageRow member with its text width.
 */
#include "terminals/commands/MessageTable.h"

namespace terminals {

void defineMemMessage(TMemMessage &t)
{
    using R = TMemMessageRow;
    platform::FieldList<R> f;
    f.autoInc("Lsh", &R::Lsh).text("Udept", 50, &R::Udept).flt("Uid", &R::Uid).text("Ucode", 20, &R::Ucode)
        .text("Uname", 50, &R::Uname).integer("Message_id", &R::Message_id).text("Message_Flag", 20, &R::Message_Flag)
        .text("Message_SDate", 10, &R::Message_SDate).text("Message_EDate", 10, &R::Message_EDate)
        .text("Message_Text", 48, &R::Message_Text);
    // Two indexes are defined: PKey on the auto-increment Lsh, and PrimaryKey on Message_id.
    t.define(std::move(f), {{QStringLiteral("PKey"), {QStringLiteral("Lsh")}},
                            {QStringLiteral("PrimaryKey"), {QStringLiteral("Message_id")}}});
}

} // namespace terminals
