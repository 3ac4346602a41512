/*
 * Maps each batch operation code to its title, made of a key under [Resource] and its default
 * text. The two backup codes share one title. ReadAllRecords and QueryRecords share one key but
 * have different default texts. Any code not listed gets an empty key and text.
 */
#include "terminals/drivers/BatchCodes.h"

namespace terminals {

BatchTitle BatchTitleOf(int code)
{
    switch (code) {
    // Backup with and without templates produce the same title.
    case batch::BackupUsers:
    case batch::BackupUsersWithTemplates:
        return {QStringLiteral("BackupUser"), QStringLiteral("备份人员信息")};
    case batch::DownloadTemplates:
        return {QStringLiteral("DownloadFP"), QStringLiteral("下载人员指纹")};
    case batch::UploadUsers:
        return {QStringLiteral("UploadUser"), QStringLiteral("上传人员资料")};
    case batch::UploadUsersWithTemplates:
        return {QStringLiteral("UploadFP"), QStringLiteral("上传人员及指纹")};
    case batch::DeleteUsers:
        return {QStringLiteral("DeleteUser"), QStringLiteral("从设备删除人员")};
    case batch::RestoreUsers:
        return {QStringLiteral("RestoreUser"), QStringLiteral("恢复人员信息")};
    case batch::ReadNewRecords:
        return {QStringLiteral("ReadNewRecord"), QStringLiteral("读取新记录")};
    case batch::ReadAllRecords:
        return {QStringLiteral("ReadRecord"), QStringLiteral("读取全部记录")};
    case batch::UpdateAccessRights:
        return {QStringLiteral("UpdateAccessPower"), QStringLiteral("更新门禁设置到终端")};
    // Same key as ReadAllRecords, but with its own default text.
    case batch::QueryRecords:
        return {QStringLiteral("ReadRecord"), QStringLiteral("读取记录")};
    case batch::SyncTime:
        return {QStringLiteral("SyncTime"), QStringLiteral("同步考勤机时间")};
    case batch::InitMachine:
        return {QStringLiteral("InitDevice"), QStringLiteral("初始化考勤机")};
    case batch::SetParameters:
        return {QStringLiteral("SetDevicePara"), QStringLiteral("设置考勤机参数")};
    case batch::SetBellTimes:
        return {QStringLiteral("SetRingPara"), QStringLiteral("设置打铃时间")};
    case batch::ClearRecords:
        return {QStringLiteral("ClearRecord"), QStringLiteral("清除考勤记录")};
    case batch::UpdateStatusNames:
        return {QStringLiteral("UpdateStatus"), QStringLiteral("更新考勤状态")};
    // Unlisted codes, such as 12-29, give an empty BatchTitle.
    default:
        return {};
    }
}

} // namespace terminals
