/*
 * Maps a skin name to a set of fourteen colour strings and fills them into one style-sheet
 * template. The template addresses the window's widgets through dynamic properties (ribbonTop,
 * ribbonGroup and the like) and object names, so it takes effect only on widgets that carry them.
 * Every public function goes through normalisedSkinName first, so any name that is not "Black" or
 * "Silver" gets the Blue colours, style sheet and dialog skin alike.
 */
#include "core/forms/Skins.h"

namespace core {

namespace {

// The order of the fields is the order of the values in colours() and of the first fourteen
// placeholders in skinStyleSheet (ribbonTop is %1, workTabSelected is %14); moving a field swaps
// colours without any error.
struct SkinColours {
    const char *ribbonTop;    // quick-access row and tab bar
    const char *ribbonLight;  // ribbon pages, gradient top
    const char *ribbonDark;   // ribbon pages, gradient bottom
    const char *groupBorder;
    const char *groupTitle;   // group captions
    const char *text;         // ribbon text
    const char *tabSelected;
    const char *statusBar;
    const char *statusText;
    const char *workArea;
    const char *noteText;     // texts laid over the home page's background picture
    const char *noteBack;     // their backing, so that any part of the picture stays behind them
    const char *workText;     // sub-tab captions on the work area (the ribbon's text may be light)
    const char *workTabSelected;
};

// The skin name is expected normalised; any name other than the two checked gets the Blue set.
SkinColours colours(const QString &skin)
{
    if (skin == QLatin1String("Black"))
        return {"#3b3b3b", "#5a5a5a", "#404040", "#6e6e6e", "#f0f0f0", "#f4f4f4",
                "#5a5a5a", "#2f2f2f", "#e8e8e8", "#d9d9d9", "#f4f4f4", "rgba(24, 24, 24, 190)",
                "#1e1e1e", "#f4f4f4"};
    if (skin == QLatin1String("Silver"))
        return {"#dfe2e7", "#f4f5f7", "#d5d9df", "#b5aeab", "#4c535c", "#26292d",
                "#f4f5f7", "#d5d9df", "#26292d", "#eceef1", "#26292d", "rgba(255, 255, 255, 170)",
                "#26292d", "#f4f5f7"};
    return {"#c9dcf3", "#eef4fc", "#cfe0f5", "#8db2e3", "#15428b", "#15315a",
            "#eef4fc", "#c4d8f1", "#15315a", "#e9f0fa", "#15315a", "rgba(255, 255, 255, 170)",
            "#15315a", "#eef4fc"};
}

// The backing of the ribbon button of the page on show: amber, dark under the Black skin's light
// text (a large button paints its caption in the ribbon's text colour whatever its state).
QLatin1String checkedBacking(const QString &skin)
{
    return skin == QLatin1String("Black") ? QLatin1String("#6b4a12") : QLatin1String("rgba(255, 210, 120, 160)");
}

} // namespace

// Only the exact, case-sensitive names pass through: "black" becomes "Blue".
QString normalisedSkinName(const QString &name)
{
    if (name == QLatin1String("Black") || name == QLatin1String("Silver"))
        return name;
    return QStringLiteral("Blue");
}

QString skinStyleSheet(const QString &name)
{
    const SkinColours c = colours(normalisedSkinName(name));
    // The template's placeholders run from %1 to %15, and %4 (the group border) is used in several
    // rules.
    return QStringLiteral(R"(
QWidget[ribbonTop="true"] { background: %1; }
QStackedWidget[ribbonPages="true"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %3);
    border-top: 1px solid %4; border-bottom: 1px solid %4; }
QScrollArea[ribbonScroll="true"], QScrollArea[ribbonScroll="true"] > QWidget, QWidget[ribbonPage="true"] { background: transparent; }
QFrame[ribbonGroup="true"] { background: transparent; border: none; border-right: 1px solid %4; }
QFrame[ribbonGroup="true"] QLabel, QFrame[ribbonGroup="true"] QToolButton { color: %6; background: transparent; }
QLabel[ribbonGroupTitle="true"] { color: %5; }
QFrame[ribbonGroup="true"] QToolButton:hover { background: rgba(255, 255, 255, 90); border: 1px solid %4; border-radius: 2px; }
QFrame[ribbonGroup="true"] QToolButton:checked { background: %15; border: 1px solid %4; border-radius: 2px; }
QFrame[ribbonGroup="true"] QToolButton:disabled { color: rgba(128, 128, 128, 200); }
QTabBar::tab { color: %6; background: transparent; padding: 4px 14px; border: 1px solid transparent; }
QTabBar::tab:selected { background: %7; border: 1px solid %4; border-bottom: none; }
QTabBar::tab:hover:!selected { background: rgba(255, 255, 255, 60); }
QStackedWidget#workArea QTabBar::tab { color: %13; }
QStackedWidget#workArea QTabBar::tab:selected { background: %14; }
QWidget[ribbonTop="true"] QToolButton { background: transparent; border: none; }
QStatusBar#SB_ { background: %8; color: %9; }
QStatusBar#SB_ QLabel { color: %9; padding: 0 6px; }
QStackedWidget#workArea { background: %10; }
QLabel#lbl5 { color: %11; background: %12; border-radius: 3px; padding: 2px 6px; }
#Img_back QLabel, #Img_back QToolButton { color: %11; background: %12; border: 1px solid transparent; border-radius: 3px; }
#Img_back QToolButton:hover { border-color: %4; }
)")
        .arg(QLatin1String(c.ribbonTop), QLatin1String(c.ribbonLight), QLatin1String(c.ribbonDark),
             QLatin1String(c.groupBorder), QLatin1String(c.groupTitle), QLatin1String(c.text),
             QLatin1String(c.tabSelected), QLatin1String(c.statusBar), QLatin1String(c.statusText))
        .arg(QLatin1String(c.workArea), QLatin1String(c.noteText), QLatin1String(c.noteBack), QLatin1String(c.workText),
             QLatin1String(c.workTabSelected))
        .arg(checkedBacking(normalisedSkinName(name)));
}

// Works on the normalised name, so an unknown name gives Blue, as the style sheet does.
DialogSkin dialogSkinFor(const QString &name)
{
    const QString skin = normalisedSkinName(name);
    if (skin == QLatin1String("Black"))
        return DialogSkin::Black;
    if (skin == QLatin1String("Silver"))
        return DialogSkin::Silver;
    return DialogSkin::Blue;
}

QColor skinCaptionTextColor(const QString &name)
{
    // Parsed from the same string the style sheet uses for group captions, so dialogs and ribbon
    // match under each skin.
    return QColor(QLatin1String(colours(normalisedSkinName(name)).groupTitle));
}

} // namespace core
