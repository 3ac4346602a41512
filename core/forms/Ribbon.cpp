/*
 * Builds a ribbon-style toolbar: a quick-access strip and a tab bar above a stack of fixed-height
 * pages, one per tab, each page a horizontally scrolling row of groups. Groups place actions
 * either as large buttons, each in its own column, or as small commands and captioned editors
 * stacked three to a column. Each placed widget follows its action's visibility and enabled state.
 * Each page's own scroll bar is hidden and mirrored by one shared bar under the pages:
 * followPageBar keeps it in step with the page, and a value connection scrolls the page back. Tabs
 * carry their name as tab data, which tabIndex searches.
 */
#include "core/forms/Ribbon.h"

#include "core/forms/MenuButtonAccessible.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>

namespace core {

namespace {

// place starts a new grid once a column holds this many items.
constexpr int kStackHeight = 3; // small items per column
// Editors keep one width whatever their texts, so that a tab's width does not depend on data.
constexpr int kLineEditWidth = 90;

// Keeps an item's widget as visible and enabled as its action.
void followAction(QAction *action, QWidget *widget)
{
    // Applies the action's state at once and again on every change; because the widget is the
    // receiver, the connection ends when it is destroyed.
    const auto sync = [action, widget] {
        widget->setVisible(action->isVisible());
        widget->setEnabled(action->isEnabled());
    };
    QObject::connect(action, &QAction::changed, widget, sync);
    sync();
}

bool isCjk(QChar c)
{
    // Code points 0x2E80 to 0x9FFF count as CJK; a caption may break between two of them.
    return c.unicode() >= 0x2E80 && c.unicode() <= 0x9FFF;
}

// A large ribbon command: the icon over a caption that wraps onto a second line at a blank
// rather than being cut.
class LargeButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    // Finds the narrowest split into two lines and caches the result until the text, font or icon
    // size changes. Example: a caption 120 wide split at a blank into halves of 50 and 64 gives
    // 64, then max(72, 40, 44) = 72 wide for a 32-pixel icon.
    QSize sizeHint() const override
    {
        // Mnemonic ampersands are removed before measuring, as they are when painting.
        const QString text = defaultAction() ? defaultAction()->text().remove(QLatin1Char('&')) : QString();
        // Layouts ask many times; measuring every split is what costs.
        if (m_hint.isValid() && text == m_hintText && font() == m_hintFont && iconSize() == m_hintIconSize)
            return m_hint;
        const QFontMetrics metrics(font());
        // The narrowest split into at most two lines.
        // A line may break at a blank, or between two Chinese characters.
        const int whole = metrics.horizontalAdvance(text);
        int width = whole;
        const int oneLine = metrics.horizontalAdvance(QStringLiteral("MMMMMM")); // short captions stay on one line
        // Captions no wider than six M's skip the search and keep their whole width.
        for (int i = 1; i < text.size() && whole > oneLine; ++i) {
            const bool blank = text[i] == QLatin1Char(' ');
            if (!blank && !(isCjk(text[i - 1]) && isCjk(text[i])))
                continue;
            // At a blank, the blank belongs to neither line; between CJK characters nothing is
            // dropped.
            const int split = std::max(metrics.horizontalAdvance(text.left(i)), metrics.horizontalAdvance(text.mid(blank ? i + 1 : i)));
            width = std::min(width, split);
        }
        width = std::max({width + 8, iconSize().width() + 8, 44});
        m_hintText = text;
        m_hintFont = font();
        m_hintIconSize = iconSize();
        m_hint = QSize(width, iconSize().height() + 2 * metrics.height() + 10);
        return m_hint;
    }
    // The minimum equals the preferred size, so layouts never squeeze the button below its
    // measured caption.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Lets the style draw only the button frame, without icon, text or menu arrow. It then paints
    // the icon centred 4 pixels from the top and the caption wrapped below it.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const QIcon icon = option.icon;
        const QString text = option.text;
        option.icon = QIcon();
        option.text.clear();
        option.features &= ~QStyleOptionToolButton::HasMenu;
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QRect iconRect((width() - iconSize().width()) / 2, 4, iconSize().width(), iconSize().height());
        icon.paint(&painter, iconRect, Qt::AlignCenter, mode);
        const QRect textRect(2, iconRect.bottom() + 3, width() - 4, height() - iconRect.bottom() - 4);
        painter.drawItemText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, palette(), isEnabled(),
                             QString(text).remove(QLatin1Char('&')), QPalette::ButtonText);
    }

private:
    // Mutable because the const sizeHint fills this cache.
    mutable QString m_hintText; // what the kept hint was measured for
    mutable QFont m_hintFont;
    mutable QSize m_hintIconSize;
    mutable QSize m_hint;
};

