#include "terminals/commands/CommandTexts.h"

#include "core/language/LanguageTexts.h"

using core::GetLangText;

namespace terminals {

CommandTexts CommandTexts::current()
{
    CommandTexts t;
    t.Msg13 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg13"), QStringLiteral("设置考勤机参数失败"));
    t.Msg14 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg14"), QStringLiteral("设置考勤机参数成功"));
    t.Msg15 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg15"), QStringLiteral("读取考勤记录失败"));
    t.Msg16 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg16"),
                          QStringLiteral("读取考勤记录完成，记录总数：%d ，读取成功：%d "));
    t.Msg46 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg46"), QStringLiteral("获取终端参数失败"));
    t.Msg47 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg47"), QStringLiteral("没有新记录"));
    t.Msg48 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg48"), QStringLiteral("没有记录"));
    t.Msg119 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg119"),
                           QStringLiteral("读取考勤机上的记录数信息失败"));
    t.Msg165 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg165"), QStringLiteral("获取终端型号失败"));
    t.Msg1 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg1"), QStringLiteral("同步时间失败"));
    t.Msg2 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg2"), QStringLiteral("同步时间成功"));
    t.Msg3 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg3"), QStringLiteral("初始化失败"));
    t.Msg4 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg4"), QStringLiteral("初始化成功"));
    t.Msg99 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg99"), QStringLiteral("该机型无此功能"));
    t.Msg116 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg116"), QStringLiteral("清除考勤记录成功"));
    t.Msg117 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg117"), QStringLiteral("清除考勤记录失败"));
    t.Msg7 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg7"), QStringLiteral("设置打铃时间失败"));
    t.Msg8 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg8"), QStringLiteral("设置打铃时间成功"));
    t.Msg170 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg170"), QStringLiteral("设置终端状态列表失败"));
    t.Msg171 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg171"), QStringLiteral("设置终端状态列表成功"));
    t.Msg143 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg143"), QStringLiteral("公共消息"));
    t.Msg144 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg144"), QStringLiteral("私人消息"));
    t.FaceServerUnavailable = GetLangText(QStringLiteral("Message"), QStringLiteral("FaceServerUnavailable"),
                                          QStringLiteral("本程序没有人脸终端服务，无法连接人脸终端"));
    return t;
}

CommandTexts CommandTexts::builtIn()
{
    CommandTexts t;
    t.Msg13 = QStringLiteral("设置考勤机参数失败");
    t.Msg14 = QStringLiteral("设置考勤机参数成功");
    t.Msg15 = QStringLiteral("读取考勤记录失败");
    t.Msg16 = QStringLiteral("读取考勤记录完成，记录总数：%d ，读取成功：%d ");
    t.Msg46 = QStringLiteral("获取终端参数失败");
    t.Msg47 = QStringLiteral("没有新记录");
    t.Msg48 = QStringLiteral("没有记录");
    t.Msg119 = QStringLiteral("读取考勤机上的记录数信息失败");
    t.Msg165 = QStringLiteral("获取终端型号失败");
    t.Msg1 = QStringLiteral("同步时间失败");
    t.Msg2 = QStringLiteral("同步时间成功");
    t.Msg3 = QStringLiteral("初始化失败");
    t.Msg4 = QStringLiteral("初始化成功");
    t.Msg99 = QStringLiteral("该机型无此功能");
    t.Msg116 = QStringLiteral("清除考勤记录成功");
    t.Msg117 = QStringLiteral("清除考勤记录失败");
    t.Msg7 = QStringLiteral("设置打铃时间失败");
    t.Msg8 = QStringLiteral("设置打铃时间成功");
    t.Msg170 = QStringLiteral("设置终端状态列表失败");
    t.Msg171 = QStringLiteral("设置终端状态列表成功");
    t.Msg143 = QStringLiteral("公共消息");
    t.Msg144 = QStringLiteral("私人消息");
    t.FaceServerUnavailable = QStringLiteral("本程序没有人脸终端服务，无法连接人脸终端");
    return t;
}

} // namespace terminals
