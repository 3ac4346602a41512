#include "terminals/drivers/TransferTexts.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

using core::GetLangText;

namespace terminals {

TransferTexts TransferTexts::current()
{
    TransferTexts t;
    t.Msg17 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg17"), QStringLiteral("备份人员失败"));
    t.Msg18 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg18"), QStringLiteral("备份人员资料完成，记录总数：%d ，读取成功：%d "));
    t.Msg19 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg19"), QStringLiteral("将人员写入到数据库，并判断是否备份人员指纹..."));
    t.Msg20 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg20"), QStringLiteral("下载指纹 %d 失败"));
    t.Msg22 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg22"), QStringLiteral("备份人员完成"));
    t.Msg25 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg25"), QStringLiteral("下载指纹完成"));
    t.Msg26 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg26"), QStringLiteral("删除失败"));
    t.Msg27 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg27"), QStringLiteral("从设备删除人员完成"));
    t.Msg33 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg33"), QStringLiteral("上传人员和指纹完成"));
    t.Msg34 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg34"), QStringLiteral("上传人员资料完成"));
    t.Msg35 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg35"), QStringLiteral(" 上传指纹 %d 失败"));
    t.Msg39 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg39"), QStringLiteral("恢复人员完成"));
    t.Msg49 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg49"), QStringLiteral("没有人员"));
    t.Msg101 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg101"), QStringLiteral(" 数据库中没有该机器的人员，无法恢复！"));
    t.Msg120 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg120"), QStringLiteral(" 恢复人员资料失败"));
    t.Msg121 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg121"), QStringLiteral(" 上传人员资料失败"));
    t.BadPassword = GetLangText(QStringLiteral("Message"), QStringLiteral("UserPwdInvalid"), QStringLiteral(" 密码须为1到6位数字，未上传"));
    t.BadCard = GetLangText(QStringLiteral("Message"), QStringLiteral("UserCardInvalid"), QStringLiteral(" 卡号无效，未上传"));
    t.BadUserId = GetLangText(QStringLiteral("Message"), QStringLiteral("UserIdTooLarge"), QStringLiteral(" 工号超出终端范围，未上传"));
    t.TemplateTooShort = GetLangText(QStringLiteral("Message"), QStringLiteral("TemplateTooShort"), QStringLiteral(" 指纹 %d 数据不完整，未上传"));
    t.NoTemplate = GetLangText(QStringLiteral("Message"), QStringLiteral("UserNoTemplate"), QStringLiteral(" 没有可上传的指纹"));
    t.DeleteCode = GetLangText(QStringLiteral("Message"), QStringLiteral("UserDeleteCode"), QStringLiteral(" 终端返回码：%d"));
    t.NoRightHere = GetLangText(QStringLiteral("Message"), QStringLiteral("UserNoRightHere"), QStringLiteral(" 没有此终端的权限，已跳过"));
    t.SentCount = GetLangText(QStringLiteral("Message"), QStringLiteral("UserSentCount"), QStringLiteral("已发送：%d 人，已跳过：%d 人"));
    t.DeletedCount = GetLangText(QStringLiteral("Message"), QStringLiteral("UserDeletedCount"), QStringLiteral("已删除：%d 人，已跳过：%d 人"));
    t.ReadCount = GetLangText(QStringLiteral("Message"), QStringLiteral("UserReadCount"), QStringLiteral("已读取：%d 人，已跳过：%d 人"));
    t.NobodyHandled = GetLangText(QStringLiteral("Message"), QStringLiteral("UserNobodyHandled"), QStringLiteral("此终端上没有处理任何人员"));
    // The rights command is named by its caption, as the operator sees it on the ribbon.
    t.NobodyHasRight = core::FormatLangText(
        GetLangText(QStringLiteral("Message"), QStringLiteral("UserNobodyHasRight"),
                    QStringLiteral("此终端上没有处理任何人员：所选人员都没有此终端的权限。人员属于哪台终端由终端权限决定，请先用“%s”设置。")),
        {GetLangText(QStringLiteral("FrmMain"), QStringLiteral("S_SetPower.Caption"), QStringLiteral("设置权限"))});
    return t;
}

TransferTexts TransferTexts::builtIn()
{
    TransferTexts t;
    t.Msg17 = QStringLiteral("备份人员失败");
    t.Msg18 = QStringLiteral("备份人员资料完成，记录总数：%d ，读取成功：%d ");
    t.Msg19 = QStringLiteral("将人员写入到数据库，并判断是否备份人员指纹...");
    t.Msg20 = QStringLiteral("下载指纹 %d 失败");
    t.Msg22 = QStringLiteral("备份人员完成");
    t.Msg25 = QStringLiteral("下载指纹完成");
    t.Msg26 = QStringLiteral("删除失败");
    t.Msg27 = QStringLiteral("从设备删除人员完成");
    t.Msg33 = QStringLiteral("上传人员和指纹完成");
    t.Msg34 = QStringLiteral("上传人员资料完成");
    t.Msg35 = QStringLiteral(" 上传指纹 %d 失败");
    t.Msg39 = QStringLiteral("恢复人员完成");
    t.Msg49 = QStringLiteral("没有人员");
    t.Msg101 = QStringLiteral(" 数据库中没有该机器的人员，无法恢复！");
    t.Msg120 = QStringLiteral(" 恢复人员资料失败");
    t.Msg121 = QStringLiteral(" 上传人员资料失败");
    t.BadPassword = QStringLiteral(" 密码须为1到6位数字，未上传");
    t.BadCard = QStringLiteral(" 卡号无效，未上传");
    t.BadUserId = QStringLiteral(" 工号超出终端范围，未上传");
    t.TemplateTooShort = QStringLiteral(" 指纹 %d 数据不完整，未上传");
    t.NoTemplate = QStringLiteral(" 没有可上传的指纹");
    t.DeleteCode = QStringLiteral(" 终端返回码：%d");
    t.NoRightHere = QStringLiteral(" 没有此终端的权限，已跳过");
    t.SentCount = QStringLiteral("已发送：%d 人，已跳过：%d 人");
    t.DeletedCount = QStringLiteral("已删除：%d 人，已跳过：%d 人");
    t.ReadCount = QStringLiteral("已读取：%d 人，已跳过：%d 人");
    t.NobodyHandled = QStringLiteral("此终端上没有处理任何人员");
    t.NobodyHasRight = QStringLiteral("此终端上没有处理任何人员：所选人员都没有此终端的权限。人员属于哪台终端由终端权限决定，请先用“设置权限”设置。");
    return t;
}

} // namespace terminals
