#pragma once

#include "core/operators/OperatorStore.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace core {

// The ribbon as the rights see it: tabs, their toolbars, and each toolbar's items in order
// (rights address most items by their position). The main window describes itself this way.
struct RibbonGroupLayout {
    QString name;
    QStringList items;
};
struct RibbonTabLayout {
    QString name;
    std::vector<RibbonGroupLayout> groups;
};
using RibbonLayout = std::vector<RibbonTabLayout>;

// What the rights decide: the items, toolbars, ribbon tabs and scheduling pages they show (true)
// or hide (false). Anything not listed keeps its state: the rules leave parts of a hidden toolbar
// alone.
struct RibbonRights {
    QHash<QString, bool> items;
    QHash<QString, bool> groups;
    QHash<QString, bool> tabs;
    QHash<QString, bool> pages; // TabSheet27 .. TabSheet29 of the scheduling page
};

// The binary digits of value, most significant first, padded with "0" to width (never cut).
QString IntToBinStr(int value, int width);

// The visibility that the operator's masks give the ribbon. operatorName is LoginUser's upper-case
// name ("ADMIN" also keeps the operators page).
RibbonRights ApplyRibbonRights(const RightsMasks &masks, const QString &operatorName, const RibbonLayout &layout);

// Whether a governed command may run: the rights leave it visible on a visible toolbar of a
// visible tab. Commands outside the ribbon that the rights name (the extended terminal items)
// follow their bit; the names of the rights check boxes ("C_Power10_2") answer their bit. A tab's
// or a toolbar's name answers whether the rights leave it visible. Any other name is not governed
// by the rights.
bool CommandAllowed(const RightsMasks &masks, const QString &operatorName, const RibbonLayout &layout, const QString &item);

// One check box of the operators page: its name, its built-in caption, the mask and the bit.
struct RightsCheckBox {
    const char *name;
    const char *caption;
    int mask;
    int bit;
};
// Every check box, each group box followed by its items.
const std::vector<RightsCheckBox> &rightsCheckBoxes();

// The masks of the checked boxes; a mask with only its group box checked is 0; masks 3, 11 and
// 12 are 0.
RightsMasks CollectRightsMasks(const QSet<QString> &checkedBoxes);
// The boxes a group's masks check: a group box and its items when its mask has bit 0 and is not 1.
QSet<QString> ShowRightsMasks(const RightsMasks &masks);

} // namespace core