// A group's caption: whole when the group is wide enough, else cut with "..." (it never makes
// the ribbon wider than its items need once space runs short).
class GroupCaption : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override
    {
        // The minimum width is one ellipsis, so a narrow layout may shrink the caption to that.
        return QSize(fontMetrics().horizontalAdvance(QStringLiteral("\u2026")), QLabel::minimumSizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The text is cut at paint time, so the cut follows the current width.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
        style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }
};

} // namespace

// Widens to at least kCommonWidth so that ribbon combos line up, but never narrows one with longer
// items.
QSize TRibbonCombo::sizeHint() const
{
    QSize hint = QComboBox::sizeHint();
    hint.setWidth(std::max(hint.width(), kCommonWidth));
    return hint;
}

QSize TRibbonCombo::minimumSizeHint() const
{
    QSize hint = QComboBox::minimumSizeHint();
    hint.setWidth(std::max(hint.width(), kCommonWidth));
    return hint;
}

// The item row above takes all extra height; the caption sits below it.
TRibbonGroup::TRibbonGroup(const QString &name, const QString &caption, QWidget *parent) : QFrame(parent)
{
    setObjectName(name);
    setProperty("ribbonGroup", true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 0);
    outer->setSpacing(0);
    m_items = new QHBoxLayout;
    m_items->setSpacing(2);
    outer->addLayout(m_items, 1);
    m_title = new GroupCaption(caption, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setProperty("ribbonGroupTitle", true);
    outer->addWidget(m_title);
}

QString TRibbonGroup::title() const
{
    return m_title->text();
}

void TRibbonGroup::setTitle(const QString &title)
{
    m_title->setText(title);
}

void TRibbonGroup::addCommand(QAction *action, bool large)
{
    QToolButton *button = large ? new LargeButton(this) : new QToolButton(this);
    if (action->menu())
        makeMenuButtonAccessible(button); // before anything asks for its interface
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    if (large) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(32, 32));
        // Large buttons fill the full height of the group's item row.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(16, 16));
    }
    // InstantPopup opens the menu on any click, with no separate arrow part.
    if (action->menu())
        button->setPopupMode(QToolButton::InstantPopup);
    place(action, nullptr, button, large);
}

// Wraps an editor in a QWidgetAction of the same object name, with a caption label that follows
// the action's text, and stacks both in a small column. Line edits get the fixed kLineEditWidth;
// combos follow their contents; any other editor takes its size hint.
QWidgetAction *TRibbonGroup::addEditor(const QString &name, const QString &caption, QWidget *editor)
{
    auto *action = new QWidgetAction(this);
    action->setObjectName(name);
    action->setText(caption);
    editor->setObjectName(name);

    auto *label = new QLabel(caption, this);
    if (qobject_cast<QLineEdit *>(editor)) {
        editor->setFixedWidth(kLineEditWidth);
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // As wide as its items (a long company name); a TRibbonCombo keeps the common width too.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else
        editor->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // a date: as wide as its text
    connect(action, &QAction::changed, label, [action, label] { label->setText(action->text()); });
    action->setDefaultWidget(editor);
    place(action, label, editor, false);
    return action;
}

void TRibbonGroup::startColumn()
{
    // The next small item starts a new column even when the current one is not full.
    m_stack = nullptr;
}

// Adds the action to the group and stacks small items in grids of kStackHeight rows. Example:
// after a large item, small items one to three fill a grid and the fourth opens a second grid at
// row 0. A large item closes the current grid.
void TRibbonGroup::place(QAction *action, QWidget *label, QWidget *widget, bool large)
{
    addAction(action);
    followAction(action, widget);
    if (label)
        followAction(action, label);
    if (large) {
        m_stack = nullptr;
        m_items->addWidget(widget);
        return;
    }
    if (!m_stack || m_stacked == kStackHeight) {
        m_stack = new QGridLayout;
        m_stack->setHorizontalSpacing(4);
        m_stack->setVerticalSpacing(2);
        m_stack->setRowStretch(kStackHeight, 1); // a short column stays at the top
        m_items->addLayout(m_stack);
        m_stacked = 0;
    }
    // Captions in one column, editors in the next; a small command spans both.
    if (label) {
        m_stack->addWidget(label, m_stacked, 0);
        m_stack->addWidget(widget, m_stacked, 1);
    } else {
        m_stack->addWidget(widget, m_stacked, 0, 1, 2);
    }
    ++m_stacked;
}

TRibbon::TRibbon(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dxRibbon1"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *top = new QWidget(this);
    top->setProperty("ribbonTop", true);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 2, 4, 0);
    m_quickAccess = new QWidget(top);
    m_quickLayout = new QHBoxLayout(m_quickAccess);
    m_quickLayout->setContentsMargins(0, 0, 12, 0);
    m_quickLayout->setSpacing(2);
    topLayout->addWidget(m_quickAccess);
    m_tabs = new QTabBar(top);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    topLayout->addWidget(m_tabs, 1);
    outer->addWidget(top);

    m_pages = new QStackedWidget(this);
    m_pages->setProperty("ribbonPages", true);
    m_pages->setFixedHeight(100);
    outer->addWidget(m_pages);
    // A window too narrow for the current tab scrolls it with a bar below the group captions,
    // shown only then: the pages keep their height, so the captions are never covered.
    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->setObjectName(QStringLiteral("ribbonScrollBar"));
    m_scrollBar->hide();
    outer->addWidget(m_scrollBar);
    // Moving the shared bar scrolls the current page; followPageBar blocks this bar's signals, so
    // mirroring does not loop back.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (QScrollBar *bar = currentPageBar())
            bar->setValue(value);
    });

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // Tab and page indexes match because addTab adds one page per tab in the same order.
        m_pages->setCurrentIndex(index);
        followPageBar();
        emit tabChanged(index);
    });
}

