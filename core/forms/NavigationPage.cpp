/*
 * Builds the navigation page: thirteen picture tiles in a grid, nine arrows between them and nine
 * tool buttons, and maps each tile or button name to a ribbon target. navigationTargets is a
 * static table searched by control name; click checks every condition of the found target through
 * `allowed`, or HasRight when that is unset, then hands the tab and item to `go`. TNavigationTiles
 * filters the page's events to lay the page out again on resize, and the events of each tile's
 * picture and label to swap pressed and released pictures and click on a release. TabSheet18Resize
 * scales the three tile columns from the 950-pixel design.
 */
#include "core/forms/NavigationPage.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/GlfStretch.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/rights/HasRight.h"
#include "platform/AppPaths.h"
#include "platform/Rounding.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <algorithm>

namespace core {

namespace {

// Tab2 and Bar4 are conditions of every settings tile, so hiding that tab or group disables all of
// those tiles together.
const QString kTab2 = QStringLiteral("dxRibbon1Tab2");
const QString kBar4 = QStringLiteral("dxBarManager1Bar4");

// The design: tiles of 150 x 100 on a page 950 pixels wide.
constexpr QSize kTileSize(150, 100);
constexpr int kRowTops[] = {40, 180, 320, 460};
constexpr int kDesignColumns[] = {70, 270, 470};
constexpr int kRightColumn = 720;
constexpr int kRightColumnGap = 20; // least room between the third column and tiles 11 to 13
constexpr int kArrowThickness = 24;

// A settings tile needs its item, the Bar4 group and Tab2 all allowed, switches to Tab2 and runs
// the item.
NavigationTarget settingsTile(const char *control, const char *item)
{
    const QString name = QLatin1String(item);
    return {QLatin1String(control), {name, kBar4, kTab2}, kTab2, name};
}

// Only the item itself is checked here; the tab is switched to without being a condition.
NavigationTarget itemTarget(const char *control, const char *item, const char *tab)
{
    return {QLatin1String(control), {QLatin1String(item)}, QLatin1String(tab), QLatin1String(item)};
}

// Both statistics targets need S_Check and Tab5, then run S_Check on Tab5.
NavigationTarget statisticsTarget(const char *control)
{
    return {QLatin1String(control), {QStringLiteral("S_Check"), QStringLiteral("dxRibbon1Tab5")}, QStringLiteral("dxRibbon1Tab5"),
            QStringLiteral("S_Check")};
}

// An arrow with a tail and a head of 20 pixels each: the margins that keep their size.
QPixmap arrowPicture(bool horizontal)
{
    // The drawing is made for 70 x 24: a shaft 52 long and 6 thick at y 9, and a head from x 50 to
    // 70 whose point sits at y 12, the middle of the thickness.
    const QSize size = horizontal ? QSize(70, kArrowThickness) : QSize(kArrowThickness, 70);
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(47, 111, 182, 210));
    if (!horizontal)
        p.setTransform(QTransform(0, 1, 1, 0, 0, 0)); // the horizontal arrow mirrored onto the diagonal
    // For the vertical picture the transform swaps x and y, so these same coordinates land in the
    // 24 x 70 pixmap pointing down.
    p.drawRect(QRectF(0, 9, 52, 6));
    QPainterPath head;
    head.moveTo(50, 2);
    head.lineTo(70, 12);
    head.lineTo(50, 22);
    head.closeSubpath();
    p.drawPath(head);
    return picture;
}

QString tilePictureFile(int tile, bool pressed)
{
    // Tile 3 pressed gives "Images/btn3_2.bmp", released "Images/btn3_1.bmp", resolved by appFile.
    return platform::appFile(QStringLiteral("Images/btn%1_%2.bmp").arg(tile).arg(pressed ? 2 : 1));
}

} // namespace

