/*
 * Binds every UsbTexts field to a section and key of the language file and to a built-in text, and
 * builds a UsbTexts from that table. Each row names its field by member pointer rather than by its
 * place in the list. The %d and %s placeholders are filled in order by core::FormatLangText, and
 * each call passes its values in a fixed order. A translated text must therefore keep them in the
 * same order: shortOfCount, for instance, takes the announced count first and the present count
 * second. The CommProcess2 and CommProcess3 keys in the Resource section are the same ones
 * TerminalJobRunner reads for its end steps.
 */
#include "terminals/usb/UsbTexts.h"

#include "core/language/LangTextTable.h"

namespace terminals::usb {

// Where each text lives in the language file, and its built-in text.
constexpr core::LangTextEntry<UsbTexts> kUsbTexts[] = {
    {&UsbTexts::noRecordFiles, "Message", "Msg195", "U盘中不存在考勤记录文件！"},
    {&UsbTexts::noUserFiles, "Message", "Msg196", "U盘中不存在人员资料文件！"},
    {&UsbTexts::backupStart, "Message", "Msg198", "开始 备份人员信息到U盘..."},
    {&UsbTexts::usersSavedTo, "Message", "Msg199", "人员信息保存到："},
    {&UsbTexts::templatesSavedTo, "Message", "Msg200", "指纹信息保存到："},
    {&UsbTexts::backupDone, "Message", "Msg201", "备份人员信息到U盘 完成！"},
    {&UsbTexts::unknownPerson, "Message", "Msg203", "人员编号不存在"},
    {&UsbTexts::duplicate, "Message", "Msg204", "重复记录："},
    {&UsbTexts::readingRecords, "Message", "Msg206", "开始读取记录..."},
    {&UsbTexts::badFile, "Message", "Msg207", "文件内容不正确！"},
    {&UsbTexts::recordsSummary, "Message", "Msg208", "考勤记录总数：%d ；读取成功：%d"},
    {&UsbTexts::readingUsers, "Message", "Msg209", "开始读取人员资料..."},
    {&UsbTexts::usersSummary, "Message", "Msg210", "人员资料总数：%d ；读取成功：%d"},
    {&UsbTexts::readingTemplates, "Message", "Msg211", "开始读取指纹模板..."},
    {&UsbTexts::templatesSummary, "Message", "Msg212", "指纹模板总数：%d ；读取成功：%d"},
    {&UsbTexts::completed, "Resource", "CommProcess2", "操作完成"},
    {&UsbTexts::stopped, "Resource", "CommProcess3", "操作被终止"},
    {&UsbTexts::failed, "Message", "UsbFailed", "操作未完成，请查看上面的错误"},
    {&UsbTexts::shortOfCount, "Message", "UsbShortOfCount", "文件应有 %d 条，只有 %d 条完整，读取到此为止"},
    {&UsbTexts::badCsvLine, "Message", "UsbBadCsvLine", "第 %d 行格式不正确：%s"},
    {&UsbTexts::databaseError, "Message", "UsbDatabaseError", "数据库错误：%s"},
    {&UsbTexts::personNotWritten, "Message", "UsbPersonNotWritten", "人员 %s 的密码或卡号无法写入文件，已跳过"},
    {&UsbTexts::writeFailed, "Message", "UsbWriteFailed", "写入文件 %s 失败：%s"},
    {&UsbTexts::cannotOpen, "Message", "UsbCannotOpen", "无法打开文件：%s"},
    {&UsbTexts::notRegularFile, "Message", "UsbNotRegularFile", "%s 不是普通文件（链接、设备或管道），不予读取"},
    {&UsbTexts::fileTooLarge, "Message", "UsbFileTooLarge", "文件 %s 超过其格式能容纳的 %d 字节，不予读取"},
    {&UsbTexts::moreRefused, "Message", "UsbMoreRefused", "……另有 %d 行未读取"},
    {&UsbTexts::badMachineFolder, "Message", "UsbBadMachineFolder", "文件夹 %s 的机号超过 4294967295，不予读取"},
    {&UsbTexts::userRefused, "Message", "UsbUserRefused", "人员 %s 未恢复：%s"},
    {&UsbTexts::badUserid, "Message", "PersonBadUserid", "人员编号只能是1到12位数字！"},
    {&UsbTexts::badNameText, "Message", "PersonBadNameText", "人员姓名含有无法识别的字符！"},
    {&UsbTexts::nameTooLong, "Message", "PersonNameTooLong", "人员姓名最多50个字符！"},
    {&UsbTexts::recordsNotStored, "Message", "RecordStoreFailed", "考勤记录保存到数据库失败：%s"},
    {&UsbTexts::peopleNotStored, "Message", "UsbPeopleStoreFailed", "人员资料保存到数据库失败：%s"},
};

// The result is passed by value into UsbDiskJob, and UsbRun refers to the job's own copy, so the
// texts live as long as every transfer that uses them.
UsbTexts UsbTexts::load()
{
    return core::loadLangTexts(kUsbTexts);
}

} // namespace terminals::usb
