/*
 * Gathers the texts the terminal commands write into the progress memo into one CommandTexts
 * value. They come either from the language file or from built-in texts. Both come from one table
 * that ties each member to the "Message" section, its key and its built-in text.
 */
#include "terminals/commands/CommandTexts.h"

#include "core/language/LangTextTable.h"
#include "core/language/LanguageTexts.h"

using core::GetLangText;

namespace terminals {

// Where each text lives in the language file, and its built-in text.
constexpr core::LangTextEntry<CommandTexts> kCommandTexts[] = {
    {&CommandTexts::Msg13, "Message", "Msg13", "设置考勤机参数失败"},
    {&CommandTexts::Msg14, "Message", "Msg14", "设置考勤机参数成功"},
    {&CommandTexts::Msg15, "Message", "Msg15", "读取考勤记录失败"},
    {&CommandTexts::Msg16, "Message", "Msg16", "读取考勤记录完成，记录总数：%d ，读取成功：%d "},
    {&CommandTexts::RecordStoreFailed, "Message", "RecordStoreFailed", "考勤记录保存到数据库失败：%s"},
    {&CommandTexts::Msg46, "Message", "Msg46", "获取终端参数失败"},
    {&CommandTexts::Msg47, "Message", "Msg47", "没有新记录"},
    {&CommandTexts::Msg48, "Message", "Msg48", "没有记录"},
    {&CommandTexts::Msg119, "Message", "Msg119", "读取考勤机上的记录数信息失败"},
    {&CommandTexts::Msg165, "Message", "Msg165", "获取终端型号失败"},
    {&CommandTexts::Msg1, "Message", "Msg1", "同步时间失败"},
    {&CommandTexts::Msg2, "Message", "Msg2", "同步时间成功"},
    {&CommandTexts::Msg3, "Message", "Msg3", "初始化失败"},
    {&CommandTexts::Msg4, "Message", "Msg4", "初始化成功"},
    {&CommandTexts::Msg99, "Message", "Msg99", "该机型无此功能"},
    {&CommandTexts::Msg116, "Message", "Msg116", "清除考勤记录成功"},
    {&CommandTexts::Msg117, "Message", "Msg117", "清除考勤记录失败"},
    {&CommandTexts::Msg7, "Message", "Msg7", "设置打铃时间失败"},
    {&CommandTexts::Msg8, "Message", "Msg8", "设置打铃时间成功"},
    {&CommandTexts::Msg170, "Message", "Msg170", "设置终端状态列表失败"},
    {&CommandTexts::Msg171, "Message", "Msg171", "设置终端状态列表成功"},
    {&CommandTexts::Msg143, "Message", "Msg143", "公共消息"},
    {&CommandTexts::Msg144, "Message", "Msg144", "私人消息"},
    {&CommandTexts::FaceServerUnavailable, "Message", "FaceServerUnavailable",
     "：人脸终端需要人脸终端服务，本版本没有该服务"},
};

CommandTexts CommandTexts::current()
{
    // current() and builtIn() take their members and keys from kCommandTexts and nowhere else. A
    // new CommandTexts member therefore needs a row in that table.
    return core::loadLangTexts(kCommandTexts);
}

CommandTexts CommandTexts::builtIn()
{
    // CommandContext uses builtIn() as its default texts, so a context built without current()
    // still has texts to report with.
    return core::builtInLangTexts(kCommandTexts);
}

} // namespace terminals