const std::vector<NavigationTarget> &navigationTargets()
{
    // Built on the first call and kept for the process. btn12 and btn27 lead to the same target,
    // as do btn10 and btn28; btn5's empty item makes `go` switch the tab only.
    static const std::vector<NavigationTarget> targets = {
        settingsTile("btn1", "S_AttPara"),
        settingsTile("btn2", "S_LeaveClass"),
        settingsTile("btn3", "S_Holiday"),
        settingsTile("btn4", "S_Dept"),
        {QStringLiteral("btn5"), {QStringLiteral("dxRibbon1Tab3")}, QStringLiteral("dxRibbon1Tab3"), QString()},
        settingsTile("btn6", "S_ClassSet"),
        itemTarget("btn7", "S_AddC", "dxRibbon1Tab6"),
        itemTarget("btn8", "S_Set", "dxRibbon1Tab6"),
        itemTarget("btn9", "S_ReadNewRec", "dxRibbon1Tab6"),
        statisticsTarget("btn10"),
        itemTarget("btn11", "S_AddU", "dxRibbon1Tab3"),
        settingsTile("btn12", "S_AccessSet"),
        itemTarget("btn13", "S_BackupToDB", "dxRibbon1Tab7"),
        itemTarget("btn14", "S_Help", "dxRibbon1Tab8"),
        itemTarget("btn15", "S_Question", "dxRibbon1Tab8"),
        itemTarget("btn16", "S_AskQuestion", "dxRibbon1Tab8"),
        itemTarget("btn23", "S_Leave", "dxRibbon1Tab7"),
        itemTarget("btn24", "S_ForgetAtt", "dxRibbon1Tab7"),
        itemTarget("btn25", "S_GroupAtt", "dxRibbon1Tab7"),
        {QStringLiteral("btn26"), {QStringLiteral("dxBarManager1Bar5")}, QStringLiteral("dxRibbon1Tab6"), QStringLiteral("S_Start")},
        settingsTile("btn27", "S_AccessSet"),
        statisticsTarget("btn28"),
    };
    return targets;
}

const NavigationTarget *navigationTarget(const QString &control)
{
    // A linear search returning the first match; an unknown name gives nullptr, which click
    // ignores.
    for (const NavigationTarget &target : navigationTargets())
        if (target.control == control)
            return &target;
    return nullptr;
}

bool NavigationAllowed(const NavigationTarget &target, const std::function<bool(const QString &)> &allowed)
{
    // Stops at the first refused name; a target with no conditions is allowed.
    for (const QString &name : target.conditions)
        if (!allowed(name))
            return false;
    return true;
}

NavigationColumns navigationColumns(int pageWidth)
{
    // A 1900-pixel page gives f = 2 and columns at 140, 540 and 940; a 1000-pixel page gives 74,
    // 284 and 495.
    const double f = pageWidth / 950.0;
    return {int(platform::roundHalfEven(f * kDesignColumns[0])), int(platform::roundHalfEven(f * kDesignColumns[1])),
            int(platform::roundHalfEven(f * kDesignColumns[2]))};
}

TTilePicture::TTilePicture(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

bool TTilePicture::loadFromFile(const QString &file)
{
    QPixmap picture;
    if (!picture.load(file))
        return false;
    m_picture = picture;
    m_file = file;
    update();
    return true;
}

void TTilePicture::paintEvent(QPaintEvent *)
{
    // Nothing is drawn until a file has loaded.
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // A picture larger than the widget is drawn into a rectangle bounded in each dimension on its
    // own, so it may be squeezed; a smaller one is drawn at its size, centred.
    const QSize size = m_picture.size().boundedTo(this->size());
    painter.drawPixmap(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), m_picture);
}

