/*
 * Holds the shared unit words and reads them from [Resource], keeping the built-in Chinese words
 * as defaults.
 */
#include "core/language/Syshint.h"

#include "core/language/LanguageTexts.h"

namespace core {

TSyshint Syshint;

TSyshint ReadSyshint()
{
    TSyshint hint;
    hint.HourText = GetLangText("Resource", "Hour", "小时");
    hint.MinuteText = GetLangText("Resource", "Minute", "分钟");
    hint.DayText = GetLangText("Resource", "Day", "工作日");
    return hint;
}

} // namespace core
