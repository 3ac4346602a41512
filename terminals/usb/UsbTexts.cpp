#include "terminals/usb/UsbTexts.h"

#include "core/language/LanguageTexts.h"

namespace terminals::usb {

UsbTexts UsbTexts::load()
{
    using core::GetLangText;
    UsbTexts t;
    t.noRecordFiles = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg195"), QStringLiteral("U盘中不存在考勤记录文件！"));
    t.noUserFiles = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg196"), QStringLiteral("U盘中不存在人员资料文件！"));
    t.backupStart = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg198"), QStringLiteral("开始 备份人员信息到U盘..."));
    t.usersSavedTo = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg199"), QStringLiteral("人员信息保存到："));
    t.templatesSavedTo = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg200"), QStringLiteral("指纹信息保存到："));
    t.backupDone = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg201"), QStringLiteral("备份人员信息到U盘 完成！"));
    t.unknownPerson = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg203"), QStringLiteral("人员编号不存在"));
    t.duplicate = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg204"), QStringLiteral("重复记录："));
    t.readingRecords = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg206"), QStringLiteral("开始读取记录..."));
    t.badFile = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg207"), QStringLiteral("文件内容不正确！"));
    t.recordsSummary = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg208"), QStringLiteral("考勤记录总数：%d ；读取成功：%d"));
    t.readingUsers = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg209"), QStringLiteral("开始读取人员资料..."));
    t.usersSummary = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg210"), QStringLiteral("人员资料总数：%d ；读取成功：%d"));
    t.readingTemplates = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg211"), QStringLiteral("开始读取指纹模板..."));
    t.templatesSummary = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg212"), QStringLiteral("指纹模板总数：%d ；读取成功：%d"));
    t.completed = GetLangText(QStringLiteral("Resource"), QStringLiteral("CommProcess2"), QStringLiteral("操作完成"));
    t.stopped = GetLangText(QStringLiteral("Resource"), QStringLiteral("CommProcess3"), QStringLiteral("操作被终止"));
    t.failed = GetLangText(QStringLiteral("Message"), QStringLiteral("UsbFailed"), QStringLiteral("操作未完成，请查看上面的错误"));
    t.shortOfCount = GetLangText(QStringLiteral("Message"), QStringLiteral("UsbShortOfCount"),
                                 QStringLiteral("文件应有 %d 条，只有 %d 条完整，读取到此为止"));
    t.badCsvLine = GetLangText(QStringLiteral("Message"), QStringLiteral("UsbBadCsvLine"), QStringLiteral("第 %d 行格式不正确：%s"));
    t.databaseError = GetLangText(QStringLiteral("Message"), QStringLiteral("UsbDatabaseError"), QStringLiteral("数据库错误：%s"));
    t.personNotWritten = GetLangText(QStringLiteral("Message"), QStringLiteral("UsbPersonNotWritten"),
                                     QStringLiteral("人员 %s 的密码或卡号无法写入文件，已跳过"));
    t.writeFailed = GetLangText(QStringLiteral("Message"), QStringLiteral("UsbWriteFailed"), QStringLiteral("写入文件 %s 失败：%s"));
    t.cannotOpen = GetLangText(QStringLiteral("Message"), QStringLiteral("UsbCannotOpen"), QStringLiteral("无法打开文件：%s"));
    t.notRegularFile = GetLangText(QStringLiteral("Message"), QStringLiteral("UsbNotRegularFile"),
                                   QStringLiteral("%s 不是普通文件（链接、设备或管道），不予读取"));
    t.fileTooLarge = GetLangText(QStringLiteral("Message"), QStringLiteral("UsbFileTooLarge"),
                                 QStringLiteral("文件 %s 超过其格式能容纳的 %d 字节，不予读取"));
    t.moreRefused = GetLangText(QStringLiteral("Message"), QStringLiteral("UsbMoreRefused"), QStringLiteral("……另有 %d 行未读取"));
    t.badMachineFolder = GetLangText(QStringLiteral("Message"), QStringLiteral("UsbBadMachineFolder"),
                                     QStringLiteral("文件夹 %s 的机号超过 4294967295，不予读取"));
    t.userRefused = GetLangText(QStringLiteral("Message"), QStringLiteral("UsbUserRefused"), QStringLiteral("人员 %s 未恢复：%s"));
    t.badUserid = GetLangText(QStringLiteral("Message"), QStringLiteral("PersonBadUserid"), QStringLiteral("人员编号只能是1到12位数字！"));
    t.badNameText = GetLangText(QStringLiteral("Message"), QStringLiteral("PersonBadNameText"),
                                QStringLiteral("人员姓名含有无法识别的字符！"));
    t.nameTooLong = GetLangText(QStringLiteral("Message"), QStringLiteral("PersonNameTooLong"), QStringLiteral("人员姓名最多50个字符！"));
    return t;
}

} // namespace terminals::usb
