/*
 * Turns a table's counter or highest id into a refusal of fault File when it passes
 * kHighestRestoredId, which would leave fewer than kIdHeadroom ids below the int limit.
 */
#include "core/database/RestoreIdLimit.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

namespace core {

std::optional<RestoreRefusal> idLimitRefusal(const QString &table, qint64 value)
{
    // A value equal to the limit still fits; only one above it is refused.
    if (value <= kHighestRestoredId)
        return std::nullopt;
    return RestoreRefusal{
        FormatLangText(GetLangText("Resource", "RestoreIdLimit",
                                   "备份中 %s 表的编号已到 %s，超过恢复允许的上限 %s（之后的记录将无法取得编号），"
                                   "未恢复任何内容。"),
                       {table, QString::number(value), QString::number(kHighestRestoredId)}),
        QStringLiteral("%1: id or counter %2 above the limit %3").arg(table).arg(value).arg(kHighestRestoredId),
        RestoreFault::File};
}

} // namespace core
