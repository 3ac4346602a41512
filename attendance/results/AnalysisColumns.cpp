/*
 * Holds the fixed column lists of the three analysis grids and looks up their captions in the
 * current language. analysisColumns returns a static list for grid 1, 2 or 3, and an empty list
 * for any other number. analysisCaption builds a FrmMain key from the grid and the 1-based column
 * position. The built-in caption from the list serves as the fallback.
 */
#include "attendance/results/AnalysisColumns.h"

#include "core/language/LanguageTexts.h"

namespace attendance {

const std::vector<AnalysisColumn> &analysisColumns(int grid)
{
    // The function-local statics are built once and live for the rest of the program, so the
    // returned references stay valid. Each list's order gives the position that analysisCaption
    // turns into a key.
    static const std::vector<AnalysisColumn> records{
        {"Lsh", "流水号"},        {"Udept", "部门"},          {"Ucode", "人员编号"},   {"Uid", "考勤号"},
        {"Uname", "姓名"},        {"Checktime", "考勤时间"},  {"Utypename", "状态"},   {"Disposeplan", "处理方法"},
        {"Errorshow", "错误描述"}, {"Timename", "对应时段"},  {"UAttFlag", "验证方式编码"}, {"UAttFlagName", "验证方式"},
        {"UWorktype", "工作码"},  {"Sensorid", "机器号"},     {"Checked", "审核"}};
    static const std::vector<AnalysisColumn> shifts{
        {"Udept", "部门"},         {"Ucode", "人员编号"},     {"Uid", "考勤号"},        {"Uname", "姓名"},
        {"Udate", "日期"},         {"Timename", "对应时段"},  {"Ontime2", "应上班时间"}, {"Offtime2", "应下班时间"},
        {"ShiftTime", "排定时段"}, {"Aontime2", "签到时间"},  {"AOfftime2", "签退时间"}, {"TLate", "迟到时间"},
        {"TEarly", "早退时间"},    {"TAdd", "加班时间"},      {"IsNoIn", "未签到"},      {"IsNoOut", "未签退"},
        {"IsNowork", "旷工"},      {"Memo", "例外情况"},      {"IsFreeTime", "浮动"},    {"IsOverTime", "加班"},
        {"Workday", "排定工作日"}, {"WorkLong", "排定时长"},  {"AWorktime", "工作时间"}, {"UWorktime", "实际时间"},
        {"Uworkname", "工种"},     {"Checked", "审核"},       {"gbreaktime", "休息时间"}, {"gshifttime", "班次时长"}};
    static const std::vector<AnalysisColumn> leave{
        {"Udept", "部门"},       {"Ucode", "人员编号"},   {"Uid", "考勤号"},          {"Uname", "姓名"},
        {"Begintime", "开始时间"}, {"Endtime", "结束时间"}, {"Abnorshow", "异常情况"}, {"Timelong", "时长"},
        {"Workday", "排定工作日"}, {"Worklong", "排定时长"}, {"Remark", "备注"}};
    // An unknown grid gets this empty list rather than an error, so every caption asked of it is
    // empty.
    static const std::vector<AnalysisColumn> none;
    switch (grid) {
    case 1:
        return records;
    case 2:
        return shifts;
    case 3:
        return leave;
    default:
        return none;
    }
}

QString analysisCaption(int grid, int position)
{
    const auto &columns = analysisColumns(grid);
    // A position out of range, including a negative one, gives an empty caption without any
    // language lookup.
    if (position < 0 || position >= int(columns.size()))
        return {};
    // The position is shifted to 1-based; for example, grid 2, position 0 (Udept) reads key
    // cxGridDBTableView2Column1.Caption.
    const QString key = QStringLiteral("cxGridDBTableView%1Column%2.Caption").arg(grid).arg(position + 1);
    // Captions are UTF-8 literals, so they are decoded as UTF-8 for the fallback.
    return core::GetLangText(QStringLiteral("FrmMain"), key, QString::fromUtf8(columns[std::size_t(position)].caption));
}

} // namespace attendance
