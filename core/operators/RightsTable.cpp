/*
 * Turns a group's 14 rights masks into the visibility of ribbon tabs, toolbars, items and
 * scheduling pages, and converts masks to and from the operators page's check boxes.
 * ApplyRibbonRights walks fixed rules section by section, and RightsBuilder records each decision
 * in RibbonRights, resolving positional items against the layout it is given. CommandAllowed
 * answers a check-box name straight from its bit; for any other name it recomputes the full rights
 * and checks the item, its toolbar and its tab. Masks 3, 11 and 12 play no part in the ribbon
 * rules.
 */
#include "core/operators/RightsTable.h"

#include <QRegularExpression>

namespace core {

namespace {

// Builds the decisions of ApplyRibbonRights over one layout.
class RightsBuilder {
public:
    // Holds references only, so it must not outlive the masks and layout; it lives inside a single
    // ApplyRibbonRights call.
    RightsBuilder(const RightsMasks &masks, const RibbonLayout &layout) : m_masks(masks), m_layout(layout) {}

    // Masks are numbered from 1, so mask(1) is m_masks[0]. With mask 6 equal to 5 (binary 101),
    // bit(6, 0) and bit(6, 2) are true and bit(6, 1) is false.
    int mask(int n) const { return m_masks[size_t(n - 1)]; }
    bool bit(int n, int k) const { return (mask(n) >> k) & 1; }

    // Takes the first toolbar of that name on any tab; an unknown name gives an empty list, so
    // position lookups on it do nothing.
    QStringList items(const QString &group) const
    {
        for (const auto &tab : m_layout)
            for (const auto &g : tab.groups)
                if (g.name == group)
                    return g.items;
        return {};
    }
    // A later decision for the same name replaces an earlier one.
    void item(const QString &name, bool visible) { rights.items.insert(name, visible); }
    void itemAt(const QString &group, int position, bool visible)
    {
        const QStringList list = items(group);
        if (position >= 0 && position < list.size())
            item(list[position], visible);
    }
    bool group(const QString &name, bool visible)
    {
        rights.groups.insert(name, visible);
        return visible;
    }
    void tab(const QString &name, bool visible) { rights.tabs.insert(name, visible); }

    // The item at position i is governed by bit i + 1; the toolbar by bit 0.
    bool ApplyBarRights(const QString &group, int value)
    {
        // The last digit is bit 0. For value 5, b is "0000000000000101": i = 0 reads b[14] = '0',
        // so the first item is hidden; i = 1 reads b[13] = '1', so the second item is shown; the
        // toolbar is shown because b ends in '1'.
        const QString b = IntToBinStr(value, 16);
        const QStringList list = items(group);
        for (int i = 0; i < list.size() && i + 1 < b.size(); ++i)
            item(list[i], b[b.size() - 2 - i] == QLatin1Char('1'));
        return this->group(group, b.endsWith(QLatin1Char('1')));
    }