TNavigationTiles::TNavigationTiles(QWidget *page) : QObject(page), m_page(page)
{
    setObjectName(QStringLiteral("NavigationTiles"));
    const char *captions[13] = {"考勤参数", "假类设置", "节假日设置", "部门管理", "人员管理", "排班管理", "添加设备",
                                "设备管理", "下载记录", "统计报表", "添加人员", "门禁管理", "备份数据库"};
    // Tiles 1-9 fill three rows of three in order, e.g. tile 5 at column 270, row 180; tile 10
    // sits under the third column on the fourth row; tiles 11-13 take the right column on rows one
    // to three.
    for (int n = 1; n <= 13; ++n) {
        QPoint position;
        if (n <= 9)
            position = QPoint(kDesignColumns[(n - 1) % 3], kRowTops[(n - 1) / 3]);
        else if (n == 10)
            position = QPoint(kDesignColumns[2], kRowTops[3]);
        else
            position = QPoint(kRightColumn, kRowTops[n - 11]);
        // The tiles exist before the arrows, which are then lowered beneath them.
        buildTile(n, captions[n - 1], position);
    }
    buildArrows();
    const struct {
        const char *name;
        const char *caption;
    } buttons[] = {{"btn23", "公出/请假"}, {"btn24", "忘记签到/签退"}, {"btn25", "集体迟到/早退"},
                   {"btn26", "实时监控"},  {"btn27", "门禁管理"},      {"btn28", "统计报表"},
                   {"btn14", "帮助文件"},  {"btn15", "常见问题"},      {"btn16", "在线提交问题"}};
    // Under the first two columns, beside the last tile: exception entry, monitoring and
    // reports, help.
    for (int i = 0; i < 9; ++i)
        buildButton(buttons[i].name, buttons[i].caption, QRect(kDesignColumns[0] + (i / 3) * 120, kRowTops[3] + (i % 3) * 34, 115, 28));
    // Page resizes reach eventFilter, which lays the page out again.
    page->installEventFilter(this);
    // The first layout uses the page's width at construction.
    TabSheet18Resize();
}

void TNavigationTiles::buildTile(int n, const char *caption, QPoint position)
{
    auto *panel = new QWidget(m_page);
    // The label's name, btn<n>, matches its target's control name; picture and label both carry
    // Tag n, which eventFilter reads to find the tile.
    panel->setObjectName(QStringLiteral("P_btn%1").arg(n));
    panel->setGeometry(QRect(position, kTileSize));
    auto *picture = new TTilePicture(panel);
    picture->setObjectName(QStringLiteral("I_btn%1").arg(n));
    picture->setGeometry(0, 0, kTileSize.width(), 70);
    picture->setProperty("Tag", n);
    picture->loadFromFile(tilePictureFile(n, false));
    auto *label = new QLabel(QString::fromUtf8(caption), panel);
    label->setObjectName(QStringLiteral("btn%1").arg(n));
    label->setProperty("Tag", n);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(0, 72, kTileSize.width(), 24);
    label->setCursor(Qt::PointingHandCursor); // its colours come from the skin
    picture->installEventFilter(this);
    label->installEventFilter(this);
    // The arrays are indexed from zero, so tile(n) and its siblings expect n from 1 to 13.
    m_tiles[n - 1] = panel;
    m_pictures[n - 1] = picture;
    m_labels[n - 1] = label;
}

void TNavigationTiles::buildButton(const char *name, const char *caption, QRect geometry)
{
    auto *button = new QToolButton(m_page);
    button->setObjectName(QLatin1String(name));
    button->setText(QString::fromUtf8(caption));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(geometry);
    // A button click takes the same path as a tile, rights check included, but shows no pressed
    // picture.
    connect(button, &QToolButton::clicked, this, [this, control = QString::fromLatin1(name)] { click(control); });
}

void TNavigationTiles::buildArrows()
{
    const QPixmap across = arrowPicture(true);
    const QPixmap down = arrowPicture(false);
    for (int n = 1; n <= 9; ++n) {
        auto *arrow = new TglfStretch(m_page);
        arrow->setObjectName(QStringLiteral("glfstrtch%1").arg(n));
        // Arrows 1-6 lie across between columns; 7-9 run down the third column between rows.
        const bool horizontal = n <= 6;
        arrow->setGglfimg(horizontal ? across : down);
        if (horizontal) {
            // Per the arrow picture's comment, these margins keep the 20-pixel tail and head at
            // their size while the arrow stretches.
            arrow->setGimgLeft(20);
            arrow->setGimgRight(20);
            // 1, 3, 5 between the first and second column, 2, 4, 6 between the second and third.
            arrow->move(arrow->x(), kRowTops[(n - 1) / 2] + 24);
        } else {
            arrow->setGimgTop(20);
            arrow->setGimgBottm(20);
            // Arrow 7 runs from the bottom of the first row's tiles (40 + 100 = 140) down to the
            // second row at 180, 40 pixels; arrows 8 and 9 span 280-320 and 420-460. Their left
            // edges are set in TabSheet18Resize.
            const int above = kRowTops[n - 7] + kTileSize.height();
            arrow->setGeometry(arrow->x(), above, kArrowThickness, kRowTops[n - 6] - above);
        }
        arrow->lower(); // under the tiles
        m_arrows[n - 1] = arrow;
    }
}