// Each tab gets a scroll area holding a page that ends in a stretch; addGroup inserts before it,
// so groups stay packed to the left.
int TRibbon::addTab(const QString &name, const QString &caption)
{
    // A narrow window scrolls a tab's groups rather than squeezing them.
    auto *scroll = new QScrollArea(m_pages);
    scroll->setProperty("ribbonScroll", true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the ribbon's own bar stands in
    auto *page = new QWidget;
    page->setObjectName(name);
    page->setProperty("ribbonPage", true);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addStretch(1);
    scroll->setWidget(page);
    m_pages->addWidget(scroll);
    // Range and value changes of any page's bar refresh the shared bar, which copies only the
    // current page's bar.
    connect(scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &TRibbon::followPageBar);
    connect(scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TRibbon::followPageBar);
    m_pageWidgets.append(page);
    m_groups.append(QList<TRibbonGroup *>());
    const QSignalBlocker blocker(m_tabs); // the first tab is not a change
    const int index = m_tabs->addTab(caption);
    m_tabs->setTabData(index, name);
    return index;
}

TRibbonGroup *TRibbon::addGroup(int tab, const QString &name, const QString &caption)
{
    QWidget *page = m_pageWidgets.value(tab);
    auto *group = new TRibbonGroup(name, caption, page);
    // Inserts the group in front of the page's trailing stretch.
    auto *layout = static_cast<QHBoxLayout *>(page->layout());
    layout->insertWidget(layout->count() - 1, group); // before the stretch
    m_groups[tab].append(group);
    return group;
}

QScrollBar *TRibbon::currentPageBar() const
{
    const auto *scroll = qobject_cast<QScrollArea *>(m_pages->currentWidget());
    return scroll ? scroll->horizontalScrollBar() : nullptr;
}

// Copies range, steps and value of the current page's bar to the shared bar while its signals are
// blocked. The shared bar is shown only when there is something to scroll, that is, when the
// maximum exceeds the minimum.
void TRibbon::followPageBar()
{
    const QScrollBar *bar = currentPageBar();
    if (!bar)
        return;
    const QSignalBlocker blocker(m_scrollBar);
    m_scrollBar->setRange(bar->minimum(), bar->maximum());
    m_scrollBar->setPageStep(bar->pageStep());
    m_scrollBar->setSingleStep(bar->singleStep());
    m_scrollBar->setValue(bar->value());
    m_scrollBar->setVisible(bar->maximum() > bar->minimum());
}

void TRibbon::addQuickAccess(QAction *action)
{
    // Quick-access buttons show only a 16-pixel icon and follow their action's state.
    auto *button = new QToolButton(m_quickAccess);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(16, 16));
    m_quickLayout->addWidget(button);
    followAction(action, button);
}

int TRibbon::count() const
{
    return m_tabs->count();
}

int TRibbon::currentTab() const
{
    return m_tabs->currentIndex();
}

void TRibbon::setCurrentTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

QString TRibbon::tabName(int index) const
{
    return m_tabs->tabData(index).toString();
}

int TRibbon::tabIndex(const QString &name) const
{
    // Linear search over the names addTab stored as tab data; returns -1 when no tab has that
    // name.
    for (int i = 0; i < m_tabs->count(); ++i)
        if (tabName(i) == name)
            return i;
    return -1;
}

QString TRibbon::tabCaption(int index) const
{
    return m_tabs->tabText(index);
}

void TRibbon::setTabCaption(int index, const QString &caption)
{
    m_tabs->setTabText(index, caption);
}

void TRibbon::setTabVisible(int index, bool visible)
{
    m_tabs->setTabVisible(index, visible);
}

bool TRibbon::isTabVisible(int index) const
{
    return m_tabs->isTabVisible(index);
}

TRibbonGroup *TRibbon::group(const QString &name) const
{
    // Searches every tab's groups by object name; the first match wins, and the result is null
    // when none matches.
    for (const auto &tab : m_groups)
        for (TRibbonGroup *g : tab)
            if (g->objectName() == name)
                return g;
    return nullptr;
}

QList<TRibbonGroup *> TRibbon::groups(int tab) const
{
    // A tab index out of range yields an empty list.
    return m_groups.value(tab);
}

} // namespace core