    RibbonRights rights;

private:
    const RightsMasks &m_masks;
    const RibbonLayout &m_layout;
};

QString bar(int n)
{
    return QStringLiteral("dxBarManager1Bar") + QString::number(n);
}

const QStringList &extendedTerminalItems()
{
    static const QStringList names = {QStringLiteral("S_Setlan"), QStringLiteral("S_UnitInfo"), QStringLiteral("S_OpenDoor"),
                                      QStringLiteral("S_Message"), QStringLiteral("S_ClearMG")};
    return names;
}

// Items the window keeps hidden whatever the rights.
bool hiddenInForm(const QString &item)
{
    return item == QLatin1String("S_Init") || item == QLatin1String("S_DelRec") || item == QLatin1String("S_Guide");
}

} // namespace

// The value is treated as unsigned, so -1 gives 32 ones; width only pads and never truncates. For
// example, 5 with width 16 becomes thirteen zeros followed by "101".
QString IntToBinStr(int value, int width)
{
    QString digits = QString::number(quint32(value), 2);
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return digits;
}

RibbonRights ApplyRibbonRights(const RightsMasks &masks, const QString &operatorName, const RibbonLayout &layout)
{
    RightsBuilder r(masks, layout);

    // Settings toolbar: masks 1 and 2, applied only when either has its group bit.
    const QString settings = bar(4);
    if (r.bit(1, 0) || r.bit(2, 0)) {
        r.group(settings, true);
        // Item at position p follows bit p + 1 of mask 1.
        for (int position = 0; position < 8; ++position)
            r.itemAt(settings, position, r.bit(1, position + 1));
        r.itemAt(settings, 8, r.bit(2, 0));                                             // S_ClassSet
        r.itemAt(settings, 9, r.bit(1, 9));                                             // S_AccessSet
        r.itemAt(settings, 10, r.bit(1, 10) || operatorName == QLatin1String("ADMIN")); // S_ManagerUser
        // The scheduling pages TabSheet27 to TabSheet29 follow bits 1 to 3 of mask 2; without bit
        // 0 of mask 2 they are not touched.
        if (r.bit(2, 0))
            for (int k = 1; k <= 3; ++k)
                r.rights.pages.insert(QStringLiteral("TabSheet") + QString::number(26 + k), r.bit(2, k));
    } else {
        r.group(settings, false);
    }

    // Personnel: its own toolbar maps items by name, not by position.
    const int m4 = r.mask(4);
    const std::pair<const char *, int> personnel[] = {{"S_AddU", 1},     {"S_ModifyU", 2},   {"S_DelU", 3}, {"S_Move", 4},
                                                      {"S_SetPower", 5}, {"S_Copypower", 6}, {"S_Leaving", 8}};
    for (const auto &[name, k] : personnel)
        r.item(QLatin1String(name), r.bit(4, k));
    // m4 & 1 is bit 0 of mask 4; bit 7 of mask 4 decides toolbar 12 instead of an item.
    const bool bar7 = r.group(bar(7), m4 & 1);
    const bool bar12 = r.group(bar(12), r.bit(4, 7));
    const bool bar8 = r.ApplyBarRights(bar(8), r.mask(5));
    r.tab(QStringLiteral("dxRibbon1Tab3"), bar7 || bar8 || bar12);

    // Records.
    if (r.bit(6, 0)) {
        r.tab(QStringLiteral("dxRibbon1Tab4"), true);
        r.group(bar(9), r.bit(6, 1));
        r.group(bar(10), r.bit(6, 2));
    } else {
        r.tab(QStringLiteral("dxRibbon1Tab4"), false);
    }

    const bool bar14 = r.ApplyBarRights(bar(14), r.mask(7));

    // Statistics: the four filter editors (positions 0-3) always stay.
    const bool bar15 = r.group(bar(15), r.bit(8, 0));
    // Item k of mask 8 sits at position 3 + k, so bit 1 governs position 4 and bit 5 governs
    // position 8.
    if (bar15)
        for (int k = 1; k <= 5; ++k)
            r.itemAt(bar(15), 3 + k, r.bit(8, k));
    r.tab(QStringLiteral("dxRibbon1Tab5"), bar15);

    // Terminals.
    const bool bar17 = r.ApplyBarRights(bar(17), r.mask(9));
    const bool bar13 = r.group(bar(13), r.bit(10, 10));
    const bool bar5 = r.group(bar(5), r.bit(10, 9));
    // Bit 5 governs both positions 4 and 5; positions 1 and 6 get no decision and keep their
    // state.
    const std::pair<int, int> commands[] = {{0, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 5}, {7, 6}, {8, 7}}; // position, bit
    for (const auto &[position, k] : commands)
        r.itemAt(bar(18), position, r.bit(10, k));
    for (const QString &name : extendedTerminalItems())
        r.item(name, r.bit(10, 8));
    bool bar18 = false;
    // Toolbar 18 is shown when any bit that governs one of its items is set; the extended terminal
    // items (bit 8) do not count.
    for (const int k : {1, 3, 4, 5, 6, 7})
        bar18 = bar18 || r.bit(10, k);
    r.group(bar(18), bar18);
    r.tab(QStringLiteral("dxRibbon1Tab6"), bar17 || bar18 || bar5 || bar13);

    const bool bar20 = r.ApplyBarRights(bar(20), r.mask(13));
    // Toolbar 14, from mask 7, shares tab 7 with toolbar 20, from mask 13.
    r.tab(QStringLiteral("dxRibbon1Tab7"), bar14 || bar20);

    r.tab(QStringLiteral("dxRibbon1Tab8"), r.ApplyBarRights(bar(21), r.mask(14)));
    return r.rights;
}

bool CommandAllowed(const RightsMasks &masks, const QString &operatorName, const RibbonLayout &layout, const QString &item)
{
    // "C_Power10_2" reads as mask 10 bit 2 and "C_Power4" as mask 4 bit 0; n outside 1 to 14 is
    // refused, and k above 30 is refused so the shift stays within an int.
    static const QRegularExpression checkBox(QStringLiteral("^C_Power(\\d+)(?:_(\\d+))?$"));
    if (const auto m = checkBox.match(item); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        const int k = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
        return n >= 1 && n <= 14 && k <= 30 && ((masks[size_t(n - 1)] >> k) & 1);
    }

    const RibbonRights rights = ApplyRibbonRights(masks, operatorName, layout);
    // A tab or a toolbar by its name: whether the rights leave it visible (a toolbar on its tab).
    for (const auto &tab : layout) {
        if (tab.name == item)
            return rights.tabs.value(tab.name, true);
        for (const auto &group : tab.groups)
            if (group.name == item)
                return rights.tabs.value(tab.name, true) && rights.groups.value(group.name, true);
    }
    // An item may sit on several toolbars; it is allowed if any placement is visible. Items in
    // hiddenInForm count as hidden unless the rights show them.
    bool onRibbon = false;
    for (const auto &tab : layout) {
        for (const auto &group : tab.groups) {
            if (!group.items.contains(item))
                continue;
            onRibbon = true;
            if (rights.tabs.value(tab.name, true) && rights.groups.value(group.name, true)
                && rights.items.value(item, !hiddenInForm(item)))
                return true;
        }
    }
    // A ribbon item with no visible placement is refused; a name off the ribbon follows any
    // decision the rights made for it, and is otherwise allowed.
    if (onRibbon)
        return false;
    return rights.items.value(item, true);
}

const std::vector<RightsCheckBox> &rightsCheckBoxes()
{
    // Mask 13 bits 5-7 stand for backup, restore and clean-up, in the data toolbar's order: their
    // captions say so.
    static const std::vector<RightsCheckBox> boxes = {
        {"C_Power1", "系统参数", 1, 0},        {"C_Power1_1", "数据库设置", 1, 1},   {"C_Power1_2", "基本参数", 1, 2},
        {"C_Power1_3", "考勤参数", 1, 3},      {"C_Power1_4", "部门管理", 1, 4},     {"C_Power1_5", "考勤状态", 1, 5},
        {"C_Power1_6", "假类设置", 1, 6},      {"C_Power1_7", "工种设置", 1, 7},     {"C_Power1_8", "节假日设置", 1, 8},
        {"C_Power1_9", "门禁管理", 1, 9},      {"C_Power1_10", "用户管理", 1, 10},   {"C_Power2", "排班管理", 2, 0},
        {"C_Power2_1", "时间段设置", 2, 1},    {"C_Power2_2", "班次设置", 2, 2},     {"C_Power2_3", "人员排班", 2, 3},
        {"C_Power4", "人员管理", 4, 0},        {"C_Power4_1", "增加", 4, 1},         {"C_Power4_2", "修改", 4, 2},
        {"C_Power4_3", "删除", 4, 3},          {"C_Power4_4", "调动", 4, 4},         {"C_Power4_5", "设置权限", 4, 5},
        {"C_Power4_6", "复制权限", 4, 6},      {"C_Power4_7", "查询", 4, 7},         {"C_Power4_8", "离职管理", 4, 8},
        {"C_Power4_9", "显示密码", 4, 9}, {"C_Power5", "人员通讯管理", 5, 0},   {"C_Power5_1", "下载人员", 5, 1},
        {"C_Power5_2", "下载指纹", 5, 2},      {"C_Power5_3", "上传人员", 5, 3},     {"C_Power5_4", "上传指纹", 5, 4},
        {"C_Power5_5", "从设备删除", 5, 5},    {"C_Power6", "记录管理", 6, 0},       {"C_Power6_1", "查询", 6, 1},
        {"C_Power6_2", "导出", 6, 2},          {"C_Power7", "考勤异常处理", 7, 0},   {"C_Power7_1", "公出/请假", 7, 1},
        {"C_Power7_2", "忘记签到/签退", 7, 2}, {"C_Power7_3", "集体迟到/早退", 7, 3}, {"C_Power8", "考勤统计", 8, 0},
        {"C_Power8_1", "统计分析", 8, 1},      {"C_Power8_2", "查询结果", 8, 2},     {"C_Power8_3", "报表预览打印", 8, 3},
        {"C_Power8_4", "导出数据", 8, 4},      {"C_Power8_5", "保存结果", 8, 5},     {"C_Power9", "设备管理", 9, 0},
        {"C_Power9_1", "增加", 9, 1},          {"C_Power9_2", "修改", 9, 2},         {"C_Power9_3", "删除", 9, 3},
        {"C_Power10", "设备通讯", 10, 0},      {"C_Power10_1", "同步时间", 10, 1},   {"C_Power10_2", "初始化", 10, 2},
        {"C_Power10_3", "考勤机参数", 10, 3},  {"C_Power10_4", "打铃设置", 10, 4},   {"C_Power10_5", "读取记录", 10, 5},
        {"C_Power10_6", "备份人员", 10, 6},    {"C_Power10_7", "恢复人员", 10, 7},   {"C_Power10_8", "扩展功能", 10, 8},
        {"C_Power10_9", "实时监控", 10, 9},    {"C_Power10_10", "U 盘管理", 10, 10}, {"C_Power13", "数据管理", 13, 0},
        {"C_Power13_1", "导出记录", 13, 1},    {"C_Power13_2", "导入记录", 13, 2},   {"C_Power13_3", "导出人员", 13, 3},
        {"C_Power13_4", "导入人员", 13, 4},    {"C_Power13_5", "备份数据库", 13, 5}, {"C_Power13_6", "恢复数据库", 13, 6},
        {"C_Power13_7", "清除过期数据", 13, 7}, {"C_Power13_8", "管理日志", 13, 8},  {"C_Power13_9", "记录修改日志", 13, 9},
        {"C_Power14", "系统帮助", 14, 0},      {"C_Power14_1", "在线升级", 14, 1},   {"C_Power14_2", "在线提交问题", 14, 2},
        {"C_Power14_3", "常见问题", 14, 3},    {"C_Power14_4", "关于软件", 14, 4},   {"C_Power14_5", "帮助文件", 14, 5},
    };
    return boxes;
}

// Each checked box sets its bit, and a mask equal to 1 (only its group box) is reset to 0.
// Checking C_Power6 and C_Power6_2 gives 5; C_Power6 alone gives 0; C_Power6_1 alone stays 2.
RightsMasks CollectRightsMasks(const QSet<QString> &checkedBoxes)
{
    RightsMasks masks{};
    for (const RightsCheckBox &box : rightsCheckBoxes())
        if (checkedBoxes.contains(QLatin1String(box.name)))
            masks[size_t(box.mask - 1)] |= 1 << box.bit;
    for (int &mask : masks)
        if (mask == 1)
            mask = 0;
    return masks;
}

// A mask counts only when bit 0 is set and it is not exactly 1: 5 checks C_Power6 and C_Power6_2,
// while 2 checks nothing.
QSet<QString> ShowRightsMasks(const RightsMasks &masks)
{
    QSet<QString> checked;
    for (const RightsCheckBox &box : rightsCheckBoxes()) {
        const int v = masks[size_t(box.mask - 1)];
        if (v != 1 && (v & 1) && ((v >> box.bit) & 1))
            checked.insert(QLatin1String(box.name));
    }
    return checked;
}

} // namespace core