void TNavigationTiles::TabSheet18Resize()
{
    const NavigationColumns columns = navigationColumns(m_page->width());
    const auto setLeft = [](QWidget *w, int left) { w->move(left, w->y()); };
    const auto right = [](const QWidget *w) { return w->x() + w->width(); };
    for (int n : {1, 4, 7})
        setLeft(tile(n), columns.column1);
    for (int n : {2, 5, 8})
        setLeft(tile(n), columns.column2);
    // The gap is the room between tile 1's right edge and column 2: at 950 pixels 70 + 150 = 220
    // to 270, 50 pixels.
    const int leftGap = right(tile(1));
    const int gapWidth = tile(2)->x() - leftGap;
    for (int n : {1, 3, 5})
        arrow(n)->setGeometry(leftGap, arrow(n)->y(), gapWidth, arrow(n)->height());
    // Arrows 2, 4 and 6 take the same width here; their left edge is set once tile 2 has moved.
    for (int n : {2, 4, 6})
        arrow(n)->resize(gapWidth, arrow(n)->height());
    // Tile 10 moves with the third column as well, so it stays under tile 9.
    for (int n : {3, 6, 9, 10})
        setLeft(tile(n), columns.column3);
    for (int n : {2, 4, 6})
        setLeft(arrow(n), right(tile(2)));
    // 64 pixels in, the 24-pixel arrow's middle lies at 76 of the tile's 150.
    for (int n : {7, 8, 9})
        setLeft(arrow(n), tile(3)->x() + 64);
    // Tiles 11 to 13 keep their place until the third column would run into them.
    const int rightColumn = std::max(kRightColumn, columns.column3 + kTileSize.width() + kRightColumnGap);
    for (int n : {11, 12, 13})
        setLeft(tile(n), rightColumn);
}

void TNavigationTiles::click(const QString &control)
{
    const NavigationTarget *target = navigationTarget(control);
    if (!target)
        return;
    // A copy, so an unset `allowed` falls back to HasRight without being changed.
    std::function<bool(const QString &)> check = allowed;
    if (!check)
        check = [](const QString &name) { return HasRight(name); };
    if (!NavigationAllowed(*target, check)) {
        // A refused target shows the notice and never reaches `go`.
        ShowInfoBox(MsgCaption1, GetLangText("Resource", "Information14", "没有操作权限！"), 1);
        return;
    }
    // With `go` unset the rights check still runs, but nothing is switched.
    if (go)
        go(target->tab, target->item);
}

void TNavigationTiles::showPressed(int tile, bool pressed)
{
    // A file that fails to load leaves the tile showing its previous picture.
    tilePicture(tile)->loadFromFile(tilePictureFile(tile, pressed));
}

bool TNavigationTiles::eventFilter(QObject *watched, QEvent *event)
{
    // Page events are only observed, never consumed.
    if (watched == m_page) {
        if (event->type() == QEvent::Resize)
            TabSheet18Resize();
        return false;
    }
    const auto *widget = qobject_cast<QWidget *>(watched);
    // Anything without a Tag from 1 to 13 passes through untouched.
    const int n = widget ? widget->property("Tag").toInt() : 0; // the tile's number
    if (n < 1 || n > 13)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        showPressed(n, true);
        // Consumed, so neither the picture nor the label handles the press itself.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        showPressed(n, false);
        // The release reaches the widget that took the press, in its own coordinates; releasing
        // outside it restores the picture without a click.
        if (widget->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
            click(QStringLiteral("btn%1").arg(n));
        return true;
    }
    return false;
}

} // namespace core
