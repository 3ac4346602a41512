/*
 * Builds the TransferTexts set in two ways. current() fills the tabled members through
 * core::loadLangTexts from the section and key listed beside each one, while builtIn() takes only
 * the texts written in the table through core::builtInLangTexts. NobodyHasRight is not in the
 * table, because its pattern holds a %s that both functions fill with the caption of the rights
 * command. current() reads that pattern and that caption from the language, while builtIn() uses
 * the built-in pattern and caption.
 */
#include "terminals/drivers/TransferTexts.h"

#include "core/language/LangFormat.h"
#include "core/language/LangTextTable.h"
#include "core/language/LanguageTexts.h"
#include "core/language/SectionTexts.h"

using core::GetLangText;

namespace terminals {

// Where each text lives in the language file, and its built-in text.
constexpr core::LangTextEntry<TransferTexts> kTransferTexts[] = {
    {&TransferTexts::Msg17, "Message", "Msg17", "备份人员失败"},
    {&TransferTexts::Msg18, "Message", "Msg18", "读取人员资料完成，记录总数：%d ，读取成功：%d "},
    {&TransferTexts::Msg19, "Message", "Msg19", "将人员写入到数据库，并判断是否备份人员指纹..."},
    {&TransferTexts::Msg20, "Message", "Msg20", "下载指纹 %d 失败"},
    {&TransferTexts::Msg22, "Message", "Msg22", "备份人员完成"},
    {&TransferTexts::Msg25, "Message", "Msg25", "下载指纹完成"},
    {&TransferTexts::Msg26, "Message", "Msg26", "删除失败"},
    {&TransferTexts::Msg27, "Message", "Msg27", "从设备删除人员完成"},
    {&TransferTexts::Msg33, "Message", "Msg33", "上传人员和指纹完成"},
    {&TransferTexts::Msg34, "Message", "Msg34", "上传人员资料完成"},
    {&TransferTexts::Msg35, "Message", "Msg35", " 上传指纹 %d 失败"},
    {&TransferTexts::Msg39, "Message", "Msg39", "恢复人员完成"},
    {&TransferTexts::Msg49, "Message", "Msg49", "没有人员"},
    {&TransferTexts::Msg101, "Message", "Msg101", " 数据库中没有该机器的人员，无法恢复！"},
    {&TransferTexts::Msg120, "Message", "Msg120", " 恢复人员资料失败"},
    {&TransferTexts::Msg121, "Message", "Msg121", " 上传人员资料失败"},
    {&TransferTexts::BadPassword, "Message", "UserPwdInvalid", " 密码须为1到6位数字，未上传"},
    {&TransferTexts::BadCard, "Message", "UserCardInvalid", " 卡号无效，未上传"},
    {&TransferTexts::BadUserId, "Message", "UserIdTooLarge", " 工号超出终端范围，未上传"},
    {&TransferTexts::TemplateTooShort, "Message", "TemplateTooShort", " 指纹 %d 数据不完整，未上传"},
    {&TransferTexts::NoTemplate, "Message", "UserNoTemplate", " 没有可上传的指纹"},
    {&TransferTexts::DeleteCode, "Message", "UserDeleteCode", " 终端返回码：%d"},
    {&TransferTexts::NoRightHere, "Message", "UserNoRightHere", " 没有此终端的权限，已跳过"},
    {&TransferTexts::SentCount, "Message", "UserSentCount", "已发送：%d 人，已跳过：%d 人"},
    {&TransferTexts::DeletedCount, "Message", "UserDeletedCount", "已删除：%d 人，已跳过：%d 人"},
    {&TransferTexts::ReadCount, "Message", "UserReadCount", "已读取：%d 人，已跳过：%d 人"},
    {&TransferTexts::NobodyHandled, "Message", "UserNobodyHandled", "此终端上没有处理任何人员"},
};

// The text for nobody holding a right here names the rights command by its caption, as the
// operator sees it on the ribbon.
constexpr char kNobodyHasRight[] =
    "此终端上没有处理任何人员：所选人员都没有此终端的权限。人员属于哪台终端由终端权限决定，请先用“%s”设置。";
// The built-in caption put into the %s of kNobodyHasRight; current() also passes it to GetLangText
// beside the FrmMain key.
constexpr char kRightsCaption[] = "设置权限";

TransferTexts TransferTexts::current()
{
    TransferTexts t = core::loadLangTexts(kTransferTexts);
    // The pattern (key UserNobodyHasRight) and the caption (FrmMain, S_SetPower.Caption) are each
    // read from the language, so the message names the command by the same caption the ribbon
    // shows in that language.
    t.NobodyHasRight = core::FormatLangText(
        core::messageText("UserNobodyHasRight", kNobodyHasRight),
        {GetLangText(QStringLiteral("FrmMain"), QStringLiteral("S_SetPower.Caption"), QString::fromUtf8(kRightsCaption))});
    return t;
}

TransferTexts TransferTexts::builtIn()
{
    TransferTexts t = core::builtInLangTexts(kTransferTexts);
    // No language lookup at all: the built-in pattern is filled with the built-in caption, so the
    // result does not depend on any language file.
    t.NobodyHasRight = core::FormatLangText(QString::fromUtf8(kNobodyHasRight), {QString::fromUtf8(kRightsCaption)});
    return t;
}

} // namespace terminals
